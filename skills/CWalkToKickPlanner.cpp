/*
 * Queues the closing footsteps of a fast kick on request, timed by the period set beforehand.
 */
#include "skills/CWalkToKickPlanner.h"

#include "skills/OmniWalkPrevCtrl.h"

void CWalkToKickPlanner::transitionPrep(Vector3f target, int foot) {
  Add(CFootstep(Vector3f(target.x, target.y, 0), std::make_pair(target.z, target.z), period, foot));
}

void CWalkToKickPlanner::transitionPrepAndHalfStep(Vector3f target, float extra, int foot) {
  // Period 0.2 with extra 0.05 lasts 0.3; the opposite foot then follows with zero duration.
  Add(CFootstep(Vector3f(target.x, target.y, 0), std::make_pair(target.z, target.z), period + (extra + extra), foot));
  if (owner) owner->lastStep = 2;
  if (foot == 1)
    Add(CFootstep(Vector3f(target.x, -0.03f, 0), std::make_pair(0.0f, 0.0f), 0, 0));
  else
    Add(CFootstep(Vector3f(target.x, 0.03f, 0), std::make_pair(0.0f, 0.0f), 0, 1));
}
