#ifndef SKILLS_IKPOSE_H
#define SKILLS_IKPOSE_H

#include <vector>

#include "geometry/Vector3f.h"
#include "physics/InverseKinematics.h"
#include "physics/PID.h"
#include "skills/Behavior.h"
#include "skills/JointSpeedLimits.h"

// Carries both feet within a given time from where they are to target poses
// relative to the hip midpoint (x forward, y left, z up; orientations in
// radians as rotations about y, x, z), interpolating linearly and solving each
// leg by inverse kinematics; the legs and shoulders follow with a proportional
// speed law.
class IKPose : public Behavior {
 public:
  IKPose();

  void init(Vector3f leftPos, Vector3f rightPos, float duration, Vector3f leftOri, Vector3f rightOri);
  // A move starts only through the five-argument form.
  void init() override {}
  void execute() override;
  bool finished() override { return elapsed >= duration; }

  // Leg joint angles in degrees for one foot pose; `leg` 1 left, 0 right.
  std::vector<float> LegInvKin(int leg, Vector3f pos, Vector3f ori);
  void ComputePose(Vector3f leftPos, Vector3f leftOri, Vector3f rightPos, Vector3f rightOri);
  void UpdatePose();
  float PredictEffector(int joint, float angle, float target);
  static Vector3f LinearInterpolation(Vector3f a, Vector3f b, float t, float T);
  static float LinearInterpolation(float a, float b, float t, float T);

  static constexpr float kMaxSpeed = static_cast<float>(JointSpeedLimits::kCommand);

  float targetAngle[22] = {};
  PID pid[22];
  float lastAngle[22] = {};
  float lastSpeed[22] = {};
  InverseKinematics ik;
  float elapsed = 0;
  float duration = 0;
  Vector3f startLeftPos, startRightPos, startLeftOri, startRightOri;
  Vector3f targetLeftPos, targetRightPos, targetLeftOri, targetRightOri;

 private:
  // Same as LegInvKin, into a caller's vector (kept to avoid allocating per cycle).
  void legInvKin(int leg, const Vector3f& pos, const Vector3f& ori, std::vector<float>& angles);
  float speedFor(int joint, float angle, float target) const;
  std::vector<float> leftAngles, rightAngles;
};

#endif
