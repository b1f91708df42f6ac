/*
 * Carries a preview-controlled walk from its gain matrices to joint speeds. For each axis
 * previewControl computes a control value from the present state, and axisStep then advances the
 * state with it. Foot poses go through computePose into joint targets, which updatePose compares
 * with the measured angles and sends as speeds, so the targets must be filled first. The error
 * sums, states, targets and scratch buffers belong to the caller.
 */
#include "skills/PreviewWalkCommon.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "agent/Actions.h"
#include "geometry/Angle.h"
#include "geometry/HomogMatrix.h"
#include "geometry/RotationMatrix.h"
#include "geometry/Singleton.h"
#include "physics/AgentModel.h"
#include "skills/MatrixTextReader.h"
#include "skills/JointSpeedLimits.h"
#include "world/WorldState.h"

namespace {


bool fits(const MatrixMxN& m, int rows, int cols) { return m.rows >= rows && m.cols >= cols; }

void readRow(MatrixTextReader& r, MatrixMxN& m, int row, int count) {
  float values[64];
  // Starts from the matrix's present values, so an entry the reader does not write keeps its old
  // value. The buffer limits count to 64; the longest row read here is 51.
  for (int j = 0; j < count; ++j) values[j] = m.Get(row, j);
  r.readRow(values, count);
  for (int j = 0; j < count; ++j) m.Get(row, j) = values[j];
}

Vector3f previewJointPosition(const AgentModel& model, int id) {
  const Joint* j = model.getJoint(id);
  if (!j) return Vector3f(0, 0, 0);
  Vector3f p = j->getPosition();
  // A short look ahead along the joint's motion.
  p.x += 0.08f * j->velocity.x;
  // Height is not extrapolated; a y velocity of 0.5 moves the point by 0.035.
  p.y += 0.07f * j->velocity.y;
  return p;
}

}  // namespace

// A missing file or a matrix that is too small returns false before anything is written. If the
// text itself proves incomplete, the matrices may already be partly overwritten, so the caller
// must not use them after a false result.
bool PreviewWalkCommon::loadMatrices(const char* name, const ResourceMap& files, MatrixMxN& A, MatrixMxN& B,
                                     MatrixMxN& C, MatrixMxN& Gp, MatrixMxN& Kp) {
  const std::string key = name ? name : "";
  auto it = files.find(key);
  if (it == files.end()) {
    std::fprintf(stderr, "Can not load file <%s> for reading!\n", key.c_str());
    return false;
  }
  if (!fits(A, 3, 3) || !fits(B, 3, 1) || !fits(C, 1, 3) || !fits(Gp, 1, 51) || !fits(Kp, 1, 4)) return false;
  MatrixTextReader r(it->second.content());

  // Moves on at least one line, then past further lines starting with A, and stops on the first
  // row of numbers.
  do {
    r.nextLine();
  } while (r.startsWith('A'));
  for (int i = 0; i < 3; ++i) {
    readRow(r, A, i, 3);
    r.nextLine();
    // A section that ends early leaves its remaining rows as they were.
    if (r.startsWith('B')) break;
  }
  // The line that ended A's rows is not looked at again.
  do {
    r.nextLine();
  } while (r.startsWith('B'));
  for (int i = 0; i < 3; ++i) {
    readRow(r, B, i, 1);
    r.nextLine();
    if (r.startsWith('C')) break;
  }
  do {
    r.nextLine();
  } while (r.startsWith('C'));
  readRow(r, C, 0, 3);
  r.nextLine();  // "Gp"
  r.nextLine();
  readRow(r, Gp, 0, 51);
  r.nextLine();  // "Kp"
  r.nextLine();
  readRow(r, Kp, 0, 4);
  return r.complete();
}

// Orientation is (pitch, roll, yaw) in radians, the form computeFeetRel2Pelvis produces; in the
// product yaw acts first, then roll, then pitch.
void PreviewWalkCommon::legInvKin(InverseKinematics& ik, int leg, const Vector3f& position,
                                  const Vector3f& orientation, std::vector<float>& angles) {
  const RotationMatrix r =
      GetRotationMatrixY(orientation.x) * GetRotationMatrixX(orientation.y) * GetRotationMatrixZ(orientation.z);
  ik.calcLegJoints(HomogMatrix(r, position), angles, leg != 0);
  // Guarantees that the indices below exist, whatever length the solver left.
  angles.resize(6);
  angles[2] = -angles[2];
  angles[3] = -angles[3];
  angles[4] = -angles[4];
  // Entries 2 to 4 change sign on both legs, 1 and 5 on the left leg only.
  if (leg == 1) {
    angles[1] = -angles[1];
    angles[5] = -angles[5];
  }
}

void PreviewWalkCommon::computePose(InverseKinematics& ik, std::vector<float>& scratch, float* jointTargets,
                                    const Vector3f& leftPosition, const Vector3f& leftOrientation,
                                    const Vector3f& rightPosition, const Vector3f& rightOrientation) {
  legInvKin(ik, 1, leftPosition, leftOrientation, scratch);
  // Left joints take the even places 2 to 12, right joints the odd places 3 to 13. The copy must
  // come before the second solve, which reuses scratch. Targets 14 to 17 are not set here, yet
  // updatePose sends them.
  for (int i = 0; i < 6; ++i) jointTargets[2 + 2 * i] = scratch[i];
  legInvKin(ik, 0, rightPosition, rightOrientation, scratch);
  for (int i = 0; i < 6; ++i) jointTargets[3 + 2 * i] = scratch[i];
}

