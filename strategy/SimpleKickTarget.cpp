/*
 * Chooses a kick target from fixed rules tried in order, where the first match returns, so moving
 * a rule changes which one wins. The early rules look at the ball of the world state, the later
 * ones at the caller's `ball`. The last return aims at the centre of the opponent goal when
 * nothing else applied.
 */
#include "strategy/SimpleKickTarget.h"

#include <cmath>

#include "geometry/Singleton.h"
#include "strategy/Strategy.h"
#include "world/GameConditions.h"
#include "world/GameState.h"
#include "world/WorldState.h"

Vector simpleKickTarget(Strategy& strategy, Vector me, Vector ball, bool useOrientation, bool useHeading,
                        bool sideKickFromOwnHalf) {
  const WorldState& ws = Singleton<WorldState>::getInstance();
  const int mode = ws.gameState->playMode;
  const float G = ws.opponentGoalCenter.x;

  if (mode == GameState::OUR_GOAL_KICK) return Vector(GameConditions().length / 2, 8);

  const Vector worldBall = ws.ballPosition;
  if (sideKickFromOwnHalf && worldBall.x < -1) return worldBall.y < 0.5f ? Vector(2, -6.5f) : Vector(2, 6.5f);

  if ((worldBall.x > 9 && worldBall.x < 13) || (worldBall.x >= 13 && std::fabs(worldBall.y) > 1.5f)) {
    return Vector(G + 0.1f, 0.1f);
  }

  if (useOrientation && mode == GameState::PLAY_ON && strategy.goodOrientation(me, ball, useHeading).first) {
    return ball + Vector(4, ws.myOrientation, POLAR);
  }

  // Push the ball straight on when that already scores.
  const Vector onward = ball + (ball - me).normalize() * 0.5f;
  Vector ownGoal, oppGoal, cross;
  // Only the return code matters here; the three points are filled because the call requires them.
  if (strategy.LineIsGoalOrOut(ball, onward, ownGoal, oppGoal, cross) == 3) return onward;

  // The side switches at y = 0.3, not 0: a ball at (-5, 0.2) is sent to (1, -4).
  if (ball.x < -3) return ball.y < 0.3f ? Vector(1, -4) : Vector(1, 4);
  if (ball.x < 2) return ball.y < 0.3f ? Vector(5, -3) : Vector(5, 3);
  if (ball.x >= 5 && std::fabs(ball.y) < 1.2f) return Vector(G + 0.4f, 0);
  const float halfGoal = GameConditions().goalWidth / 2;
  if (ball.x >= 7 && ball.y < -halfGoal) return Vector(G - 0.7f, 0.2f);
  if (ball.x >= 7 && ball.y >= halfGoal) return Vector(G - 0.7f, -0.2f);
  return Vector(G, 0);
}
