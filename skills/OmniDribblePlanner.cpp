/*
 * Plans footsteps that end in a directional push of the ball and shapes the foot's path during
 * that push. ChangeParams() turns a target into a direction, ComputeParameters() picks a table row
 * for it, and Update() appends the approach step and two plain steps. The position and orientation
 * queries then switch to the dribble curves while exactly five footsteps are queued. The direction
 * and its offsets must therefore be set before Update() runs.
 */
#include "skills/OmniDribblePlanner.h"

#include <algorithm>
#include <cmath>

#include "geometry/Angle.h"
#include "geometry/MathUtils.h"
#include "geometry/Singleton.h"
#include "world/WorldState.h"

namespace {


struct AngleClass {
  float upTo;  // largest |direction| of the class, degrees
  float snapped;
  Vector3f lift;
  Vector3f push;
  float side;
  float back;
};

// Rows must stay sorted by upTo, because the search takes the first one that fits. They describe
// positive directions; ComputeParameters() mirrors them for negative ones.
const AngleClass kClasses[5] = {
    {15, 0, Vector3f(-0.3f, 0, 0.15f), Vector3f(0.45f, 0, 0.05f), 0.15f, 0.15f},
    {38, 30, Vector3f(-0.17f, -0.04f, 0.04f), Vector3f(0.18f, 0.015f, 0.01f), 0.1f, 0.19f},
    {53, 45, Vector3f(-0.15f, -0.15f, 0.06f), Vector3f(0.18f, 0.025f, 0.04f), 0.1f, 0.2f},
    {75, 60, Vector3f(-0.05f, -0.15f, 0.06f), Vector3f(0.13f, 0.025f, 0.02f), 0.1f, 0.2f},
    {180, 90, Vector3f(0.2f, -0.3f, 0.07f), Vector3f(0.1f, 0.1f, 0.01f), 0.07f, 0.22f},
};

}  // namespace

OmniDribblePlanner::OmniDribblePlanner(WalkEngine* e, float p, Vector3f v)
    : FootstepPlanner(e),
      velocity(v),
      period(p),
      targetDirection(0, 0),
      planned(false),
      liftOffset(0, 0, 0),
      pushOffset(0, 0, 0),
      // Until a target is given: straight ahead.
      sideOffset(kClasses[0].side),
      backOffset(kClasses[0].back),
      kickYaw(0) {}

bool OmniDribblePlanner::Init(int) {
  finished = false;
  Clear();
  addStartSteps(velocity.z, period);
  Update();
  planned = false;
  return true;
}

// The ball's y is negated before the subtraction while the target is used as given.
// ComputeParameters() has to precede Update(), which reads the snapped direction and the offsets.
void OmniDribblePlanner::ChangeParams(std::vector<float>& p) {
  if (p.size() < 2 || !std::isfinite(p[0]) || !std::isfinite(p[1])) return;
  const Vector ball = Singleton<WorldState>::getInstance().ballPosition;
  const Vector b(ball.x, -ball.y);
  targetDirection = Vector(p[0], p[1]) - b;
  targetDirection.normalize();
  ComputeParameters();
  Update();
}

void OmniDribblePlanner::ComputeParameters() {
  const float direction = targetDirection.getDirection();
  const float e = std::fabs(direction);
  // The search stops at the last row, which also takes a direction that is not a number. For 40
  // degrees, rows 15 and 38 fail and 53 fits, so the direction snaps to 45.
  int k = 0;
  while (k < 4 && !(e <= kClasses[k].upTo)) ++k;
  const AngleClass& c = kClasses[k];
  const float snapped = direction < 0 ? -c.snapped : c.snapped;
  targetDirection = Vector(Cos(snapped), Sin(snapped));
  liftOffset = c.lift;
  pushOffset = c.push;
  sideOffset = c.side;
  backOffset = c.back;

  float o = -targetDirection.getDirection();
  o = std::max(-90.0f, std::min(90.0f, o));
  // Two bell curves centred at -45 and 45 degrees give the yaw. A snapped 45 yields about 45, 30
  // yields about 24, and 0 yields none because the curves cancel.
  kickYaw = 45 * (std::exp(-(o + 45) * (o + 45) / 360) - std::exp(-(o - 45) * (o - 45) / 360));
  // Negating here makes the yaw the same for both sides; GetDribbleSwingOrientation() applies the
  // sign for the foot.
  if (snapped < 0) {
    kickYaw = -kickYaw;
    liftOffset.y = -liftOffset.y;
    pushOffset.y = -pushOffset.y;
  }
}

