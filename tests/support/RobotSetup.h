#ifndef TESTS_SUPPORT_ROBOTSETUP_H
#define TESTS_SUPPORT_ROBOTSETUP_H

#include <string>

namespace testing_support {

// Loads the body model of a robot type from the embedded model files and hands
// its scene text and effector names to the effector-message builder, as the
// agent does at start-up.
void loadRobot(unsigned int robotType);

// The commands appended to the cycle message since the last call; the message is
// emptied so that the next call sees only what came after.
std::string takeCycleText();

// The speed written for an effector in a cycle text; NaN when absent.
float sentSpeed(const std::string& cycleText, const std::string& effector);

}  // namespace testing_support

#endif
