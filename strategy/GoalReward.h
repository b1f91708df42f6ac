#ifndef STRATEGY_GOALREWARD_H
#define STRATEGY_GOALREWARD_H

#include "strategy/SetplayReward.h"

// Goal minus own goal minus a loss for a late goal, scaled by the highest ball
// seen. The run state only moves forward: one optimisation run per process.
class GoalReward : public SetplayReward {
 public:
  explicit GoalReward(const Parameters& parameters) : SetplayReward(parameters) {}

  void init() override;
  float getReward(WorldState& ws) override;

 private:
  float goalValue = 0;
  float ownGoalValue = 0;
  float timeLossStart = 0;
  float lossPerSecond = 0;
  float heightMultiplier = 0;
  bool goalScored = false;
  bool ownGoalScored = false;
  float timeLoss = 0;
  float highestBall = 0;
};

#endif