void OmniDribblePlanner::Update() {
  if (planned || GetNumberOfSteps() < 3) return;
  Vector left, right, spare, ball;
  ComputeRelativePosition(left, right, spare, ball);
  const float alpha = std::atan2(targetDirection.y, targetDirection.x);

  GetLast().duration = 0.3f;
  const bool kickLeft = alpha > 0;
  Footstep L = GetLast();
  // The step appended below has foot 1 when kickLeft is set and foot 0 otherwise. A last step
  // already on that foot would put two in a row on it.
  if ((L.foot == 0 && !kickLeft) || (L.foot == 1 && kickLeft)) {
    // One step in place puts the kicking foot free.
    Footstep copy = GetCurrent();
    copy.duration = 0.4f;
    Add(copy);
    L = copy;
  }
  if (L.foot != 2) {
    if (kickLeft)
      Add(Footstep(Vector3f(L.position.x + (ball.x - left.x) - backOffset, L.position.y + sideOffset, 0), 0, 0.5f, 1,
                   -1));
    else
      Add(Footstep(Vector3f(L.position.x + (ball.x - right.x) - backOffset, L.position.y - sideOffset, 0), 0, 0.5f,
                   0, -1));
  }
  addPlainSteps(2, period);
  planned = true;
}

void OmniDribblePlanner::ContinuePrevWalk() {
  finished = false;
  takeOverLead();
  planned = false;
}

Vector3f OmniDribblePlanner::GetSupportPosition(float t, int i) {
  return GetNumberOfSteps() == 5 ? GetDribbleSupportPosition(t, i) : GetFootstepT(t, i).position;
}

Vector3f OmniDribblePlanner::GetSwingPosition(float t) {
  return GetNumberOfSteps() == 5 ? GetDribbleSwingPosition(t) : GetNormalSwingPosition(t);
}

// Lifts the foot 5 cm, sweeps it from A to B past the ball, carries it above the next foothold and
// lowers it. For a 0.5 s step the changes come at 0.15, 0.35 and 0.45 s.
Vector3f OmniDribblePlanner::GetDribbleSwingPosition(float t) {
  const Footstep& current = GetCurrent();
  const Vector3f P = GetPrevious().position, N = GetNext().position, C = current.position;
  const float D = current.duration;
  const Vector3f P1 = P + Vector3f(0, 0, 0.05f), N1 = N + Vector3f(0, 0, 0.05f);
  Vector3f A = C + liftOffset, B = C + pushOffset;
  // Moves both check points back by half the side offset, opposite to the way Update() displaced
  // the step: 0.1 gives -0.05 for foot 1.
  const float shift = current.foot == 1 ? -sideOffset / 2 : sideOffset / 2;
  A.y += shift;
  B.y += shift;
  if (t >= 0 && t <= 0.3f * D) return MathUtils::lerp(t, 0, 0.2f * D, P, P1);
  if (t > 0.7f * D && t <= 0.9f * D) return MathUtils::lerp(t, 0.7f * D, 0.9f * D, B, N1);
  if (t > 0.9f * D && t <= D) return MathUtils::lerp(t, 0.9f * D, D, N1, N);
  return MathUtils::lerp(t, 0.2f * D, 0.7f * D, A, B);
}

float OmniDribblePlanner::GetDribbleSwingOrientation(float t) {
  const Footstep& current = GetCurrent();
  const float D = current.duration;
  float theta;
  if (t <= 0.3f * D)
    theta = current.orientation;
  else if (t < 0.7f * D)
    theta = kickYaw;
  else
    theta = MathUtils::lerp(t, 0.7f * D, D, kickYaw, GetNext().orientation);
  // A negative turning velocity and foot 1 each flip the sign, so both together cancel.
  const float s = velocity.z < 0 ? -theta : theta;
  const float yaw = current.foot == 1 ? -s : s;
  return yaw * kPiFloat / 180;
}

float OmniDribblePlanner::GetSupportOrientation(float t, int) {
  return footYaw(t, GetCurrent().orientation, GetNext().orientation, velocity.z, true);
}

float OmniDribblePlanner::GetSwingOrientation(float t) {
  if (GetNumberOfSteps() == 5) return GetDribbleSwingOrientation(t);
  return footYaw(t, GetCurrent().orientation, GetNext().orientation, velocity.z, false);
}
