#ifndef SKILLS_PREVIEWWALKCOMMON_H
#define SKILLS_PREVIEWWALKCOMMON_H

#include <vector>

#include "geometry/MatrixMxN.h"
#include "geometry/Resources.h"
#include "geometry/Vector3f.h"
#include "physics/InverseKinematics.h"
#include "skills/JointSpeedLimits.h"

// What the footstep-queue walks (the kick-approach walk and the walk engine)
// share: their matrix file reader, leg inverse kinematics, joint output and
// the measured feet. Angles of foot orientations are radians (pitch about y,
// roll about x, yaw about z); joint angles are degrees.
class PreviewWalkCommon {
 public:
  static constexpr float kSpeedLimit = static_cast<float>(JointSpeedLimits::kCommand);

  // Reads a file with the labelled matrices A (3x3), B (3x1), C (1x3),
  // Gp (1x51) and Kp (1x4), one row per line. A missing file is reported and
  // leaves the matrices alone; so do values the text does not hold, and then
  // the result is false.
  static bool loadMatrices(const char* name, const ResourceMap& files, MatrixMxN& A, MatrixMxN& B, MatrixMxN& C,
                           MatrixMxN& Gp, MatrixMxN& Kp);

  // Six angles of one leg (1 left, 0 right) into `angles`; `position` is the
  // foot relative to the COM. Out-of-reach poses come back as solved.
  static void legInvKin(InverseKinematics& ik, int leg, const Vector3f& position, const Vector3f& orientation,
                        std::vector<float>& angles);
  // Both legs into jointTargets 2..13 (left even, right odd).
  static void computePose(InverseKinematics& ik, std::vector<float>& scratch, float* jointTargets,
                          const Vector3f& leftPosition, const Vector3f& leftOrientation,
                          const Vector3f& rightPosition, const Vector3f& rightOrientation);
  // Preview-control input of one COM axis: the tracking error of `ref`
  // against the state's ZMP (C x) is added to `errorSum`, then
  // Kp0 errorSum - (Kp1..3 x) - `preview`, the Gp-weighted reference ahead.
  static float previewControl(const MatrixMxN& C, const MatrixMxN& Kp, const MatrixMxN& state, float ref,
                              float preview, float& errorSum, MatrixMxN& scratch);
  // next = A state + B control for one axis.
  static void axisStep(const MatrixMxN& A, const MatrixMxN& B, const MatrixMxN& state, MatrixMxN& next, float control,
                       MatrixMxN& scratch);
  // Speed toward a target within one clock step, limited; full speed toward
  // the target when the clock step is no time; never NaN.
  static float jointSpeed(float target, float angle, float clockStep);
  // Speed commands for joints 2..17.
  static void updatePose(const float* jointTargets, float* jointAngles, float* jointSpeeds);
  // Ankles relative to the midpoint of the hips, from the body model, in the
  // walk frame and levelled by the torso inclination.
  static void computeFeetRel2Pelvis(Vector3f& pelvis, Vector3f& left, Vector3f& right, Vector3f& leftOrientation,
                                    Vector3f& rightOrientation);
};

#endif
