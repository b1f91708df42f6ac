/*
 * Scores a run from the ball's position, the game time and weights read as text by init().
 * getReward() must be called throughout the run, because goals, the late-goal loss and the
 * greatest ball height are noticed only at the moment of a call and then remembered.
 */
#include "strategy/GoalReward.h"

#include <cmath>
#include <cstdlib>

#include "world/Ball.h"
#include "world/GameConditions.h"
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
  const GameConditions pitch;
  const float goalLine = pitch.length / 2, halfGoal = pitch.goalWidth / 2;
  const Vector3f& ball = ws.ball->position;
  const float time = ws.gameState->gameTime;
  // The flag fixes the loss at the first sighting of the goal: with a start of 10 s, 0.5 per
  // second and a goal at 14 s, it is 2.
  if (ball.x > goalLine && std::fabs(ball.y) < halfGoal && !goalScored) {
    goalScored = true;
    if (time > timeLossStart) timeLoss = (time - timeLossStart) * lossPerSecond;
  }
  if (ball.x < -goalLine && std::fabs(ball.y) < halfGoal && !ownGoalScored) ownGoalScored = true;
  if (ball.z > highestBall) highestBall = ball.z;

  // The own-goal value is added, so a penalty must be a negative parameter.
  float reward = (goalScored ? goalValue : 0) + (ownGoalScored ? ownGoalValue : 0) - timeLoss;
  // A multiplier up to 0.01 switches scaling off. Otherwise a reward of 8 with multiplier 0.5 and
  // greatest height 1.5 becomes 6.
  if (heightMultiplier > 0.01f) reward *= heightMultiplier * highestBall;
  return reward;
}
