// Pushing the ball on with the feet, and the approach and start of the
// learned kick of robot type 4.
#include <algorithm>
#include <cmath>

#include "agent/TovAgentH.h"
#include "agent/omniMidLevelSkill.h"
#include "geometry/Angle.h"
#include "geometry/Singleton.h"
#include "physics/AgentModel.h"
#include "skills/Dovik.h"
#include "skills/OmniWalkZMP.h"
#include "skills/TovGymCommons.h"
#include "world/Ball.h"
#include "world/Player.h"
#include "world/WorldState.h"

namespace agent {

void TovAgentH::moveBalltoTarg(Vector target, float approachFraction, bool teammatesAreObstacles,
                               bool opponentsAreObstacles, float behind) {
  WorldState& ws = Singleton<WorldState>::getInstance();
  const Vector P = ws.myPosition;
  const Vector B = ws.ballPosition;
  const Vector BT = decideWhichBallTarget();
  const float phi = (target - BT).getDirection();
  const float dBall = (P - B).length();
  Vector S = BT + rotatedVector(Vector(-behind, 0), phi);
  if (behind > 0.1f) {
    S.x = std::min(std::max(S.x, -15.2f), 15.2f);
    S.y = std::min(std::max(S.y, -10.2f), 10.2f);
  }
  const float ahead = rotatedVector(P - BT, -phi).x;
  if (dBall > 1) approachFraction = 0;
  // Next to the ball with the push point behind: back onto it instead of
  // turning round beside the ball.
  const float off = dBall < 0.5f && std::fabs(ws.getRelDir(S)) > 100 ? -180.0f : 0.0f;
  if (checkIfWeShouldStartSprinting(S)) {
    sprintToTarget(S - Vector(1, 0));
    return;
  }
  const Vector next = omniMidLevel->pathPlanningtotarget(S, phi, approachFraction, ahead > 0, teammatesAreObstacles,
                                                         opponentsAreObstacles, Circle(Vector(0, 0), 0));
  if ((P - S).length() > 0.3f)
    pathController(S, phi, next, 1, true, off, 0);
  else
    pathController(S, phi, next, 1, false, off, GetNormalizeAngleDeg(off + phi));
}

void TovAgentH::dovik(Vector target, float maxAngle) {
  if (busyDoingBehavior() || Singleton<AgentModel>::getInstance().robotType != 4) return;
  WorldState& ws = Singleton<WorldState>::getInstance();
  const Vector ball = tovgym::commons::ball_pos().to2d();
  const Vector head = tovgym::commons::head_pos().to2d();
  const float d = tovgym::commons::ball_rel_pos().to2d().length();
  // The kick leaves 15 degrees left of the foot's line.
  const float k = (target - ball).getDirection() - 15;
  // Wrapped like every other heading test, so a kick toward about 180 degrees
  // gets its fine approach.
  const float e = std::fabs(GetNormalizeAngleDeg(k - tovgym::commons::torso_ang()));
  const Vector P = ball + rotatedVector(Vector(-0.1f, -0.1f), k);
  const Vector W = P - Vector(Cos(k), Sin(k)) * 0.5f;

  if (d < 0.25f && currentBehavior != nullptr && currentBehavior == static_cast<Behavior*>(omniWalkZMP)) {
    currentBehavior = dovikKick;
    dovikKick->init();
    return;
  }
  if (maxAngle > e && d < 1) {
    goToTargetChallenge(P, k, 0, 1, true, 0, 0, false, false, false, Circle());
    return;
  }
  const float speed = std::min(std::max((W - head).length(), 0.75f), 1.0f);
  const Vector next = omniMidLevel->pathPlanningtotarget(W, k, 0.15f, true, false, false, Circle());
  if ((W - ws.myPosition).length() > 0.1f)
    pathController(W, k, next, speed, true, 0, 0);
  else
    pathController(W, k, next, speed, false, 0, GetNormalizeAngleDeg(k));
}

}  // namespace agent
