#ifndef SKILLS_CFREEWALKPLANNER_H
#define SKILLS_CFREEWALKPLANNER_H

#include "skills/CFootstepPlanner.h"

// The kick-approach walk's default planner: straight ahead, 0.1 m per
// footstep of 0.4 s, the feet at least 0.11 m apart sideways; never finished.
class CFreeWalkPlanner : public CFootstepPlanner {
 public:
  explicit CFreeWalkPlanner(OmniWalkPrevCtrl* walk) : CFootstepPlanner(walk) {}
  ~CFreeWalkPlanner() override = default;

  void Update() override;
  Vector3f GetZMP(float t, int i) override { return GetFootstepT(t, i).position; }
  bool Finished() override { return false; }
  Vector3f GetLastSwing(float t) override { return trailingLift(t, 0.07); }
  Vector3f GetSwingPosition(float t) override { return swingCurve(t, 0.07f); }
  float GetPeriod() override { return 0.4f; }
};

#endif
