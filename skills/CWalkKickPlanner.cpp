/*
 * Plans the footsteps of a kick approach. SetKick() copies a preset into kickParams, which sets
 * the kick point, stride and timing. Update() takes the feet, target and ball from
 * ComputeRelativePosition(), derives the kick point and appends alternating footsteps to the
 * inherited queue. It needs at least three queued footsteps, and the kick and target should be set
 * before it runs.
 */
#include "skills/CWalkKickPlanner.h"

#include <cmath>

#include "geometry/Angle.h"
#include "physics/AgentModel.h"
#include "physics/JointId.h"
#include "world/GameState.h"
#include "world/WorldState.h"

CWalkKickPlanner::CWalkKickPlanner(OmniWalkPrevCtrl* walk)
    : CFootstepPlanner(walk), kickType(0), kickFoot(-1), target(0, 0), ballAtStart(0, 0), firstUpdate(false) {
  // Set-piece restarts of our own leave time for a slower approach.
  const int mode = worldState->gameState ? worldState->gameState->playMode : 0;
  const bool ownRestart = mode == GameState::OUR_KICKOFF || mode == GameState::OUR_KICKIN ||
                          mode == GameState::OUR_CORNER_KICK || mode == GameState::OUR_GOAL_KICK;
  // Only this preset depends on the play mode, which is read once, at construction.
  kickPresets[0] = {0.19039434f, 2.9029834f, 0.61086524f, ownRestart ? 0.5f : 0.3f, ownRestart ? 0.4f : 0.2f, 0.2f};
  kickPresets[1] = {0.2283725f, 2.7976851f, 0.61086524f, 0.4f, 0.3f, 0.2f};
  kickPresets[2] = {0.26059926f, 2.642246f, 0, 0.38f, 0.3f, 0.15f};
  kickPresets[3] = {0, 0, 0, 0.5f, 0.4f, 0.15f};
  kickParams = kickPresets[0];
}

void CWalkKickPlanner::SetKick(eKick k) {
  // An unknown kick leaves the previous one in force.
  if (k < 0 || k > 3) return;
  kickParams = kickPresets[k];
  kickType = k;
}

void CWalkKickPlanner::ComputeRelativePosition(Vector& left, Vector& right, Vector& relTarget, Vector& ball) {
  const Joint* hipL = model->getJoint(LLEG1);
  const Joint* hipR = model->getJoint(RLEG1);
  Vector hips(0, 0);
  if (hipL && hipR) hips = Vector3f::determineMidpoint(hipL->getPosition(), hipR->getPosition()).to2d();

  const CFootstep& f0 = GetFootstep(0);
  const CFootstep& f1 = GetFootstep(1);
  // Whichever of the two footsteps is not the left one is taken as the right, so they must belong
  // to opposite feet.
  if (f0.foot == 1) {
    left = f0.position.to2d();
    right = f1.position.to2d();
  } else {
    left = f1.position.to2d();
    right = f0.position.to2d();
  }

  // The field frame's y runs against the walk frame's.
  Vector t = target - hips;
  Vector b = worldState->ballPosition - hips;
  t.y = -t.y;
  b.y = -b.y;
  const float heading = worldState->getMe() ? worldState->getMe()->orientation : 0.0f;
  // The y flip has to come before the rotation, since the two do not commute.
  t.rotate(heading);
  b.rotate(heading);

  const Vector m = (left + right) / 2;
  left = left - m;
  right = right - m;
  relTarget = t - m;
  ball = b - m;
}

