#ifndef SKILLS_FRONTKICKPLANNER_H
#define SKILLS_FRONTKICKPLANNER_H

#include "skills/FootstepPlanner.h"

// Turns the end of the walk it took over into a front kick, once: the last
// footstep slowed, an approach footstep 0.182 m behind the ball held for two
// more footsteps, the kicking foot turned to 26 degrees and frozen on its
// footstep. Finished at four footsteps. Reports a period of 0.4 s.
class FrontKickPlanner : public FootstepPlanner {
 public:
  FrontKickPlanner(WalkEngine* engine, float period, Vector3f velocity);
  ~FrontKickPlanner() override = default;

  // Plans nothing: the kick follows a walk, it does not start one.
  bool Init(int) override { return true; }
  bool Finished() override { return GetNumberOfSteps() == 4; }
  void Update() override;
  void ChangeVelocity(float, float, float, float) override {}
  void ChangeParams(std::vector<float>&) override {}
  void ContinuePrevWalk() override;
  int GetID() override { return 3; }
  Vector3f GetVelocity(Vector, Vector) override { return Vector3f(0, 0, 0); }
  Vector3f GetSupportPosition(float t, int i) override { return GetFootstepT(t, i).position; }
  Vector3f GetSwingPosition(float t) override;
  float GetSupportOrientation(float t, int i) override;
  float GetSwingOrientation(float t) override;
  float GetPeriod() override { return 0.4f; }

  Vector3f GetNormalSwingPosition(float t) { return swingCurve(t, 0.07f); }

  Vector3f velocity;
  float period;
  bool planned;
};

#endif
