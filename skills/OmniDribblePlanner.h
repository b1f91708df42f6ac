#ifndef SKILLS_OMNIDRIBBLEPLANNER_H
#define SKILLS_OMNIDRIBBLEPLANNER_H

#include "skills/FootstepPlanner.h"

// The dribble made directional: a target point fixes the direction to push
// the ball in, snapped to 0, 30, 45, 60 or 90 degrees either side, each with
// its own swing check points, approach offsets and kicking yaw; the sign of
// the direction picks the kicking foot, after an extra step in place when
// needed. Appends its sequence once; finished at four footsteps.
class OmniDribblePlanner : public FootstepPlanner {
 public:
  OmniDribblePlanner(WalkEngine* engine, float period, Vector3f velocity);
  ~OmniDribblePlanner() override = default;

  bool Init(int foot) override;
  bool Finished() override { return GetNumberOfSteps() == 4; }
  void Update() override;
  void ChangeVelocity(float, float, float, float) override {}
  // (target x, target y) on the field; fewer values or values that are not
  // finite change nothing.
  void ChangeParams(std::vector<float>& params) override;
  void ContinuePrevWalk() override;
  int GetID() override { return 2; }
  Vector3f GetVelocity(Vector, Vector) override { return Vector3f(0, 0, 0); }
  Vector3f GetSupportPosition(float t, int i) override;
  Vector3f GetSwingPosition(float t) override;
  float GetSupportOrientation(float t, int i) override;
  float GetSwingOrientation(float t) override;
  float GetPeriod() override { return period; }

  Vector3f GetNormalSwingPosition(float t) { return swingCurve(t, 0.07f); }
  // Snaps targetDirection to its angle class and sets the offsets and yaw.
  void ComputeParameters();
  Vector3f GetDribbleSwingPosition(float t);
  float GetDribbleSwingOrientation(float t);

  Vector3f velocity;
  float period;
  Vector targetDirection;
  bool planned;
  Vector3f liftOffset;
  Vector3f pushOffset;
  float sideOffset;
  float backOffset;
  float kickYaw;
};

#endif
