/*
 * Prepares the shared body model and the shared message builder for one robot type, and lets
 * callers drain the builder's text between cycles.
 */
#include "tools/netdata/RobotLoading.h"

#include <string>
#include <vector>

#include "agent/Actions.h"
#include "geometry/Singleton.h"
#include "physics/AgentModel.h"

namespace netdata {

void loadRobot(unsigned int robotType) {
  AgentModel& model = Singleton<AgentModel>::getInstance();
  model.initialize("nao" + std::to_string(robotType) + ".xml", robotType);
  std::vector<std::string> effectors;
  for (int i = 0; i < model.getNumberOfJoints(); ++i) effectors.push_back(model.getJoint(i)->getEffector());
  Actions& actions = Singleton<Actions>::getInstance();
  actions.setRobot(model.getRSG(), effectors);
  // Drops whatever set-up left in the message and zeroes the joint speeds, so the first cycle
  // starts empty.
  takeCycleText();
}

std::string takeCycleText() {
  Actions& actions = Singleton<Actions>::getInstance();
  std::string text = actions.cycleMessage;
  actions.cycleMessage.clear();
  for (float& s : actions.jointSpeeds) s = 0;
  return text;
}

}  // namespace netdata
