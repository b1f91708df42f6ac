/*
 * Plans a short footstep sequence into the ball and shapes the kick within it. ContinuePrevWalk()
 * takes four footsteps from the engine's current planner; when the last of them names a single
 * foot, Update() appends the approach and two plain steps, seven in all. As footsteps are dropped
 * from the front, the approach becomes the current one when five remain, the count that the
 * position getters test for.
 */
#include "skills/DribblePlanner.h"

#include "geometry/MathUtils.h"

DribblePlanner::DribblePlanner(WalkEngine* e, float p, Vector3f v)
    : FootstepPlanner(e), velocity(v), period(p), planned(false) {}

bool DribblePlanner::Init(int) {
  finished = false;
  Clear();
  addStartSteps(velocity.z, period);
  Update();
  planned = false;
  return true;
}

void DribblePlanner::Update() {
  // The feet are found from the current and previous footsteps.
  if (planned || GetNumberOfSteps() < 3) return;
  Vector left, right, spare, ball;
  ComputeRelativePosition(left, right, spare, ball);

  Footstep& L = GetLast();
  L.duration = 0.6f;
  // Copied because Add() may move the queue's storage, which would leave L dangling.
  const Footstep last = L;
  // The approach goes to the other foot. With last.position.x = 1.0, ball.x = 0.4 and left.x =
  // 0.05 it lands at 1.0 + 0.35 - 0.15 = 1.2.
  if (last.foot == 0)
    Add(Footstep(Vector3f(last.position.x + (ball.x - left.x) - 0.15f, last.position.y + 0.15f, 0), 0, 0.5f, 1, -1));
  else if (last.foot == 1)
    Add(Footstep(Vector3f(last.position.x + (ball.x - right.x) - 0.15f, last.position.y - 0.15f, 0), 0, 0.5f, 0, -1));
  addPlainSteps(2, period);
  GetFootstep(GetNumberOfSteps() - 3).duration = 2.0f;
  planned = true;
}

void DribblePlanner::ContinuePrevWalk() {
  finished = false;
  takeOverLead();
  // Without this reset, Update() would return at once after an earlier plan.
  planned = false;
  Update();
}

Vector3f DribblePlanner::GetSupportPosition(float t, int i) {
  return GetNumberOfSteps() == 5 ? GetDribbleSupportPosition(t, i) : GetNormalSupportPosition(t, i);
}

Vector3f DribblePlanner::GetSwingPosition(float t) {
  return GetNumberOfSteps() == 5 ? GetDribbleSwingPositionv2(t) : GetNormalSwingPosition(t);
}

Vector3f DribblePlanner::GetDribbleSwingPositionv2(float t) {
  const Footstep& current = GetCurrent();
  const Vector3f P = GetPrevious().position, N = GetNext().position, C = current.position;
  const float D = current.duration;
  Vector3f A = C + Vector3f(-0.15f, 0, 0.4f);
  Vector3f B = C + Vector3f(0.8f, 0, 0.15f);
  // The swing foot passes on its own side of the support foot.
  const float side = current.foot == 1 ? -0.075f : 0.075f;
  A.y += side;
  B.y += side;
  // For D = 2 s the foot heads for A until 0.6 s, is placed at B until 1.4 s, then heads for N.
  if (t >= 0 && t <= 0.3f * D) return MathUtils::lerp(t, 0, D, P, A);
  if (t > 0.7f * D && t <= D) return MathUtils::lerp(t, 0, D, B, N);
  return B;
}

float DribblePlanner::GetSupportOrientation(float t, int) {
  return footYaw(t, GetCurrent().orientation, GetNext().orientation, velocity.z, true);
}

float DribblePlanner::GetSwingOrientation(float t) {
  return footYaw(t, GetCurrent().orientation, GetNext().orientation, velocity.z, false);
}
