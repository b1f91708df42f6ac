// Strategic positioning: the learned run over long distances, the walk near
// the point, near the ball or just after getting up. The distances are the
// program's own (VariantTuning).
#include <cmath>

#include "agent/TovAgentH.h"
#include "agent/VariantTuning.h"
#include "agent/omniMidLevelSkill.h"
#include "geometry/Angle.h"
#include "geometry/Singleton.h"
#include "skills/Behavior.h"
#include "skills/NeuralRun.h"
#include "world/Player.h"
#include "world/WorldState.h"

namespace agent {

namespace {

// Targets are clamped to this box before any distance is measured, so a target at x = 20 becomes x
// = 15.2.
const float kFieldHalfX = 15.2f;
const float kFieldHalfY = 10.2f;
const float kGetupCalmTime = 1.0f;
const float kWalkArrivalDistance = 0.3f;
// Written to ws.sprintDistance when a run starts. It is far longer than any way on the field, so a
// limit on distance covered never cuts a run short.
const float kRunStartDistance = 10000.0f;

Vector runningOwnPosition(const WorldState& ws) { return Vector(ws.me->position.x, ws.me->position.y); }

}  // namespace

// Chooses between run and walk afresh in each call. The run is tried if it is already the current
// behaviour, or if the target is at least runDistance away and the last get-up ended
// kGetupCalmTime ago. A run under way therefore goes on below runDistance. Whatever the run does
// not take falls through to the path planner and the walk.
void TovAgentH::goToStrategicPoint(Vector target, float finalAngle, bool ballIsObstacle, bool teammatesAreObstacles,
                                   bool opponentsAreObstacles, Circle extraObstacle) {
  WorldState& ws = Singleton<WorldState>::getInstance();
  Behavior* run = neuralRun;
  if (target.x > kFieldHalfX) target.x = kFieldHalfX;
  if (target.x < -kFieldHalfX) target.x = -kFieldHalfX;
  if (target.y < -kFieldHalfY) target.y = -kFieldHalfY;
  if (target.y > kFieldHalfY) target.y = kFieldHalfY;
  Vector own = runningOwnPosition(ws);
  float speed = own.getDistanceTo(target);

  bool tryRun = currentBehavior == run ||
                (own.getDistanceTo(target) >= variantTuning().runDistance && ws.clockTime - ws.lastGetupEndTime >= kGetupCalmTime);
  if (tryRun) {
    // Close to the ball the run is told to stop, and the same call already steers the walk below.
    if (own.getDistanceTo(ws.ballPosition) < variantTuning().ballStopDistance) {
      run->setVar("stop", 1);
    } else {
      // Despite its name this is a point: the target last stored in the current behaviour. A run
      // that finished away from that point has not arrived, so it is started again.
      Vector heading(currentBehavior != nullptr ? currentBehavior->getVar("x", 0) : 0,
                     currentBehavior != nullptr ? currentBehavior->getVar("y", 0) : 0);
      bool arrived = currentBehavior == run && run->finished() && heading.getDistanceTo(own) < variantTuning().runArrivalDistance;
      if (!arrived) {
        goToTargetUsingSprintRun(target);
        return;
      }
    }
  }

  Vector next = omniMidLevel->pathPlanningtotarget(target, finalAngle, 0, ballIsObstacle, teammatesAreObstacles,
                                                   opponentsAreObstacles, extraObstacle);
  if (own.getDistanceTo(target) > kWalkArrivalDistance) {
    pathController(target, finalAngle, next, speed, true, 0, 0);
  } else {
    pathController(target, finalAngle, next, speed, false, 0, GetNormalizeAngleDeg(finalAngle));
  }
}

// A run in progress is only steered: it gets the new target and is not initialised again. Any
// other state, a finished run included, starts a fresh one.
void TovAgentH::goToTargetUsingSprintRun(Vector target) {
  WorldState& ws = Singleton<WorldState>::getInstance();
  Behavior* run = neuralRun;
  Vector own = runningOwnPosition(ws);
  if (currentBehavior == run && !run->finished()) {
    if (static_cast<double>(target.getDistanceTo(own)) < variantTuning().runTargetStopDistance) run->setVar("stop", 1);
    run->setVar("x", target.x);
    run->setVar("y", target.y);
    return;
  }
  // The start point and heading are recorded before the run becomes current, so they describe the
  // moment of starting.
  ws.sprintDistance = kRunStartDistance;
  ws.sprintStartPosition = Vector(ws.myPosition.x, ws.myPosition.y);
  ws.sprintHeading = ws.me->orientation;
  run->setVar("x", target.x);
  run->setVar("y", target.y);
  run->init();
  currentBehavior = run;
}

// Answers whether goToStrategicPoint would run, using the same tests, but starts nothing and does
// not clamp the target. It still has a side effect: near the ball it raises the run's stop flag
// before answering false.
bool TovAgentH::decideToRun(Vector, Vector target) {
  WorldState& ws = Singleton<WorldState>::getInstance();
  Behavior* run = neuralRun;
  Vector own = runningOwnPosition(ws);
  bool tryRun = currentBehavior == run ||
                (own.getDistanceTo(target) >= variantTuning().runDistance && ws.clockTime - ws.lastGetupEndTime >= kGetupCalmTime);
  if (!tryRun) return false;
  if (own.getDistanceTo(ws.ballPosition) < variantTuning().ballStopDistance) {
    run->setVar("stop", 1);
    return false;
  }
  Vector heading(currentBehavior != nullptr ? currentBehavior->getVar("x", 0) : 0,
                 currentBehavior != nullptr ? currentBehavior->getVar("y", 0) : 0);
  return !(currentBehavior == run && run->finished() && heading.getDistanceTo(own) < variantTuning().runArrivalDistance);
}

}  // namespace agent
