/*
 * Collects body, ball and sensor readings into flat float vectors, with matching vectors of
 * limits. The readers fetch the AgentModel and WorldState singletons at call time and keep nothing
 * between calls. The position of a number in the vector is its only label, so an observation and
 * its limits must be appended in the same order and with the same id lists. Mirrored forms
 * exchange the left and right sources and flip the signs that a reflection changes.
 */
#include "skills/TovGymCommons.h"

#include <cmath>
#include <limits>

#include "geometry/Angle.h"
#include "geometry/SimulationCycle.h"
#include "geometry/Singleton.h"
#include "physics/AgentModel.h"
#include "world/WorldState.h"

namespace {

const float kInf = std::numeric_limits<float>::infinity();
const double kDegToRad = kPi / 180.0;

AgentModel& model() { return Singleton<AgentModel>::getInstance(); }
WorldState& gymWorld() { return Singleton<WorldState>::getInstance(); }

// Left-right twins; the toes (joints 22/23, parts 23/24) swap without negation.
const int kJointMirror[24] = {0, 1, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14, 17, 16, 19, 18, 21, 20, 23, 22};
// Looking a part up twice gives the same part back, as in kJointMirror. Parts 0 to 2 map to
// themselves; after that neighbours swap, 3 with 4 up to 23 with 24.
const int kPartMirror[25] = {0,  1,  2,  4,  3,  6,  5,  8,  7,  10, 9,  12, 11,
                             14, 13, 16, 15, 18, 17, 20, 19, 22, 21, 24, 23};

// Hip roll, ankle roll and the three outer arm joints change sign in the mirror.
bool negatedInMirror(int joint) {
  // Twins share the same answer, so it makes no difference whether the id asked for or its mirror
  // is tested.
  return joint == 4 || joint == 5 || joint == 12 || joint == 13 || (joint >= 16 && joint <= 21);
}

int numJoints() { return model().getNumberOfActualJoints(); }

float gymJointAngle(int id) {
  const Joint* j = model().getJoint(id);
  return j ? j->getAngle() : 0.0f;
}
float jointVel(int id) {
  const Joint* j = model().getJoint(id);
  return j ? j->getAngVel() : 0.0f;
}
float jointAcc(int id) {
  const Joint* j = model().getJoint(id);
  return j ? j->getAngAcc() : 0.0f;
}

// Fills the slot of each listed id with its twin's reading, negated where the mirror turns the
// axis round. For id 4 the value comes from joint 5, so 10 there is pushed as -10; for id 6 the
// value of joint 7 is copied as it stands.
void appendMirroredJoints(ObsVector& obs, const std::vector<int>& joints, float (*read)(int)) {
  for (int id : joints) {
    // The range test guards the lookup in the 24-entry table below.
    if (id < 0 || id >= 24 || !model().getJoint(id)) {
      obs.push_back(0.0f);
      continue;
    }
    const int m = kJointMirror[id];
    const float v = read(m);
    obs.push_back(negatedInMirror(m) ? -v : v);
  }
}

// Field position of a body part in the head frame: own position subtracted, then the
// field-to-head rotation.
Vector3f partRelative(int id) {
  const BodyPart* part = model().getBodyPart(id);
  // Leaving before the subtraction keeps a missing part at zero; otherwise it would show up as the
  // rotated negative of the own position.
  if (!part) return Vector3f(0, 0, 0);
  const WorldState& ws = gymWorld();
  return ws.fieldToHead * (part->getPosition() - ws.me->position);
}

void appendJointLimits(LimVector& lims, int id) {
  const Joint* j = model().getJoint(id);
  lims.push_back(j ? std::make_pair(j->getMin(), j->getMax()) : std::make_pair(0.0f, 0.0f));
}

void appendVelLimits(LimVector& lims, int id) {
  const Joint* j = model().getJoint(id);
  const float v = j ? j->getMaxAngVel() : 0.0f;
  lims.push_back(std::make_pair(-v, v));
}

void appendForce(ObsVector& obs, const std::pair<Vector3f, Vector3f>& fc) {
  add_vector(obs, fc.first);
  add_vector(obs, fc.second);
}

// The reflection runs along x here, for the force as well as the contact point, whereas
// parts_pos_L reflects along y.
void appendForceMirrored(ObsVector& obs, const std::pair<Vector3f, Vector3f>& fc) {
  add_vector(obs, Vector3f(-fc.first.x, fc.first.y, fc.first.z));
  add_vector(obs, Vector3f(-fc.second.x, fc.second.y, fc.second.z));
}

}  // namespace

