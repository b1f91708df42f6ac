/*
 * Builds the reward first and only then runs its virtual init(), since a base constructor could
 * not reach an override; an unknown name throws.
 */
#include "strategy/SetplayReward.h"

#include <stdexcept>

#include "strategy/GoalReward.h"

std::unique_ptr<SetplayReward> SetplayReward::getSetplayReward(const std::string& name,
                                                               const Parameters& parameters) {
  if (name != "Goal") throw std::runtime_error("Setplay reward \"" + name + "\" does not exist");
  std::unique_ptr<SetplayReward> reward(new GoalReward(parameters));
  reward->init();
  return reward;
}
