#ifndef SKILLS_RUNPLANNER_H
#define SKILLS_RUNPLANNER_H

#include "skills/FreeWalkPlanner.h"

// The free walk made to run: a stronger forward speed-up per command, and in
// the last quarter of a single-support footstep the support reference drops
// 0.09 m and moves 0.07 m back. Reports the free walk's id.
class RunPlanner : public FreeWalkPlanner {
 public:
  RunPlanner(WalkEngine* engine, float period, Vector3f velocity) : FreeWalkPlanner(engine, period, velocity) {}
  ~RunPlanner() override = default;

  Vector3f GetSupportPosition(float t, int i) override;
  // A pending command goes through the takeover's refill.
  void ContinuePrevWalk() override;

 protected:
  float forwardRateLimit() const override { return params()[GAIN_X]; }
};

#endif
