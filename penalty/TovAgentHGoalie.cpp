// The goalkeeper of the penalty build: every save is the learned save.
#include <cmath>
#include <initializer_list>

#include "agent/AgentBehaviorGroups.h"
#include "agent/BehaviorGroup.h"
#include "agent/TovAgentH.h"
#include "geometry/Angle.h"
#include "geometry/Circle.h"
#include "geometry/SimulationCycle.h"
#include "geometry/Singleton.h"
#include "physics/AgentModel.h"
#include "skills/Behavior.h"
#include "skills/SlotStop.h"
#include "skills/goalieSave.h"
#include "world/Ball.h"
#include "world/GameConditions.h"
#include "world/GameState.h"
#include "world/Player.h"
#include "world/WorldState.h"

namespace agent {

// Decides in stages, each ending the step with a return: let a running get-up, fall or dive
// finish, get up if fallen, then choose between saving, playing the ball and walking to the guard
// point. The lambdas hold the outcomes that several branches share.
void TovAgentH::BehaveGoalie() {
  // Time spent low on the ground; kept across cycles like the keeper itself.
  static float downTime = 0;

  WorldState& ws = Singleton<WorldState>::getInstance();
  AgentModel& body = Singleton<AgentModel>::getInstance();
  const GameConditions pitch;
  const float half = pitch.length / 2;
  const Player* me = ws.getMe();
  Behavior* const save = goalieSaveSkill;

  const Vector ball = ws.ball->position.to2d();
  const Vector goal(-half, 0), post1(-half, -pitch.goalWidth / 2), post2(-half, pitch.goalWidth / 2);
  const Vector guard = GoalieSBSPPos(ball);
  if (me->position.z < 0.3f)
    downTime += kCycleSecondsFloat;
  else if (me->position.z > 0.4f)
    downTime = 0;

  Behavior* c = currentBehavior;
  // Only an unfinished behaviour holds the step here; a finished one falls through and is replaced
  // below.
  if (c != nullptr && !c->finished()) {
    if (isGetUp(*this, c) || among(c, {getUpFromHockey})) return;
    if (among(c, {fallFront, fallBack, fallToLeft, fallToLeft2, fallToRight, fallToRight2, goalieHockeyGround,
                  goalieHockey, goalieHockeyLeft, goalieHockeyRight, goalieHockeyStepLeft, goalieHockeyStepRight,
                  goalieHockeyDefend, save}))
      return;
  }

  float t = 0;
  const bool shot = opponentShot(&t);

  if (body.fallen) {
    Getup();
    return;
  }

  // The save has to be made current before init, and it is restarted from its beginning each time
  // this runs.
  auto startSave = [this, save] {
    currentBehavior = save;
    if (save != nullptr) save->init();
  };
  auto playTheBall = [this, &body] {
    if (body.fallen || goalieInHockeyPose)
      Getup();
    else
      BehaveNormalPlayer();
  };
  auto position = [&] {
    if (ws.gameState->playMode == GameState::OUR_GOAL_KICK) {
      playTheBall();
      return;
    }
    // The keeper leaves the ball alone once it is 0.1 or more farther away than the first closest
    // distance: 3.2 against 3.0 guards, 3.05 goes on to the area test.
    if (ws.distanceToBall >= ws.closestToBallDistance[0] + 0.1f) {
      GoalieGotoSBSPPoint2(guard);
      return;
    }
    if (ball.getDistanceTo(post1) < 4 || ball.getDistanceTo(post2) < 4 || ball.getDistanceTo(goal) < 2)
      playTheBall();
    else
      GoalieGotoSBSPPoint2(guard);
  };

  const bool goalKick = ws.gameState->playMode == GameState::OUR_GOAL_KICK;
  // Any hockey or save behaviour matched here has already finished, because a running one returned
  // above.
  const bool unsteady = std::fabs(me->inclinationFront) > 50 || std::fabs(me->inclinationSide) > 50 ||
                        among(c, {goalieHockeyGround, goalieHockeyLeft, goalieHockeyRight, goalieHockey,
                                  goalieHockeyDefend, save});
  if (unsteady) {
    if (!goalKick) {
      if (shot || goalCovered()) {
        startSave();
        return;
      }
      position();
      return;
    }
    // On a goal kick with a shot reported, neither inner branch returns and control goes on to the
    // shot handling below.
    if (!shot) {
      if (goalieInHockeyPose)
        Getup();
      else
        BehaveNormalPlayer();
      return;
    }
  } else if (!shot) {
    position();
    return;
  }

  // A shot: save when it arrives in time and the keeper can still dive.
  float d = 0;
  shotInterception(&d);
  if (t <= 0) {
    position();
    return;
  }
  if (goalKick) {
    playTheBall();
    return;
  }
  // A shot due within 1 is saved whatever d is; one due at 1.2 only if d is at least 0.4. The sum
  // half + ball.x is the ball's offset from our goal line: with half = 15 and ball.x = -14.9 it is
  // 0.1, too close to start a save.
  if ((t <= 1 || (t < 1.4f && d >= 0.4f)) && std::fabs(half + ball.x) > 0.25f && !body.fallen &&
      std::fabs(me->inclinationSide) <= 50) {
    startSave();
    return;
  }
  position();
}

}  // namespace agent