void add_inf_limits(LimVector& lims, int count) {
  for (int i = 0; i < count; ++i) lims.push_back(std::make_pair(-kInf, kInf));
}

// Pushes x, y, z in that order, which is why limits for a vector are added three at a time.
void add_vector(ObsVector& obs, const Vector3f& v) {
  obs.push_back(v.x);
  obs.push_back(v.y);
  obs.push_back(v.z);
}

namespace tovgym {
namespace commons {

// ------------------------------------------------------------------ joints

ObsVector joints_ang() {
  ObsVector v;
  // Calls the appending form on an empty vector, so both forms share order and length.
  joints_ang(v);
  return v;
}

void joints_ang(ObsVector& obs) {
  const int n = numJoints();
  for (int i = 0; i < n; ++i) obs.push_back(gymJointAngle(i));
}

void joints_ang_R(ObsVector& obs, const std::vector<int>& joints) {
  for (int id : joints) obs.push_back(gymJointAngle(id));
}

void joints_ang_L(ObsVector& obs, const std::vector<int>& joints) { appendMirroredJoints(obs, joints, gymJointAngle); }

void joints_ang_lim(LimVector& lims) {
  const int n = numJoints();
  for (int i = 0; i < n; ++i) appendJointLimits(lims, i);
}

void joints_ang_required_lim(LimVector& lims, const std::vector<int>& joints) {
  for (int id : joints) appendJointLimits(lims, id);
}

ObsVector joints_ang_vel() {
  ObsVector v;
  joints_ang_vel(v);
  return v;
}

void joints_ang_vel(ObsVector& obs) {
  const int n = numJoints();
  for (int i = 0; i < n; ++i) obs.push_back(jointVel(i));
}

void joints_ang_vel_R(ObsVector& obs, const std::vector<int>& joints) {
  for (int id : joints) obs.push_back(jointVel(id));
}

void joints_ang_vel_L(ObsVector& obs, const std::vector<int>& joints) { appendMirroredJoints(obs, joints, jointVel); }

void joints_ang_vel_lim(LimVector& lims) {
  const int n = numJoints();
  for (int i = 0; i < n; ++i) appendVelLimits(lims, i);
}

void joints_ang_vel_required_lim(LimVector& lims, const std::vector<int>& joints) {
  for (int id : joints) appendVelLimits(lims, id);
}

ObsVector joints_ang_acc() {
  ObsVector v;
  joints_ang_acc(v);
  return v;
}

void joints_ang_acc(ObsVector& obs) {
  const int n = numJoints();
  for (int i = 0; i < n; ++i) obs.push_back(jointAcc(i));
}

void joints_ang_acc_lim(LimVector& lims) {
  const int n = numJoints();
  for (int i = 0; i < n; ++i) {
    const Joint* j = model().getJoint(i);
    const float v = j ? j->getMaxAngVel() : 0.0f;
    // The largest change in one cycle is a swing from full speed one way to full speed the other,
    // 2v, and dividing by the cycle length makes it an acceleration. With v = 5 and a cycle of
    // 0.02 s that would be 10 / 0.02 = 500.
    const float w = static_cast<float>(static_cast<double>(v + v) / kCycleSeconds);
    lims.push_back(std::make_pair(-w, w));
  }
}

// ------------------------------------------------------------------ body parts

ObsVector parts_pos() {
  ObsVector v;
  parts_pos(v);
  return v;
}

void parts_pos(ObsVector& obs) {
  const int n = model().getNumberOfBodyParts();
  for (int i = 0; i < n; ++i) add_vector(obs, partRelative(i));
}

void parts_pos_R(ObsVector& obs, const std::vector<int>& parts) {
  for (int id : parts) add_vector(obs, partRelative(id));
}

void parts_pos_L(ObsVector& obs, const std::vector<int>& parts) {
  for (int id : parts) {
    if (id < 0 || id >= 25 || !model().getBodyPart(id)) {
      add_vector(obs, Vector3f(0, 0, 0));
      continue;
    }
    // The twin is read and its sideways coordinate negated: for id 3, a part 4 at (1, 2, 3) is
    // pushed as (1, -2, 3).
    const Vector3f r = partRelative(kPartMirror[id]);
    add_vector(obs, Vector3f(r.x, -r.y, r.z));
  }
}

void parts_pos_lim(LimVector& lims) { add_inf_limits(lims, 3 * model().getNumberOfBodyParts()); }

void parts_pos_required_lim(LimVector& lims, const std::vector<int>& parts) {
  add_inf_limits(lims, 3 * static_cast<int>(parts.size()));
}

// ------------------------------------------------------------------ own pose

Vector3f head_pos() { return gymWorld().me->position; }
void head_pos(ObsVector& obs) { add_vector(obs, head_pos()); }
Vector3f head_vel() { return gymWorld().me->velocity; }
void head_vel(ObsVector& obs) { add_vector(obs, head_vel()); }
Vector3f head_acc() { return gymWorld().me->acceleration; }
void head_acc(ObsVector& obs) { add_vector(obs, head_acc()); }
Vector3f head_pos_noiseless() { return gymWorld().myTruePosition; }
Vector3f head_vel_noiseless() { return gymWorld().myTrueVelocity; }
Vector3f head_acc_noiseless() { return gymWorld().myTrueAcceleration; }
float head_ang_noiseless() { return gymWorld().myTrueOrientation; }
float head_ang_vel_noiseless() { return gymWorld().myTrueAngularVelocity; }
float head_ang_acc_noiseless() { return gymWorld().myTrueAngularAcceleration; }
void head_pos_lim(LimVector& lims) { add_inf_limits(lims, 3); }
void head_vel_lim(LimVector& lims) { add_inf_limits(lims, 3); }
void head_acc_lim(LimVector& lims) { add_inf_limits(lims, 3); }
float torso_ang() { return gymWorld().me->orientation; }
void torso_ang(ObsVector& obs) { obs.push_back(torso_ang()); }
float torso_ang_vel() { return gymWorld().me->angularVelocity; }
void torso_ang_vel(ObsVector& obs) { obs.push_back(torso_ang_vel()); }
float torso_ang_acc() { return gymWorld().me->angularAcceleration; }
void torso_ang_acc(ObsVector& obs) { obs.push_back(torso_ang_acc()); }
// The one bounded quantity among the pose limits: a heading in degrees.
void torso_ang_lim(LimVector& lims) { lims.push_back(std::make_pair(-180.0f, 180.0f)); }
void torso_ang_vel_lim(LimVector& lims) { add_inf_limits(lims, 1); }
void torso_ang_acc_lim(LimVector& lims) { add_inf_limits(lims, 1); }

// ------------------------------------------------------------------ inertial sensors

Vector3f gyro() { return model().getGyroRate(); }
void gyro(ObsVector& obs) { add_vector(obs, gyro()); }
// Rotation rates reflect the opposite way to a plain vector: mirrored along x, the rate about x
// stays while those about y and z change sign. A rate of (1, 2, 3) becomes (1, -2, -3).
void gyro_L(ObsVector& obs) {
  const Vector3f g = gyro();
  add_vector(obs, Vector3f(g.x, -g.y, -g.z));
}
Vector3f accelerometer() { return model().getAccRate(); }
void accelerometer(ObsVector& obs) { add_vector(obs, accelerometer()); }
// An acceleration reflects like a position, so just the component along the mirrored axis x is
// negated; this is the same mirror as in gyro_L.
void accelerometer_L(ObsVector& obs) {
  const Vector3f a = accelerometer();
  add_vector(obs, Vector3f(-a.x, a.y, a.z));
}
// Packs three angles as roll, pitch, yaw; the result is a triple of numbers, not a direction to
// rotate.
Vector3f imu() {
  const WorldState& ws = gymWorld();
  return Vector3f(ws.imuRoll, ws.imuPitch, ws.imuYaw);
}
void imu(ObsVector& obs) { add_vector(obs, imu()); }
void gyro_lim(LimVector& lims) { add_inf_limits(lims, 3); }
void accelerometer_lim(LimVector& lims) { add_inf_limits(lims, 3); }
void imu_lim(LimVector& lims) { add_inf_limits(lims, 3); }

// ------------------------------------------------------------------ feet and toes

std::pair<Vector3f, Vector3f> foot_force_resist(Types::Side side) {
  return std::make_pair(model().getFootForce(side), model().getFootContact(side));
}

std::pair<Vector3f, Vector3f> toe_force_resist(Types::Side side) {
  return std::make_pair(model().getToeForce(side), model().getToeContact(side));
}

ObsVector feet_force_resist() {
  ObsVector v;
  feet_force_resist(v);
  return v;
}

// The layout is left force, left contact, right force, right contact, three numbers each.
void feet_force_resist(ObsVector& obs) {
  appendForce(obs, foot_force_resist(Types::LEFT));
  appendForce(obs, foot_force_resist(Types::RIGHT));
}

// The right foot goes into the left foot's place and the other way round, so the layout stays that
// of feet_force_resist while the sides trade roles.
void feet_force_resist_L(ObsVector& obs) {
  appendForceMirrored(obs, foot_force_resist(Types::RIGHT));
  appendForceMirrored(obs, foot_force_resist(Types::LEFT));
}

ObsVector toes_force_resist() {
  ObsVector v;
  toes_force_resist(v);
  return v;
}

void toes_force_resist(ObsVector& obs) {
  appendForce(obs, toe_force_resist(Types::LEFT));
  appendForce(obs, toe_force_resist(Types::RIGHT));
}

// Two feet, each with a force and a contact point of three numbers: 2 * 2 * 3 = 12.
void feet_force_resist_lim(LimVector& lims) { add_inf_limits(lims, 12); }
void toes_force_resist_lim(LimVector& lims) { add_inf_limits(lims, 12); }

// ------------------------------------------------------------------ ball

Vector3f ball_pos() { return gymWorld().ballSeenPosition; }
void ball_pos(ObsVector& obs) { add_vector(obs, ball_pos()); }
Vector3f ball_vel() { return gymWorld().ballSeenVelocity; }
void ball_vel(ObsVector& obs) { add_vector(obs, ball_vel()); }
Vector3f ball_acc() { return gymWorld().ballSeenAcceleration; }
void ball_acc(ObsVector& obs) { add_vector(obs, ball_acc()); }
Vector3f ball_pos_noiseless() { return gymWorld().ballTruePosition; }
Vector3f ball_vel_noiseless() { return gymWorld().ballTrueVelocity; }
Vector3f ball_acc_noiseless() { return gymWorld().ballTrueAcceleration; }

// Rotates the ball vector by the pitch first and the yaw second, then flips y. With yaw 90 and
// pitch 0, a ball at (1, 0, 0) gives px = 0 and py = 1 and is returned as (0, -1, 0); with yaw 0
// and pitch 90 it ends at (0, 0, 1).
Vector3f ball_rel_pos() {
  const WorldState& ws = gymWorld();
  const Vector3f v = ws.ball->relativePosition;
  const double a = ws.headYawAtVision * kDegToRad;
  const double b = ws.headPitchAtVision * kDegToRad;
  const float ca = static_cast<float>(std::cos(a)), sa = static_cast<float>(std::sin(a));
  const float cb = static_cast<float>(std::cos(b)), sb = static_cast<float>(std::sin(b));
  const float px = v.x * ca * cb - v.y * sa - v.z * ca * sb;
  const float py = v.x * sa * cb + v.y * ca - v.z * sa * sb;
  const float pz = v.x * sb + v.z * cb;
  return Vector3f(px, -py, pz);
}

void ball_rel_pos(ObsVector& obs) { add_vector(obs, ball_rel_pos()); }
void ball_pos_lim(LimVector& lims) { add_inf_limits(lims, 3); }
void ball_vel_lim(LimVector& lims) { add_inf_limits(lims, 3); }
void ball_acc_lim(LimVector& lims) { add_inf_limits(lims, 3); }
void ball_rel_pos_lim(LimVector& lims) { add_inf_limits(lims, 3); }

}  // namespace commons
}  // namespace tovgym
