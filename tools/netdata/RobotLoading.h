#ifndef TOOLS_NETDATA_ROBOTLOADING_H
#define TOOLS_NETDATA_ROBOTLOADING_H

#include <string>

namespace netdata {

// Loads the body model of a robot type from the embedded model files and hands
// its scene text and effector names to the effector-message builder, as the
// agent does at start-up.
void loadRobot(unsigned int robotType);

// The commands appended to the cycle message since the last call; the message is
// emptied so that the next call sees only what came after.
std::string takeCycleText();

}  // namespace netdata

#endif
