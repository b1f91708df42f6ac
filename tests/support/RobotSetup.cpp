#include "RobotSetup.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "agent/Actions.h"
#include "geometry/Singleton.h"
#include "physics/AgentModel.h"

namespace testing_support {

void loadRobot(unsigned int robotType) {
  AgentModel& model = Singleton<AgentModel>::getInstance();
  model.initialize("nao" + std::to_string(robotType) + ".xml", robotType);
  std::vector<std::string> effectors;
  for (int i = 0; i < model.getNumberOfJoints(); ++i) effectors.push_back(model.getJoint(i)->getEffector());
  Actions& actions = Singleton<Actions>::getInstance();
  actions.setRobot(model.getRSG(), effectors);
  takeCycleText();
}

std::string takeCycleText() {
  Actions& actions = Singleton<Actions>::getInstance();
  std::string text = actions.cycleMessage;
  actions.cycleMessage.clear();
  for (float& s : actions.jointSpeeds) s = 0;
  return text;
}

float sentSpeed(const std::string& cycleText, const std::string& effector) {
  const std::string key = "(" + effector + " ";
  std::size_t at = cycleText.find(key);
  if (at == std::string::npos) return std::nanf("");
  return std::strtof(cycleText.c_str() + at + key.size(), nullptr);
}

}  // namespace testing_support
