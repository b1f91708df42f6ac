#ifndef SKILLS_FREEWALKPLANNER_H
#define SKILLS_FREEWALKPLANNER_H

#include "skills/FootstepPlanner.h"

// The walk engine's default planner: endless alternating footsteps from a
// commanded velocity (x forward, y left in m/s, z turn in degrees), more than
// 2.1 s of them queued from the current one; a new command waits for a
// footstep boundary where the feet allow it, and speed-ups are rate limited.
class FreeWalkPlanner : public FootstepPlanner {
 public:
  enum TypeParam { GAIN_X = 0, GAIN_Y = 1, ANGLE_LIMIT = 2, MIN_FOOT_SPREAD = 3 };

  FreeWalkPlanner(WalkEngine* engine, float period, Vector3f velocity);
  ~FreeWalkPlanner() override = default;

  bool Init(int foot) override;
  bool Finished() override { return false; }
  void Update() override;
  // Refused as a whole when any value is not finite; a period shorter than
  // one cycle keeps the previous one.
  void ChangeVelocity(float period, float vx, float vy, float vturn) override;
  // (vx, vy, turn in radians, period), no gains; fewer than four values or a
  // value that is not finite are refused as a whole.
  void ChangeParams(std::vector<float>& params) override;
  void ContinuePrevWalk() override;
  int GetID() override { return 0; }
  Vector3f GetVelocity(Vector, Vector) override { return Vector3f(0, 0, 0); }
  Vector3f GetSupportPosition(float t, int i) override { return GetFootstepT(t, i).position; }
  Vector3f GetSwingPosition(float t) override { return swingCurve(t, 0.08f); }
  float GetSupportOrientation(float t, int i) override;
  float GetSwingOrientation(float t) override;
  float GetPeriod() override { return period; }

  // The row of typeParams for the engine's robot type.
  const float* params() const;

  Vector3f velocity;
  float period;
  Vector3f targetVelocity;
  bool velocityChanged;
  // By robot type 0..4: gainX, gainY, angleLimit (rad), minFootSpread (m).
  float typeParams[5][4];

 protected:
  // Applies the pending command when the feet allow it.
  void transition();
  // Largest increase of the applied forward speed per command.
  virtual float forwardRateLimit() const;
  // Appends footsteps until more than 2.1 s are queued from the current one.
  void refill();
  void setPeriod(float p);
};

#endif
