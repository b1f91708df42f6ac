#ifndef TESTS_SUPPORT_ROBOTSETUP_H
#define TESTS_SUPPORT_ROBOTSETUP_H

#include <string>

#include "tools/netdata/RobotLoading.h"

namespace testing_support {

// Robot loading and the cycle text, shared with the network data tools.
using netdata::loadRobot;
using netdata::takeCycleText;

// The speed written for an effector in a cycle text; NaN when absent.
float sentSpeed(const std::string& cycleText, const std::string& effector);

}  // namespace testing_support

#endif
