/*
 * Moves the feet along straight lines by turning foot poses into joint angles and joint angles
 * into speed commands. init measures where the feet are now and stores the targets, so it has to
 * run before execute. While the move lasts, execute interpolates position and orientation,
 * ComputePose solves both legs into targetAngle, and UpdatePose drives the joints towards that
 * array. The array outlives the move, so the joints are held at its last angles once the time is
 * up.
 */
#include "skills/IKPose.h"

#include "agent/Actions.h"
#include "geometry/Angle.h"
#include "geometry/HomogMatrix.h"
#include "geometry/RotationMatrix.h"
#include "geometry/SimulationCycle.h"
#include "geometry/Singleton.h"
#include "geometry/Vector.h"
#include "physics/AgentModel.h"
#include "physics/Joint.h"
#include "world/Player.h"
#include "world/WorldState.h"

namespace {

// The order of the commands in the cycle message.
const int kDriven[16] = {2, 4, 6, 8, 10, 12, 3, 5, 7, 9, 11, 13, 14, 16, 15, 17};

Vector3f jointPosition(int id) {
  const Joint* j = Singleton<AgentModel>::getInstance().getJoint(id);
  return j ? j->getPosition() : Vector3f();
}

float jointAngle(int id) {
  const Joint* j = Singleton<AgentModel>::getInstance().getJoint(id);
  return j ? j->getAngle() : 0.0f;
}

}  // namespace

IKPose::IKPose() : Behavior("IKPose") {
  leftAngles.reserve(6);
  rightAngles.reserve(6);
}

void IKPose::init(Vector3f leftPos, Vector3f rightPos, float moveDuration, Vector3f leftOri, Vector3f rightOri) {
  // Set here once: ComputePose writes entries 2 to 13 only, so these four hold for the whole move.
  targetAngle[14] = -90;
  targetAngle[15] = -90;
  targetAngle[16] = 15;
  targetAngle[17] = -15;

  const Vector3f mid = Vector3f::determineMidpoint(jointPosition(3), jointPosition(2));
  // The ankle pitch joints: the point the leg solver places (the roll axis lies 5 mm lower).
  Vector3f start[2] = {jointPosition(10) - mid, jointPosition(11) - mid};

  const Player* me = Singleton<WorldState>::getInstance().getMe();
  const float a = -me->inclinationFront * kPiFloat / 180.0f;
  const float b = -me->inclinationSide * kPiFloat / 180.0f;
  const RotationMatrix ry = GetRotationMatrixY(a);
  const RotationMatrix rx = GetRotationMatrixX(b);
  for (Vector3f& p : start) {
    // The order matters: y is mirrored, then x and y are turned by the heading, then the tilt is
    // applied about x and last about y.
    p.y = -p.y;
    Vector flat(p.x, p.y);
    flat.rotate(me->orientation);
    p.x = flat.x;
    p.y = flat.y;
    p = ry * (rx * p);
  }
  startLeftPos = start[0];
  startRightPos = start[1];
  startLeftOri = startRightOri = Vector3f(a, b, 0);

  elapsed = 0;
  duration = moveDuration;
  targetLeftPos = leftPos;
  targetRightPos = rightPos;
  targetLeftOri = leftOri;
  targetRightOri = rightOri;
}

void IKPose::execute() {
  // No new pose is solved after the end. The test also keeps a zero duration away from the
  // division in LinearInterpolation.
  if (elapsed >= duration) {
    UpdatePose();
    return;
  }
  const Vector3f lp = LinearInterpolation(startLeftPos, targetLeftPos, elapsed, duration);
  const Vector3f lo = LinearInterpolation(startLeftOri, targetLeftOri, elapsed, duration);
  const Vector3f rp = LinearInterpolation(startRightPos, targetRightPos, elapsed, duration);
  const Vector3f ro = LinearInterpolation(startRightOri, targetRightOri, elapsed, duration);
  ComputePose(lp, lo, rp, ro);
  UpdatePose();
  // Advanced after the pose is sent, so the first cycle commands the start pose.
  elapsed = static_cast<float>(static_cast<double>(elapsed) + kCycleSeconds);
}

void IKPose::legInvKin(int leg, const Vector3f& pos, const Vector3f& ori, std::vector<float>& angles) {
  const RotationMatrix r = GetRotationMatrixY(ori.x) * GetRotationMatrixX(ori.y) * GetRotationMatrixZ(ori.z);
  ik.calcLegJoints(HomogMatrix(r, pos), angles, leg != 0);
  // The sign changes below index up to 5, so a shorter result is padded with zeros.
  if (angles.size() < 6) angles.resize(6, 0.0f);
  if (leg != 0) {
    angles[1] = -angles[1];
    angles[5] = -angles[5];
  }
  angles[2] = -angles[2];
  angles[3] = -angles[3];
  angles[4] = -angles[4];
}

std::vector<float> IKPose::LegInvKin(int leg, Vector3f pos, Vector3f ori) {
  std::vector<float> angles;
  legInvKin(leg, pos, ori, angles);
  return angles;
}

void IKPose::ComputePose(Vector3f leftPos, Vector3f leftOri, Vector3f rightPos, Vector3f rightOri) {
  legInvKin(1, leftPos, leftOri, leftAngles);
  legInvKin(0, rightPos, rightOri, rightAngles);
  // Left joints have even ids and right joints odd ones: i = 3 fills entries 8 and 9.
  for (int i = 0; i < 6; ++i) {
    targetAngle[2 + 2 * i] = leftAngles[i];
    targetAngle[3 + 2 * i] = rightAngles[i];
  }
}

float IKPose::speedFor(int /*joint*/, float angle, float target) const {
  float dt = Singleton<WorldState>::getInstance().deltaTime;
  // Two messages with the same server time: take the nominal cycle.
  if (!(dt > 0)) dt = kCycleSecondsFloat;
  // An error of 10 with dt = 0.02 gives 10 / 4 = 2.5, before the limit is applied on both sides.
  float speed = (target - angle) / (200.0f * dt);
  if (speed > kMaxSpeed) speed = kMaxSpeed;
  if (speed < -kMaxSpeed) speed = -kMaxSpeed;
  return speed;
}

// Computes and records the speed as UpdatePose does but sends no command; ids outside 0 to 21 are
// not recorded.
float IKPose::PredictEffector(int joint, float angle, float target) {
  const float speed = speedFor(joint, angle, target);
  if (joint >= 0 && joint < 22) {
    lastAngle[joint] = angle;
    lastSpeed[joint] = speed;
  }
  return speed;
}

void IKPose::UpdatePose() {
  Actions& actions = Singleton<Actions>::getInstance();
  for (int j : kDriven) {
    const float angle = jointAngle(j);
    const float speed = speedFor(j, angle, targetAngle[j]);
    lastAngle[j] = angle;
    lastSpeed[j] = speed;
    actions.moveJoint(j, speed);
  }
}

Vector3f IKPose::LinearInterpolation(Vector3f a, Vector3f b, float t, float T) {
  return Vector3f(LinearInterpolation(a.x, b.x, t, T), LinearInterpolation(a.y, b.y, t, T),
                  LinearInterpolation(a.z, b.z, t, T));
}

float IKPose::LinearInterpolation(float a, float b, float t, float T) { return a + (b - a) / T * t; }