float PreviewWalkCommon::jointSpeed(float target, float angle, float clockStep) {
  const float difference = target - angle;
  float speed;
  if (clockStep > 0 && std::isfinite(clockStep))
    speed = (1 / (200 * clockStep)) * difference;
  else  // no usable clock step
    speed = difference > 0 ? kSpeedLimit : (difference < 0 ? -kSpeedLimit : 0.0f);
  if (static_cast<double>(speed) > JointSpeedLimits::kCommand) speed = kSpeedLimit;
  if (static_cast<double>(speed) < -JointSpeedLimits::kCommand) speed = -kSpeedLimit;
  // An infinite speed was already cut to the limit above; NaN fails both comparisons and becomes 0
  // here.
  return std::isfinite(speed) ? speed : 0.0f;
}

// All three arrays are indexed by joint number and need at least 18 entries. A joint the model
// lacks counts as angle 0 and still gets a command.
void PreviewWalkCommon::updatePose(const float* jointTargets, float* jointAngles, float* jointSpeeds) {
  static const int kOrder[16] = {2, 4, 6, 8, 10, 12, 3, 5, 7, 9, 11, 13, 14, 16, 15, 17};
  const AgentModel& model = Singleton<AgentModel>::getInstance();
  const float clockStep = Singleton<WorldState>::getInstance().deltaTime;
  Actions& actions = Singleton<Actions>::getInstance();
  for (int joint : kOrder) {
    const Joint* j = model.getJoint(joint);
    const float angle = j ? j->getAngle() : 0.0f;
    const float speed = jointSpeed(jointTargets[joint], angle, clockStep);
    jointAngles[joint] = angle;
    jointSpeeds[joint] = speed;
    actions.moveJoint(joint, speed);
  }
}

void PreviewWalkCommon::computeFeetRel2Pelvis(Vector3f& pelvis, Vector3f& left, Vector3f& right,
                                              Vector3f& leftOrientation, Vector3f& rightOrientation) {
  const AgentModel& model = Singleton<AgentModel>::getInstance();
  const WorldState& ws = Singleton<WorldState>::getInstance();
  const Vector3f hipL = previewJointPosition(model, 2), hipR = previewJointPosition(model, 3);
  // The ankle pitch joints: the point the leg solver places (the roll axis lies 5 mm lower).
  const Vector3f ankleL = previewJointPosition(model, 10), ankleR = previewJointPosition(model, 11);
  pelvis = Vector3f::determineMidpoint(hipL, hipR);
  left = ankleL - pelvis;
  right = ankleR - pelvis;
  // The field frame's y runs against the walk frame's.
  pelvis.y = -pelvis.y;
  // The flip has to come before the heading rotation: mirroring y reverses the sense of a turn, so
  // swapping the two would rotate the feet the wrong way.
  left.y = -left.y;
  right.y = -right.y;

  const Player* me = ws.getMe();
  // Without an own player the heading and both inclinations are 0, so the feet are only mirrored.
  const float heading = me ? me->orientation : 0.0f;
  Vector l2 = Vector(left.x, left.y).rotate(heading);
  Vector r2 = Vector(right.x, right.y).rotate(heading);
  left.x = l2.x;
  left.y = l2.y;
  right.x = r2.x;
  right.y = r2.y;

  const float front = me ? me->inclinationFront : 0.0f;
  const float side = me ? me->inclinationSide : 0.0f;
  const float pitch = -front * kPiFloat / 180;
  const float roll = -side * kPiFloat / 180;
  const RotationMatrix ry = GetRotationMatrixY(pitch), rx = GetRotationMatrixX(roll);
  // Roll is applied first, then pitch, the same order as in legInvKin. The pelvis is neither
  // rotated nor tilted; it stays a field position with y mirrored.
  left = ry * (rx * left);
  right = ry * (rx * right);
  leftOrientation = Vector3f(pitch, roll, 0);
  rightOrientation = Vector3f(pitch, roll, 0);
}

float PreviewWalkCommon::previewControl(const MatrixMxN& C, const MatrixMxN& Kp, const MatrixMxN& state, float ref,
                                        float preview, float& errorSum, MatrixMxN& scratch) {
  MatrixMxN::multiplyInto(scratch, C, state);
  const float zmp = scratch.Get(0, 0);
  // The present error is added before the sum is used, so call this once per sample and keep a
  // separate errorSum for each axis. A sum of 0.10 with ref 0.05 and zmp 0.02 becomes 0.13.
  errorSum += ref - zmp;
  const float feedback =
      (Kp.Get(0, 1) * state.Get(0, 0) + Kp.Get(0, 2) * state.Get(1, 0)) + Kp.Get(0, 3) * state.Get(2, 0);
  // preview is the already summed preview term; it is subtracted like the state feedback.
  return Kp.Get(0, 0) * errorSum - feedback - preview;
}

void PreviewWalkCommon::axisStep(const MatrixMxN& A, const MatrixMxN& B, const MatrixMxN& state, MatrixMxN& next,
                                 float control, MatrixMxN& scratch) {
  // The product is complete in scratch before next is written, so next may be the same matrix as
  // state, but scratch must be a different one.
  MatrixMxN::multiplyInto(scratch, A, state);
  for (int i = 0; i < 3; ++i) next.Get(i, 0) = scratch.Get(i, 0) + B.Get(i, 0) * control;
}
