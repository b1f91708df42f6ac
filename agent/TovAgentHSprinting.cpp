// Sprinting: when the learned sprint may start, starting it once the player
// faces the target, steering and stopping it, and the curved sprint run-up.
#include <cmath>

#include "agent/TovAgentH.h"
#include "agent/omniMidLevelSkill.h"
#include "geometry/Angle.h"
#include "geometry/Line.h"
#include "geometry/Singleton.h"
#include "physics/AgentModel.h"
#include "skills/Behavior.h"
#include "skills/NeuralSprint.h"
#include "skills/NeuralSprintRot.h"
#include "skills/TovGymCommons.h"
#include "world/Player.h"
#include "world/WorldState.h"

namespace agent {

namespace {

Vector sprintingGround(const Vector3f& v) { return Vector(v.x, v.y); }

Vector sprintingOwnPosition(const WorldState& ws) { return sprintingGround(ws.me->position); }

// A player near the way ahead: within `range`, within `halfAngle` of the own
// heading, and closer than `lateral` to the line `way`.
bool standsOnWay(const WorldState& ws, const Player* p, Vector own, const Line& way, float range, float halfAngle,
                 float lateral) {
  // All three tests must hold. With range 2, half angle 90 and lateral 1.3, a player 1.5 away and
  // 20 degrees off the heading is about 0.5 from the line and counts. The angle is taken from the
  // present heading, even when the line follows an older one.
  Vector pos = sprintingGround(p->position);
  return own.getDistanceTo(pos) <= range && std::fabs(ws.getRelDir(pos)) <= halfAngle &&
         way.getDistanceWithPoint(pos) < lateral;
}

}  // namespace

// The distance limits differ on purpose of state: a new sprint needs at least 3 to the target, a
// running one goes on down to 1. At a distance of 2 a walking player gets false and a sprinting
// one true.
bool TovAgentH::checkIfWeShouldStartSprinting(Vector target) {
  WorldState& ws = Singleton<WorldState>::getInstance();
  Behavior* sprint = neuralSprint;
  Vector own = sprintingOwnPosition(ws);
  float d = own.getDistanceTo(target);
  if (d < 3 && currentBehavior != sprint) return false;
  if (d < 1) return false;
  // A running sprint skips the test for players ahead; checkIfWeShouldStopSprinting makes that
  // test for it.
  if (currentBehavior == sprint) return true;
  Line way(own, ws.me->orientation);
  for (auto it = ws.beginPlayers(); it != ws.endPlayers(); ++it) {
    const Player* p = it->second;
    if (p == nullptr || p->confidence == 0 || it->first == ws.unum) continue;
    // This corridor is wider than the one that stops a sprint (90 degrees and 1.3 against 45 and
    // 1.0), so a player who just allowed the start does not end the sprint at once.
    if (standsOnWay(ws, p, own, way, 2.0f, 90.0f, 1.3f)) return false;
  }
  return true;
}

// Steers as well as asks: the target is stored in whatever behaviour is current before anything is
// tested. Unless that behaviour is the sprint, the answer is false.
bool TovAgentH::checkIfWeShouldStopSprinting(Vector target) {
  WorldState& ws = Singleton<WorldState>::getInstance();
  if (currentBehavior != nullptr) {
    currentBehavior->setVar("x", target.x);
    currentBehavior->setVar("y", target.y);
  }
  Behavior* sprint = neuralSprint;
  if (currentBehavior != sprint) return false;
  Vector own = sprintingOwnPosition(ws);
  // The line follows the heading stored at the start of the sprint, not the present orientation,
  // so swaying during the sprint does not turn it.
  Line way(own, ws.sprintHeading);
  Vector ball = ws.ballPosition;
  float ballDistance = own.getDistanceTo(ball);
  // With the ball at the feet or close on the way, a sprint within 30 degrees of the opponent goal
  // goes on, whatever the distance covered or the players ahead. A goal direction of 170 and a
  // heading of -175 differ by 345, which wraps to -15 and passes.
  if (ballDistance < 0.5f || (ballDistance < 2 && way.getDistanceWithPoint(ball) < 0.5f)) {
    float goalOff = GetNormalizeAngleDeg((ws.opponentGoalCenter - own).getDirection() - ws.sprintHeading);
    if (std::fabs(goalOff) <= 30) return false;
  }
  if (ws.sprintStartPosition.getDistanceTo(own) > ws.sprintDistance) return true;
  for (auto it = ws.beginPlayers(); it != ws.endPlayers(); ++it) {
    const Player* p = it->second;
    if (p == nullptr || p->confidence == 0 || it->first == ws.unum) continue;
    if (standsOnWay(ws, p, own, way, 2.0f, 45.0f, 1.0f)) return true;
  }
  for (auto it = ws.beginOpponents(); it != ws.endOpponents(); ++it) {
    const Player* p = it->second;
    if (p == nullptr || p->confidence == 0) continue;
    if (standsOnWay(ws, p, own, way, 2.0f, 45.0f, 1.0f)) return true;
  }
  return false;
}

// Reads the target back from the current behaviour, so the other overload stores the same values
// again. Without a behaviour the answer is false.
bool TovAgentH::checkIfWeShouldStopSprinting() {
  float x = currentBehavior != nullptr ? currentBehavior->getVar("x", 0) : 0;
  float y = currentBehavior != nullptr ? currentBehavior->getVar("y", 0) : 0;
  return checkIfWeShouldStopSprinting(Vector(x, y));
}

// Turns on the spot until the player faces the target and the body is calm, then starts the sprint
// or, if it is already running, only moves its target.
void TovAgentH::sprintToTarget(Vector target) {
  WorldState& ws = Singleton<WorldState>::getInstance();
  Behavior* sprint = neuralSprint;
  Vector own = sprintingOwnPosition(ws);
  float direction = (target - own).getDirection();
  float off = std::fabs(GetNormalizeAngleDeg(direction - ws.me->orientation));
  Vector3f acc = Singleton<AgentModel>::getInstance().getAccRate();
  // The tolerance is tight because the heading at the start becomes sprintHeading: an error of 0.3
  // degrees is already about 0.05 sideways after 10.
  if (off <= 0.3f && std::fabs(acc.x) <= 1 && std::fabs(acc.y) <= 1) {
    if (currentBehavior == sprint && !sprint->finished()) {
      sprint->setVar("x", target.x);
      sprint->setVar("y", target.y);
      return;
    }
    ws.sprintStartPosition = own;
    ws.sprintHeading = ws.me->orientation;
    // The stop check compares the distance covered with this value. A target 10 away allows 8.6,
    // leaving 1.4 in which to slow down.
    ws.sprintDistance = own.getDistanceTo(target) - 1.4f;
    currentBehavior = sprint;
    sprint->setVar("x", target.x);
    sprint->setVar("y", target.y);
    sprint->init();
    return;
  }
  // The player's own position is passed as the target, so this step changes the heading and not
  // the place.
  Vector next = omniMidLevel->pathPlanningtotarget(own, direction, 0, false, false, false, Circle(Vector(0, 0), 0));
  pathController(own, direction, next, 0, false, 0, GetNormalizeAngleDeg(direction));
}

// Works through three stages kept in static variables: turn to the chosen direction, run to the
// first target, then run at the ball. Stage 2 lasts until a call with restart set, so each new
// attempt must begin with one.
void TovAgentH::sprint_and_kick(bool restart, float behind) {
  static int stage = 0;
  static Vector firstTarget;
  static float direction = 0;
  static bool goRight = false;
  WorldState& ws = Singleton<WorldState>::getInstance();
  if (restart) stage = 0;
  Vector3f observedBall = tovgym::commons::ball_pos();
  Vector ball(observedBall.x, observedBall.y);
  if (stage == 0) {
    // Asked again in each call of stage 0. Once the stage moves on, direction, firstTarget and
    // goRight keep their last values for the rest of the run-up.
    if (!decideUseSprintKick(direction, firstTarget, goRight, ball, behind)) return;
    Vector own = sprintingOwnPosition(ws);
    Vector next =
        omniMidLevel->pathPlanningtotarget(own, direction, 0, false, false, false, Circle(Vector(0, 0), 0));
    pathController(own, direction, next, 0, false, 0, GetNormalizeAngleDeg(direction));
    // Wrapped difference: a heading near +-180 must be able to start too.
    if (std::fabs(GetNormalizeAngleDeg(ws.me->orientation - direction)) < 1.5f) {
      Behavior* sprintRot = neuralSprintRot;
      currentBehavior = sprintRot;
      sprintRot->init();
      stage = 1;
    }
    return;
  }
  // The later stages write to whichever behaviour is current, so they rely on neuralSprintRot
  // still being in place.
  if (currentBehavior == nullptr) return;
  if (stage == 1) {
    currentBehavior->setVar("x", firstTarget.x);
    currentBehavior->setVar("y", firstTarget.y);
    float advance = goRight ? 3.1f : 3.2f;
    // The switch to the ball comes more than 3 before the first target, which is therefore a point
    // to steer by and not one to reach.
    if (sprintingOwnPosition(ws).getDistanceTo(firstTarget) < advance) stage = 2;
    return;
  }
  currentBehavior->setVar("x", ball.x);
  currentBehavior->setVar("y", ball.y);
}

// Speed plays no part: the result is the front of the list after sorting by distance to the ball.
// It is nullptr when the list is empty, so callers must test it.
Player* TovAgentH::fastestOpponentRelBall() {
  omniMidLevel->sortTheirPlayersBasedonDistancetoBall();
  return omniMidLevel->theirPlayers.empty() ? nullptr : omniMidLevel->theirPlayers.front();
}

// A ball near the edge of the field gets the larger value: y = 8 gives 0.22, while (12, 7) gives
// 0.15. The limits themselves, 7.5 and 12.5, still give 0.15.
float TovAgentH::computeTheCurve() {
  Vector ball = Singleton<WorldState>::getInstance().ballPosition;
  return (std::fabs(ball.y) > 7.5f || std::fabs(ball.x) > 12.5f) ? 0.22f : 0.15f;
}

}  // namespace agent
