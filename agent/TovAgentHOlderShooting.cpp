// Older shooting and dribbling: the shoot-or-dribble decision and the direct
// walk commands on the omnidirectional walk.
#include <cmath>

#include "agent/TovAgentH.h"
#include "agent/omniMidLevelSkill.h"
#include "geometry/Angle.h"
#include "geometry/Singleton.h"
#include "strategy/Strategy.h"
#include "world/GameState.h"
#include "world/WorldState.h"

namespace agent {

namespace {

Vector heading(float a) {
  Vector u(1, 0);
  u.rotate(a);
  return u;
}

}  // namespace

bool TovAgentH::decideUseShoot(Vector B, Vector) {
  // A refusal is remembered only into the very next cycle.
  static bool lastDecisionFalse = false;
  static int cycleLastDecisionFalse = 0;
  WorldState& ws = Singleton<WorldState>::getInstance();
  const int c = ws.gameState->cycle;
  auto record = [&](bool v) {
    lastDecisionFalse = !v;
    cycleLastDecisionFalse = c;
    return v;
  };
  if (c != cycleLastDecisionFalse + 1) lastDecisionFalse = false;
  if (ws.unum == 1) return record(true);
  const int mode = ws.gameState->playMode;
  if (mode == GameState::OUR_KICKOFF || mode == GameState::OUR_KICKIN || mode == GameState::OUR_CORNER_KICK ||
      mode == GameState::OUR_GOAL_KICK)
    return record(true);
  const Vector G = ws.opponentGoalCenter;
  if ((B - G).length() < 4) {
    lastDecisionFalse = true;
    return false;
  }
  Vector m = ws.myPosition;
  m.globalToRelative(B, (G - B).getDirection());
  if (m.x > 0) {
    // Standing goal-side of the ball. The near-goal rule set of older
    // versions is not kept: this rule and the one above leave it no case.
    lastDecisionFalse = true;
    return false;
  }
  const float p = ws.opponentPressure;
  if (p <= 2) return record(true);
  const float h = ws.getMe()->orientation;
  if (strategy->evaluateFlux(B, B, B + heading(h) * 2) > 2) return record(false);
  if (p > 4) return record(false);
  if (lastDecisionFalse) {
    if (strategy->evaluateFlux(B, B, B + heading(h + 20) * 2) > 2) return record(false);
    if (strategy->evaluateFlux(B, B, B + heading(h - 20) * 2) > 2) return record(false);
  }
  return record(true);
}

void TovAgentH::dribbleBalltoTarget(Vector, bool, bool) {}

void TovAgentH::dribbleToTargetOmni(Vector T) {
  WorldState& ws = Singleton<WorldState>::getInstance();
  if (omniMidLevel == nullptr) return;
  const Vector D = omniMidLevel->dribletotarget(T);
  const float theta = ws.getRelDir(D);
  const float c = std::fabs(std::cos(theta * M_PI / 180)), s = std::fabs(std::sin(theta * M_PI / 180));
  const Vector v = thetaToSpeed(c, -0.5f * c, 0.6f * s, -0.6f * s, theta);
  const float turn =
      5 * GetNormalizeAngleDeg(GetNormalizeAngleDeg((D - ws.myPosition).getDirection() - ws.getMe()->orientation) - 10);
  ZMPWalkOmniCall(v.x, -v.y, turn, 0.2, 0.065, 0.14);
}

void TovAgentH::gobehindtheballforkick(float r, float a) {
  WorldState& ws = Singleton<WorldState>::getInstance();
  if (omniMidLevel == nullptr) return;
  const Vector P = omniMidLevel->gobehindBall(r, a);
  const float theta = ws.getRelDir(P);
  const float c = std::fabs(std::cos(theta * M_PI / 180)), s = std::fabs(std::sin(theta * M_PI / 180));
  const Vector v = thetaToSpeed(c, -0.8f * c, 0.6f * s, -0.6f * s, theta);
  Vector back(-r, 0);
  back.rotate(a);
  const float e = (ws.myPosition - (ws.ballPosition + back)).length();
  const float k = e > 0.5f ? 1 : (e < 0.1f ? 0 : 2 * e);
  const float turn = e < 0.4f ? a - ws.getMe()->orientation : theta;
  ZMPWalkOmniCall(k * v.x, -k * v.y, turn, 0.2, 0.065, 0.14);
}

void TovAgentH::gotoPointOmni(Vector P, float a) {
  WorldState& ws = Singleton<WorldState>::getInstance();
  const float theta = ws.getRelDir(P);
  const float c = std::fabs(std::cos(theta * M_PI / 180)), s = std::fabs(std::sin(theta * M_PI / 180));
  const Vector v = thetaToSpeed(c, -0.8f * c, 0.6f * s, -0.6f * s, theta);
  const float e = (P - ws.myPosition).length();
  const float k = e > 0.5f ? 1 : (e < 0.1f ? 0 : e);
  const float turn = e >= 1.5f ? theta : a - ws.getMe()->orientation;
  ZMPWalkOmniCall(k * v.x, -k * v.y, turn, 0.2, 0.065, 0.14);
}

}  // namespace agent
