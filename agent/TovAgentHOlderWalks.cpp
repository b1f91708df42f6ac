// The agent's older walking calls: hand a walk command to one of the walk
// engines, taking over only from a behaviour that has finished.
#include <cmath>

#include "agent/TovAgentH.h"
#include "geometry/Angle.h"
#include "geometry/Singleton.h"
#include "physics/AgentModel.h"
#include "skills/OmniDirectionalWalk.h"
#include "skills/OmniWalkPrevCtrl.h"
#include "skills/OmniWalkZMP.h"
#include "skills/TFSWalk.h"
#include "skills/WalkEngine.h"
#include "world/Player.h"
#include "world/WorldState.h"

namespace agent {

namespace {

// Makes `engine` current when the running behaviour has finished (or is the
// interruptible one); answers whether `engine` is current afterwards.
bool takeOver(Behavior*& current, Behavior* engine, Behavior* interruptible = nullptr) {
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

}  // namespace

void TovAgentH::TFSWalkCall(float speed, float turn) {
  if (!takeOver(currentBehavior, tfsWalk)) return;
  tfsWalk->setspeed(speed);
  tfsWalk->setDegree(-turn);
}

void TovAgentH::TFSWalkOmniCall(float forward, float side, float turn) {
  if (!takeOver(currentBehavior, tfsWalk)) return;
  tfsWalk->setspeed(forward);
  tfsWalk->setspeedY(side);
  tfsWalk->setDegree(-turn);
}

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
  const float theta = static_cast<float>(-turn) * static_cast<float>(M_PI) / 180.0f;
  // The side command is deliberately dropped: this walk goes forward and turns only.
  walkEngine->ChangeVelocity(0.16f, static_cast<float>(forward) * 1.5f / (1 + 2 * std::fabs(theta)), 0.0f, theta);
}

void TovAgentH::ZMPWalkOmniCallHetro(double forward, double side, double turn, double, double swingHeight,
                                     double stepPeriod) {
  if (!takeOver(currentBehavior, omniWalkZMP, omniWalkPrevCtrl)) return;
  const unsigned type = Singleton<AgentModel>::getInstance().robotType;
  OmniWalkZMP& w = *omniWalkZMP;
  if (type == 0 || type == 2 || type == 3 || type == 4) {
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

}  // namespace agent
