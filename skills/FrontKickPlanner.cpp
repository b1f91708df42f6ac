/*
 * Replans the end of a walk as a kick. ContinuePrevWalk takes over the plan and calls Update,
 * which extends it once. The number of footsteps left then selects the foot poses: at six the
 * swing foot turns, at five it is held.
 */
#include "skills/FrontKickPlanner.h"

namespace {

const float kKickYaw = 26;

}  // namespace

FrontKickPlanner::FrontKickPlanner(WalkEngine* e, float p, Vector3f v)
    : FootstepPlanner(e), velocity(v), period(p), planned(false) {}

void FrontKickPlanner::Update() {
  // With fewer than three footsteps nothing is added and planned stays false, so a later call
  // tries again.
  if (planned || GetNumberOfSteps() < 3) return;
  Vector left, right, spare, ball;
  ComputeRelativePosition(left, right, spare, ball);

  Footstep& L = GetLast();
  L.duration = 0.4f;
  // Copied, because Add below may move the stored footsteps.
  const Footstep last = L;
  if (last.foot == 0)
    Add(Footstep(Vector3f(last.position.x + (ball.x - left.x) - 0.182f, last.position.y + 0.09f, 0), 0, 0.4f, 1, -1));
  else if (last.foot == 1)
    Add(Footstep(Vector3f(last.position.x + (ball.x - right.x) - 0.182f, last.position.y - 0.09f, 0), 0, 0.4f, 0,
                 -1));
  for (int n = 0; n < 2; ++n) Add(Footstep(GetLast()));
  GetFootstep(GetNumberOfSteps() - 3).duration = 0.2f;
  planned = true;
}

void FrontKickPlanner::ContinuePrevWalk() {
  finished = false;
  takeOverLead();
  planned = false;
  Update();
}

Vector3f FrontKickPlanner::GetSwingPosition(float t) {
  // From five footsteps on the kicking foot stays where it stood.
  return GetNumberOfSteps() >= 6 ? GetNormalSwingPosition(t) : GetPrevious().position;
}

float FrontKickPlanner::GetSupportOrientation(float t, int) {
  const bool kicking = GetNumberOfSteps() == 5;
  const float a = kicking ? kKickYaw : GetCurrent().orientation;
  const float b = kicking ? kKickYaw : GetNext().orientation;
  return footYaw(t, a, b, velocity.z, true);
}

float FrontKickPlanner::GetSwingOrientation(float t) {
  // The turn ends at 26 here so that the yaw held at five footsteps continues from it.
  const float b = GetNumberOfSteps() == 6 ? kKickYaw : GetNext().orientation;
  return footYaw(t, GetCurrent().orientation, b, velocity.z, false);
}
