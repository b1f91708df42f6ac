// The goalkeeper's decision. Its own translation unit: the penalty build
// links its own keeper in its place.
#include <cmath>
#include <initializer_list>

#include "agent/AgentBehaviorGroups.h"
#include "agent/BehaviorGroup.h"
#include "agent/TovAgentH.h"
#include "geometry/Angle.h"
#include "geometry/Circle.h"
#include "geometry/Singleton.h"
#include "physics/AgentModel.h"
#include "skills/Behavior.h"
#include "skills/CalibrationBehaviorV2.h"
#include "skills/SlotStop.h"
#include "world/Ball.h"
#include "world/Field.h"
#include "world/GameConditions.h"
#include "world/GameState.h"
#include "world/Player.h"
#include "world/WorldState.h"

namespace agent {

void TovAgentH::BehaveGoalie() {
  WorldState& ws = Singleton<WorldState>::getInstance();
  AgentModel& body = Singleton<AgentModel>::getInstance();
  const GameConditions pitch;
  const float half = pitch.length / 2;

  const Vector ball = ws.gameTime > 0 ? ws.ball->position.to2d() : Vector(0, 0);
  const Vector guard = GoalieSBSPPos(ball);

  Behavior* c = currentBehavior;
  if (c != nullptr && !c->finished()) {
    if (isGetUp(*this, c) || among(c, {getUpFromHockey, calibration})) return;
    if (among(c, {fallFront, fallBack, fallToLeft, fallToLeft2, fallToRight, fallToRight2, goalieHockeyGround,
                  goalieHockey, goalieHockeyLeft, goalieHockeyRight, goalieHockeyStepLeft, goalieHockeyStepRight,
                  goalieHockeyDefend}))
      return;
  }

  float t = 0;
  const bool shot = opponentShot(&t);

  if (body.fallen) {
    Getup();
    return;
  }

  // Our goal kick is taken as a field player. In a shoot-out a keeper outside its penalty area gives the other
  // side a goal, and the field player's approach and dribble carry it about: it plays the ball in play only while
  // the ball and itself lie well inside the area, and otherwise keeps to its guard point, which lies inside.
  auto wellInside = [half](Vector p, float margin) {
    return p.x < -half + static_cast<float>(Field::cPenaltyLength) - margin &&
           std::fabs(p.y) < static_cast<float>(Field::cHalfPenaltyWidth) - margin;
  };
  auto playTheBall = [&] {
    if (shootout && (ws.gameState->playMode == GameState::OUR_GOAL_KICK || !wellInside(ball, 0.6f) ||
                     !wellInside(ws.getMe()->position.to2d(), 0.4f)))
      GoalieGotoSBSPPoint2(guard);
    else if (goalieInHockeyPose)
      Getup();
    else
      BehaveNormalPlayer();
  };
  auto switchTo = [this](Behavior* b) {
    currentBehavior = b;
    if (b != nullptr) b->init();
  };

  if (ws.gameState->playMode == GameState::OUR_GOAL_KICK) {
    playTheBall();
    return;
  }

  const Player* me = ws.getMe();
  const bool crouched =
      among(c, {goalieHockeyGround, goalieHockeyLeft, goalieHockeyRight, goalieHockey, goalieHockeyDefend});
  const bool down = std::fabs(me->inclinationFront) > 50 || std::fabs(me->inclinationSide) > 50 || crouched;
  Behavior* stop = slotStop;
  if (down) {
    const bool covering = !shot && goalCovered();
    // Tipped over with nothing to hold: a keeper propped on an arm or a leg after a dive or a roll reads
    // "falling", which no lying test catches, and walking to the guard point on the ground flips it about. The
    // field player's fall reaction lays it down so that it gets up; while a reading right after a get-up is not
    // trusted yet, the last motion's pose stays.
    if (!shot && !covering && body.falling && !crouched && !goalieInHockeyPose) {
      fallReaction();
      return;
    }
    if (shot || covering) {
      // Hold the pose; a held crouch turns into the defence when the shot comes.
      if (c != stop) {
        stoppedBehavior = c;
        switchTo(stop);
      } else if (shot && stoppedBehavior == goalieHockey) {
        switchTo(goalieHockeyDefend);
      } else {
        switchTo(stop);
      }
      return;
    }
  } else if (shot) {
    float q = 0;
    const int k = shotInterception(&q);
    if (t > 0 && (t <= 1 || (t < 1.4f && q >= 0.4f)) && std::fabs(ball.x + half) > 0.25f) {
      // A crossing on the keeper's right (k = 2) takes the motions named Left.
      switch (k) {
        case 0:
          switchTo(fallFront);
          break;
        case 1:
          switchTo(fallBack);
          break;
        case 2:
          switchTo(q < 0.4f ? goalieHockeyLeft : fallToLeft2);
          break;
        case 3:
          switchTo(q < 0.4f ? goalieHockeyRight : fallToRight2);
          break;
        case 4:
          switchTo(c == stop && stoppedBehavior == goalieHockey ? goalieHockeyDefend : goalieHockey);
          break;
        default:
          switchTo(fallToLeft);
          break;
      }
      return;
    }
  }

  const Vector post1(-half, pitch.goalWidth / 2), post2(-half, -pitch.goalWidth / 2), goal(-half, 0);
  const bool nearest = ws.distanceToBall < ws.closestToBallDistance[0] + 0.1f;
  if (nearest && (ball.getDistanceTo(post1) < 4 || ball.getDistanceTo(post2) < 4 || ball.getDistanceTo(goal) < 2)) {
    playTheBall();
    return;
  }
  GoalieGotoSBSPPoint2(guard);
}

}  // namespace agent
