#include "strategy/GoalReward.h"

#include <cmath>
#include <cstdlib>

#include "world/Ball.h"
#include "world/GameState.h"
#include "world/WorldState.h"

namespace {

// A text that does not start with a number reads as 0.
float number(const std::string& text) { return static_cast<float>(std::strtod(text.c_str(), nullptr)); }

}  // namespace

void GoalReward::init() {
  goalValue = number(parameters.at("Goals"));
  ownGoalValue = number(parameters.at("SelfGoals"));
  timeLossStart = number(parameters.at("TimeStartLoss"));
  lossPerSecond = number(parameters.at("LossPerSecond"));
  heightMultiplier = number(parameters.at("MaxZMultiplier"));
}

float GoalReward::getReward(WorldState& ws) {
  // Fixed pitch numbers: goal line at 15 m, half the goal width 1.05 m.
  const Vector3f& ball = ws.ball->position;
  const float time = ws.gameState->gameTime;
  if (ball.x > 15 && std::fabs(ball.y) < 1.05f && !goalScored) {
    goalScored = true;
    if (time > timeLossStart) timeLoss = (time - timeLossStart) * lossPerSecond;
  }
  if (ball.x < -15 && std::fabs(ball.y) < 1.05f && !ownGoalScored) ownGoalScored = true;
  if (ball.z > highestBall) highestBall = ball.z;

  float reward = (goalScored ? goalValue : 0) + (ownGoalScored ? ownGoalValue : 0) - timeLoss;
  if (heightMultiplier > 0.01f) reward *= heightMultiplier * highestBall;
  return reward;
}
