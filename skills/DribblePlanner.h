#ifndef SKILLS_DRIBBLEPLANNER_H
#define SKILLS_DRIBBLEPLANNER_H

#include "skills/FootstepPlanner.h"

// Walks on from the footsteps it took over into the ball, once: the last
// footstep slowed, an approach footstep 0.15 m behind the ball, two plain
// steps. While five footsteps remain the swing foot kicks through and the
// support foot dips; finished at four.
class DribblePlanner : public FootstepPlanner {
 public:
  DribblePlanner(WalkEngine* engine, float period, Vector3f velocity);
  ~DribblePlanner() override = default;

  bool Init(int foot) override;
  bool Finished() override { return GetNumberOfSteps() == 4; }
  void Update() override;
  void ChangeVelocity(float, float, float, float) override {}
  void ChangeParams(std::vector<float>&) override {}
  void ContinuePrevWalk() override;
  int GetID() override { return 1; }
  Vector3f GetVelocity(Vector, Vector) override { return Vector3f(0, 0, 0); }
  Vector3f GetSupportPosition(float t, int i) override;
  Vector3f GetSwingPosition(float t) override;
  float GetSupportOrientation(float t, int i) override;
  float GetSwingOrientation(float t) override;
  float GetPeriod() override { return period; }

  Vector3f GetNormalSupportPosition(float t, int i) { return GetFootstepT(t, i).position; }
  Vector3f GetNormalSwingPosition(float t) { return swingCurve(t, 0.1f); }
  // The kicking swing: back and up, far forward, down onto the next footstep.
  Vector3f GetDribbleSwingPositionv2(float t);

  Vector3f velocity;
  float period;
  bool planned;
};

#endif
