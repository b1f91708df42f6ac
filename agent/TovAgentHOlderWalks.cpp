// The agent's older walking calls: hand a walk command to one of the walk
// engines, taking over only from a behaviour that has finished; and the older
// go-to operations that turn a point, the ball or a point behind it into such
// a command through the walk-to-point controllers.
#include <algorithm>
#include <cmath>

#include "agent/AgentBehaviorGroups.h"
#include "agent/MidLevelSkills.h"
#include "agent/TovAgentH.h"
#include "debug/Logger.h"
#include "geometry/Angle.h"
#include "geometry/Singleton.h"
#include "physics/AgentModel.h"
#include "physics/BodyPart.h"
#include "skills/OmniDirectionalWalk.h"
#include "skills/OmniWalkPrevCtrl.h"
#include "skills/OmniWalkZMP.h"
#include "skills/TFSWalk.h"
#include "skills/WalkEngine.h"
#include "world/Ball.h"
#include "world/Player.h"
#include "world/WorldState.h"

namespace agent {

namespace {

// Makes `engine` current when the running behaviour has finished (or is the
// interruptible one); answers whether `engine` is current afterwards.
bool takeOver(Behavior*& current, Behavior* engine, Behavior* interruptible = nullptr) {
  // init() runs only on the change of engine; a walk already current keeps its gait and just
  // receives new numbers from the caller. engine must not be null, as it is started without a
  // test.
  if (current == engine) return true;
  if (current == nullptr || current->finished() || (interruptible != nullptr && current == interruptible)) {
    current = engine;
    engine->init();
    return true;
  }
  return false;
}

bool isRotation(const Behavior* b, const Behavior* l, const Behavior* r, const Behavior* p) {
  return b != nullptr && (b == l || b == r || b == p);
}

float ownOrientation(const WorldState& ws) { return ws.me != nullptr ? ws.me->orientation : ws.myOrientation; }

// Field position of a foot (21 left, 22 right); the own position while the
// body model has no such part.
Vector foot(int id) {
  const BodyPart* part = Singleton<AgentModel>::getInstance().getBodyPart(id);
  if (part == nullptr) return Singleton<WorldState>::getInstance().myPosition;
  return part->getPosition().to2d();
}

Vector restingBall(const WorldState& ws) {
  return ws.ball != nullptr ? ws.ball->finalPosition.to2d() : ws.ballPosition;
}

// The debug map of the direct ball approach: scaled by 5, shifted by 12 in x.
Vector onMap(Vector p) { return Vector(p.x * 5 + 12, p.y * 5); }

}  // namespace

void TovAgentH::TFSWalkCall(float speed, float turn) {
  if (!takeOver(currentBehavior, tfsWalk)) return;
  tfsWalk->setspeed(speed);
  // setDegree counts the other way round from the turn argument, hence the sign here and in the
  // other calls of this walk. When takeOver() refuses, the command is dropped and has to be given
  // again in a later cycle.
  tfsWalk->setDegree(-turn);
}

void TovAgentH::TFSWalkOmniCall(float forward, float side, float turn) {
  if (!takeOver(currentBehavior, tfsWalk)) return;
  tfsWalk->setspeed(forward);
  tfsWalk->setspeedY(side);
  tfsWalk->setDegree(-turn);
}

// All players but number 1 simply walk. Number 1 also turns on the spot, by way of rotatePrepare,
// rotateLeft or rotateRight and zeroTurnPosition, one stage per call.
void TovAgentH::TFSWalkCall(float speed, float turn, bool, bool, Vector from, Vector to) {
  WorldState& ws = Singleton<WorldState>::getInstance();
  Player* me = ws.getMe();
  const bool goalie = me != nullptr && me->unum == 1;
  const float orientation = me != nullptr ? me->orientation : ws.myOrientation;
  // Only chooses rotation versus walking, so the raw difference is enough.
  const float headingError =
      std::fabs(GetNormalizeAngleDeg((to - from).getDirection()) - GetNormalizeAngleDeg(orientation));
  auto walk = [&] {
    if (currentBehavior != tfsWalk) {
      currentBehavior = tfsWalk;
      tfsWalk->init();
    }
    tfsWalk->setspeed(speed);
    tfsWalk->setDegree(-turn);
  };
  const bool walking = currentBehavior == tfsWalk;
  // At a speed of 0.3 or more the walk just goes on, so number 1 is not stopped in full stride to
  // turn on the spot.
  if (walking && tfsWalk->getlastspeed() >= 0.3f) {
    walk();
    return;
  }
  if (!walking && currentBehavior != nullptr && !currentBehavior->finished()) return;
  if (!goalie) {
    walk();
    return;
  }
  auto start = [&](Behavior* b) {
    currentBehavior = b;
    b->init();
  };
  const bool rotating = isRotation(currentBehavior, rotateLeft, rotateRight, rotatePrepare);
  auto rotate = [&] {
    if (rotating)
      start(turn <= 0 ? rotateLeft : rotateRight);
    else
      start(rotatePrepare);
  };
  // Differs from the next branch only for a slow tfsWalk in progress: with hardly any speed asked
  // and a heading error above 120 it is broken off for a rotation, otherwise it turns while
  // walking. Either way rotatePrepare comes first, and the rotation follows on a later call.
  if (headingError > 120 && std::fabs(speed) < 0.15f && std::fabs(turn) > 20) {
    rotate();
  } else if (std::fabs(turn) > 20) {
    if (rotating)
      rotate();
    else if (walking)
      walk();
    else
      start(rotatePrepare);
  } else if (rotating) {
    // A rotation does not go straight into a walk: zeroTurnPosition comes between, and since it is
    // no rotation, a later call can walk.
    start(zeroTurnPosition);
  } else {
    walk();
  }
}

void TovAgentH::ZMPWalkOmniCallQAX(double forward, double, double turn, double, double, double) {
  if (currentBehavior != walkEngine) {
    if (currentBehavior != nullptr && !currentBehavior->finished() && currentBehavior != omniWalkPrevCtrl) return;
    walkEngine->init();
    walkEngine->Start(0);
    walkEngine->ChangePlanner(WalkEngine::FREE_WALK);
    currentBehavior = walkEngine;
  }
  // Radians with the sign turned round. The forward speed shrinks with the turn: turn 60 gives a
  // theta of 1.05 in size and a divisor of 3.1, so forward 1 becomes about 0.48.
  const float theta = static_cast<float>(-turn) * static_cast<float>(kPi) / 180.0f;
  // The side command is deliberately dropped: this walk goes forward and turns only.
  walkEngine->ChangeVelocity(0.16f, static_cast<float>(forward) * 1.5f / (1 + 2 * std::fabs(theta)), 0.0f, theta);
}

void TovAgentH::ZMPWalkOmniCallHetro(double forward, double side, double turn, double, double swingHeight,
                                     double stepPeriod) {
  if (!takeOver(currentBehavior, omniWalkZMP, omniWalkPrevCtrl)) return;
  const unsigned type = Singleton<AgentModel>::getInstance().robotType;
  OmniWalkZMP& w = *omniWalkZMP;
  if (type == 0 || type == 2 || type == 3 || type == 4) {
    // Turn per step: 50 gives 10.5. The cap of 15.75 is what 75 gives, so there is no jump at the
    // limit. These types use a fixed 0.14 in place of stepPeriod.
    double step = turn * 1.5 * 0.14;
    if (turn > 75) step = 15.75;
    if (turn < -75) step = -15.75;
    if (type == 4) {
      w.setWalkParameter(0.14, forward * 1.6 * 0.14 * 0.5, side * 0.14 * 0.5, step, fastTurn);
      w.pitchOffset = 4.0;
      w.stepHeight = swingHeight;
      w.pendulumHeight = true;
      w.comHeight = 0.21;
      w.maxStepChange = 0.02;
    } else {
      w.pendulumHeight = true;
      w.setWalkParameter(0.14, forward * 1.6 * 0.14 * 0.5, side * 0.14 * 0.5, step, fastTurn);
      w.comHeight = 0.2;
      w.stepHeight = swingHeight;
    }
  } else {
    // Here the caller's stepPeriod counts and swingHeight does not: a turn of 50 with a period of
    // 0.14 gives 100 * 0.14 = 14, and the cap of 170 belongs to 85.
    double step = 2 * turn;
    if (turn > 85) step = 170;
    if (turn < -85) step = -170;
    w.setWalkParameter(stepPeriod, forward * 0.7 * stepPeriod, side * stepPeriod, step * stepPeriod, fastTurn);
    w.pitchOffset = 4.0;
    w.pendulumHeight = false;
    w.stepHeight = 0.09;
    w.comHeight = 0.22;
    w.maxStepChange = 0.02;
  }
}

void TovAgentH::TurnODWTo(float direction) {
  WorldState& ws = Singleton<WorldState>::getInstance();
  Player* me = ws.getMe();
  const float orientation = me != nullptr ? me->orientation : ws.myOrientation;
  currentBehavior = omniDirectionalWalk;
  const float e = GetNormalizeAngleDeg(direction - orientation);
  omniDirectionalWalk->setOdwParameters(Vector3f(0, 0, e < 0 ? 0.3f : -0.3f), 0.15f, false);
  // Restarts the gait on every call; callers turn with it only briefly.
  omniDirectionalWalk->init();
}

void TovAgentH::GotoPoint(Vector target, float direction, float directionTolerance, float speed, bool allowBackward) {
  double turn = 0, forward = 0;
  Singleton<MidLevelSkills>::getInstance().goToPoint(turn, forward, directionTolerance, direction, target, speed,
                                                     allowBackward);
  // The heading error of the keeper's rotation choice is measured against `direction`.
  Vector ahead(5, 0);
  ahead.rotate(direction);
  TFSWalkCall(static_cast<float>(forward), static_cast<float>(turn), true, true, target, target + ahead);
}

void TovAgentH::GotoPointAvoidBall(Vector target, float) {
  WorldState& ws = Singleton<WorldState>::getInstance();
  const Vector p = ws.myPosition;
  const Vector b = ws.ballPosition;
  const Vector q = p + unitVector(target - p) * 0.3f;
  if (q.getDistanceTo(b) < 0.4f) {
    // The detour goes to the side the target is already on: target at 10 degrees and ball at 0
    // give a = 10, and the way is swung on to 50, away from the ball. It is worked out afresh each
    // call, so the bend ends once the ball is clear.
    const float a = GetNormalizeAngleDeg(ws.getRelDirToCFoot(target) - ws.getRelDirToCFoot(b));
    Vector way = target - p;
    way.rotate(a > 0 ? 40.0f : -40.0f);
    target = p + way;
  }
  double turn = 0, forward = 0, side = 0;
  Singleton<MidLevelSkills>::getInstance().goToPointOmniDirectional(turn, forward, side, 15.0, 0.0, target, 0.0f);
  TFSWalkOmniCall(static_cast<float>(forward), static_cast<float>(side), static_cast<float>(turn));
}

bool TovAgentH::GotoBall(Vector ball, float direction, float tolerance, float speedCut) {
  WorldState& ws = Singleton<WorldState>::getInstance();
  const Vector p = ws.myPosition;
  const float orientation = ownOrientation(ws);
  float e = 1000;
  for (Vector x : {p, foot(21), foot(22)})
    e = std::min(e, GetNormalizeAngleDeg((ball - x).getDirection() - orientation));
  double turn = -e;
  const float d = ball.getDistanceTo(p);
  const float a = std::fabs(e);
  // The heading error allowed at full speed grows with the distance: 25 degrees still gives 1.0 at
  // 2.5 away but 0.2 at 1.5.
  const float u = (d > 3 && a < 40) || (d > 2 && a < 30) || (d > 1 && a < 20) || a < 15 ? 1.0f : 0.2f;
  double speed = std::max(0.1f, u - speedCut);
  const bool result = Singleton<MidLevelSkills>::getInstance().goToBall(turn, speed, tolerance, direction, ball);
  // speedCut comes off a second time, after goToBall has had its say: a cut of 0.3 turns 1.0 into
  // 0.7 and, if goToBall leaves that alone, into 0.4. At least 0.1 remains.
  speed = std::max(0.1, speed - speedCut);
  if (!takeOver(currentBehavior, tfsWalk)) return result;
  tfsWalk->setspeed(speed);
  tfsWalk->setDegree(-turn);
  return result;
}

bool TovAgentH::GotoBehind(Vector first, Vector second, float f1, float f2, float f3, bool flag) {
  Singleton<Logger>::getInstance().LogActionN(150, "you want to APPROACH the ball");
  double turn = 0, forward = 0;
  const bool result =
      Singleton<MidLevelSkills>::getInstance().goToBehind(turn, forward, first, second, f1, f2, f3, flag);
  // The rotation choice of number 1 is measured against the direction from second to first.
  TFSWalkCall(static_cast<float>(forward), static_cast<float>(turn), true, true, second, first);
  return result;
}

bool TovAgentH::GotoBallDirect(Vector kickTarget, Vector ball, float, bool behind) {
  static float myOri = 0, myOri2 = 0, myOri3 = 0;
  // Whole numbers: the speed memory stays 0, so the speed is at most 1/3; kept so.
  static int prevAngle = 0, prevSpeed = 0;
  WorldState& ws = Singleton<WorldState>::getInstance();
  // Shift first, then store, so the three values belong to the last three calls; on the first call
  // the two older ones are still 0.
  myOri3 = myOri2;
  myOri2 = myOri;
  myOri = ownOrientation(ws);

  const Vector m = (foot(21) + foot(22)) * 0.5f;
  const float dist = ball.getDistanceTo(m);
  // Sets how far behind the ball the goal lies. A distance of 0.8 gives k = 0.5; at 0.1 it is
  // -0.2, which puts the goal beyond the ball toward kickTarget, so the player walks through it.
  const float k = std::min(1.0f, std::max(-0.5f, dist - 0.3f));
  Vector goal = ball;
  if (behind) goal = ball + unitVector(ball - kickTarget) * k;

  const float avg = GetNormalizeAngleDeg((myOri + myOri2 + myOri3) / 3);
  const float e = GetNormalizeAngleDeg((goal - m).getDirection() - avg);
  // The angle smoothed from this goes only to the log; GotoPoint works out the turn that is
  // walked.
  const float w = std::min(20.0f, std::max(-20.0f, -e));
  const float angle = (prevAngle + w) * 0.5f;
  prevAngle = static_cast<int>(angle);

  // Slower near the ball: 0.1 away gives s = 0.4 and a speed of 0.13, and from 0.4 outwards s is
  // 1.
  const float s = std::min(1.0f, 2 * dist + 0.2f);
  float speed = (2 * prevSpeed + s) / 3;
  prevSpeed = static_cast<int>(speed);
  speed = std::min(1.0f, std::max(0.1f, speed));

  GotoPoint(goal, (kickTarget - goal).getDirection(), 20, speed, false);

  Logger& log = Singleton<Logger>::getInstance();
  const Vector b = onMap(ball), mm = onMap(m), me = onMap(ws.myPosition);
  const Vector l = onMap(foot(21)), r = onMap(foot(22));
  log.LogDrawCircle(10, b.x, b.y, 0.2f * 5, "Red");
  log.LogDrawCircle(10, b.x, b.y, 0.15f * 5, "Red");
  log.LogDrawCircle(10, mm.x, mm.y, 0.05f * 5, "Black");
  log.LogDrawCircle(10, me.x, me.y, 0.1f * 5, "Black");
  log.LogDrawCircle(10, l.x, l.y, 0.05f * 5, "Blue");
  log.LogDrawCircle(10, r.x, r.y, 0.05f * 5, "Blue");
  const Vector heading = mm + Vector(5, avg, POLAR);
  log.LogDrawLine(10, mm.x, mm.y, heading.x, heading.y, "Yellow");
  if (ws.me != nullptr) {
    const Vector v = mm + unitVector(ws.me->velocity.to2d()) * 5;
    log.LogDrawLine(10, mm.x, mm.y, v.x, v.y, "White");
  }
  const Vector toGoal = mm + unitVector(goal - m) * 5;
  log.LogDrawLine(10, mm.x, mm.y, toGoal.x, toGoal.y, "Orange");
  log.LogDrawTextN(10, mm.x, mm.y + 3, "dir= %1.1f, dst= %1.2f", "White", e, dist);
  log.LogDrawTextN(10, mm.x, mm.y + 2, "spe= %1.1f, ang= %1.2f", "Yellow", speed, angle);
  log.LogDrawText(10, mm.x, mm.y + 4, "bZero Kick", "White");
  return false;
}

bool TovAgentH::GotoBallDirect2(Vector, Vector, float, bool) { return false; }

bool TovAgentH::GotoBallFinalApproach(Vector, Vector, float, bool) {
  WorldState& ws = Singleton<WorldState>::getInstance();
  const float e = GetNormalizeAngleDeg((ws.ballPosition - foot(21)).getDirection() - ownOrientation(ws));
  Behavior* c = currentBehavior;
  const bool gettingUp = isGetUp(*this, c);
  // A get-up motion must run to its end first, or the fall test below could call Getup() in the
  // middle of it.
  if (gettingUp && !c->finished()) return false;
  const float side = ws.me != nullptr ? ws.me->inclinationSide : 0;
  if (Singleton<AgentModel>::getInstance().fallen || std::fabs(side) > 50) {
    Getup();
    return false;
  }
  if ((c == nullptr || c->finished()) && std::fabs(e) > 5) {
    Behavior* rotation = e > 0 ? rotateLeftS : rotateRightS;
    if (rotation != nullptr) {
      currentBehavior = rotation;
      rotation->init();
    }
  }
  return false;
}

void TovAgentH::runWithBall() {
  WorldState& ws = Singleton<WorldState>::getInstance();
  const Vector b = restingBall(ws);
  const Vector l = foot(21), r = foot(22);
  const Vector m = (l + r) * 0.5f;
  // Three quarters of the way from the left foot to the right: feet at y = 0.05 and -0.05 give
  // -0.025. The line from here through the ball sets the goal 0.3 beyond it, so the ball is met
  // nearer the right foot.
  const Vector m2 = (m + r) * 0.5f;
  const Vector goal = b + unitVector(b - m2) * 0.3f;
  GotoPoint(goal, (b - m).getDirection(), 40, 1.0f, false);
}

void TovAgentH::runWithBallTarget(Vector target) {
  WorldState& ws = Singleton<WorldState>::getInstance();
  const Vector b = restingBall(ws);
  const Vector l = foot(21), r = foot(22);
  const Vector m = (l + r) * 0.5f;
  const Vector m3 = (m * 2 + r) / 3;
  // Far away the goal lies up to 4 m behind the ball; close by the player runs through it.
  const float k = std::min(4.0f, std::max(0.0f, (b.getDistanceTo(m3) - 0.7f) / 3 * 2));
  // k is 0 up to 0.7 away, 1 at 2.2 and reaches its cap of 4 at 6.7. With k = 0 only the 0.3
  // beyond the ball is left.
  const Vector goal = b + unitVector(b - m3) * 0.3f + unitVector(b - target) * k;
  GotoPoint(goal, (b - m).getDirection(), 40, 1.0f, false);
}

}  // namespace agent
