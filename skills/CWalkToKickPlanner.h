#ifndef SKILLS_CWALKTOKICKPLANNER_H
#define SKILLS_CWALKTOKICKPLANNER_H

#include "skills/CFootstepPlanner.h"

// The fast kicks' planner: it plans nothing; the caller queues the final
// footstep itself after the walk has started.
class CWalkToKickPlanner : public CFootstepPlanner {
 public:
  explicit CWalkToKickPlanner(OmniWalkPrevCtrl* walk) : CFootstepPlanner(walk), period(0), owner(walk) {}
  ~CWalkToKickPlanner() override = default;

  void Update() override {}
  Vector3f GetZMP(float t, int i) override { return GetFootstepT(t, i).position; }
  bool Finished() override { return finished; }
  Vector3f GetLastSwing(float t) override { return trailingLift(t, 0.07); }
  Vector3f GetSwingPosition(float t) override { return swingCurve(t, 0.07f); }
  float GetPeriod() override { return period; }

  // target: walk-frame position with the final yaw (radians) in z.
  void transitionPrep(Vector3f target, int foot);
  // The final footstep lengthened by twice `extra`, after which the walk
  // ends at the step end of its second footstep, and the other foot beside it.
  void transitionPrepAndHalfStep(Vector3f target, float extra, int foot);

  // Duration of the footsteps it queues; the caller sets it before Start.
  float period;
  OmniWalkPrevCtrl* owner;
};

#endif
