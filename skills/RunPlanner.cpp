/*
 * Shifts the support reference late in a step unless this footstep or the previous one has foot 2;
 * with a duration of 0.2 the shift starts after t = 0.15.
 */
#include "skills/RunPlanner.h"

Vector3f RunPlanner::GetSupportPosition(float t, int i) {
  Vector3f p = GetFootstepT(t, i).position;
  const Footstep& current = GetCurrent();
  if (current.foot != 2 && GetPrevious().foot != 2 &&
      static_cast<double>(t) > 0.75 * static_cast<double>(current.duration)) {
    p.z = static_cast<float>(p.z - 0.09);
    p.x = static_cast<float>(p.x - 0.07);
  }
  return p;
}

void RunPlanner::ContinuePrevWalk() {
  finished = false;
  takeOverLead();
  Update();
  velocityChanged = false;
}