void CWalkKickPlanner::Update() {
  if (steps.size() < 3) return;
  Vector L, R, T, Bl;
  ComputeRelativePosition(L, R, T, Bl);

  int k;
  if (kickFoot == 0 || kickFoot == 1) {
    k = kickFoot;
  } else {
    // An undecided foot is planned as the right one, but only kick type 2 stores that choice.
    k = 0;
    if (kickType == 2) kickFoot = 0;
  }

  Vector v = T - Bl;
  v.setLength(kickParams.kickDistance);
  // Turns the ball-to-target direction, mirrored for the left foot. An angle of 2.9 rad is about
  // 166 degrees and puts K behind the ball, off to one side.
  v.rotate(Rad2Deg(k == 0 ? kickParams.kickAngle : -kickParams.kickAngle));
  const Vector K = Bl + v;

  const Vector B0 = k == 0 ? L : R;  // stands on K: the kick's support foot
  const Vector O0 = k == 0 ? R : L;
  const bool supportCase = GetCurrent().foot == (k == 0 ? 1 : 0);

  const Vector D = K - B0;
  const float ratio = D.length() / kickParams.maxStep;
  // A kick point that is no place (or absurdly far) plans no footsteps.
  if (std::isfinite(ratio) && ratio < 1e4f) {
    // n counts strides of the support foot, two footsteps each. A distance of 0.5 with maxStep
    // 0.15 gives 3.33, so 3 strides of about 0.167: rounding can exceed maxStep slightly.
    int n = static_cast<int>(std::round(ratio));
    // Here the loop starts at 2, so n = 0 would add no footstep for the support foot.
    if (!supportCase && n == 0) n = 1;
    if (firstUpdate && n < 2) n = 2;

    const Vector S = D / static_cast<float>(n);
    const Vector W = O0 - B0;
    const float dd = D.innerProduct(D);
    // The other foot's offset across the line to K; none when K is on the base foot.
    const Vector off = dd > 0 ? W - D * (W.innerProduct(D) / dd) : Vector(0, 0);

    // Even i lie on the line from B0, with i = 2n landing on K; odd i are the other foot's,
    // shifted sideways by off.
    for (int i = supportCase ? 1 : 2; i <= 2 * n; ++i) {
      Vector p = B0 + S * (0.5f * i);
      if (i % 2 == 1) p += off;
      const int foot = steps.back().foot == 0 ? 1 : 0;
      // In this case only x follows the line; y is pinned to 0.055 either side of the walk frame's
      // x axis.
      if (supportCase) p.y = foot == 1 ? 0.055f : -0.055f;
      Add(CFootstep(Vector3f(p.x, p.y, 0), std::make_pair(0.0f, 0.0f), kickParams.period, foot));
    }
  }

  // Applies even if the loop added nothing; the footstep already last in the queue then becomes
  // the final one.
  CFootstep& last = steps.back();
  last.angles = std::make_pair(kickParams.finalYaw, kickParams.finalYaw);
  last.duration = kickParams.finalDuration;
  firstUpdate = false;
}

Vector3f CWalkKickPlanner::GetLastSwing(float t) {
  Vector3f p = GetFootstep(1).position;
  const float h = 0.5f * GetCurrent().duration;
  if (t < h) return p;
  // For a duration of 0.4 the lift starts at 0.2 and reaches full height at 0.38. Kick type 2 also
  // brings x linearly to 0 over that span.
  const float span = liftSpan();
  if (kickType == 2) {
    p.x = p.x + (0 - p.x) / span * (t - h);
    p.z = static_cast<float>((t - h) * (0.04 / span));
  } else {
    p.z = static_cast<float>((t - h) * (0.07 / span));
  }
  return p;
}

bool CWalkKickPlanner::Aborted() {
  const Vector ball = worldState->ballPosition;
  const float moved = (ballAtStart - ball).length();
  const float kickDirection = (target - ball).getDirection();
  const float approachDirection = (ball - worldState->myPosition).getDirection();
  // Directions either side of 180 degrees are close, not 360 apart.
  const double difference = normalizeAngle(static_cast<double>(approachDirection) - kickDirection);
  return std::fabs(difference) > 70 || moved > 0.5f;
}

// Makes the same choice as Update(); the two must stay in agreement.
int CWalkKickPlanner::GetBestFoot2Kick() {
  if (kickFoot == 0 || kickFoot == 1) return kickFoot;
  if (kickType == 2) kickFoot = 0;
  return 0;
}
