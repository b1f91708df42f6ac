/*
 * Keeps a target, gains, a speed limit and PID state per joint and turns them into moveJoint
 * commands. Skills store targets first; commit() then steps the body and commitHead() the head,
 * both through step(). fastExecute() instead computes speeds for the same targets directly from
 * the angle error and leaves PID states and last rates untouched. step() relies on its callers to
 * pass ids 0 to 21.
 */
#include "physics/JointControl.h"

#include <cmath>

#include "agent/Actions.h"
#include "geometry/Singleton.h"
#include "physics/AgentModel.h"

namespace {

bool inTable(int id) { return id >= 0 && id < JointControl::NUM_JOINTS; }

float clampTo(float v, float limit) {
  if (v > limit) return limit;
  if (v < -limit) return -limit;
  return v;
}

}  // namespace

JointControl::JointControl() : fastGain(100), fastOffset(0.5f) {
  for (int i = 0; i < NUM_JOINTS; ++i) {
    targets[i] = 0;
    lastRates[i] = 0;
  }
  resetPID();
}

void JointControl::setJointTarget(int id, float angle, float kp, float ki, float kd) {
  if (!inTable(id)) return;
  targets[id] = angle;
  Vector3f& g = gains[id];
  g = Vector3f(kp != -1 ? kp : g.getX(), ki != -1 ? ki : g.getY(), kd != -1 ? kd : g.getZ());
}

float JointControl::getJointTarget(int id) const { return inTable(id) ? targets[id] : 0.0f; }

float JointControl::getLastRate(int id) const { return inTable(id) ? lastRates[id] : 0.0f; }

void JointControl::setMaxSpeed(int id, float v) {
  if (inTable(id)) maxSpeeds[id] = v;
}

void JointControl::setKp(int id, float v) {
  if (inTable(id)) gains[id].setX(v);
}

void JointControl::setKi(int id, float v) {
  if (inTable(id)) gains[id].setY(v);
}

void JointControl::setKd(int id, float v) {
  if (inTable(id)) gains[id].setZ(v);
}

float JointControl::getKp(int id) const { return inTable(id) ? gains[id].getX() : 1000.0f; }

void JointControl::setFastControlerParameters(float gain, float offset) {
  fastGain = gain;
  fastOffset = offset;
}

void JointControl::resetPID() {
  for (int i = 0; i < NUM_JOINTS; ++i) {
    gains[i] = Vector3f(0.1f, 0, 0);
    maxSpeeds[i] = 100;
  }
  // The head joints get a tighter limit than the 100 set in the loop, so these lines must follow
  // it.
  maxSpeeds[0] = 10;
  maxSpeeds[1] = 10;
}

void JointControl::step(int id, bool head) {
  Joint* joint = Singleton<AgentModel>::getInstance().getJoint(id);
  if (!joint) return;
  // Body joints are controlled from an anticipated angle: at 10 degrees with a last rate of 4 the
  // PID sees 13.4, so for target 20 and kp 0.1 alone it asks for 0.66 instead of 1.
  float input = head ? joint->angle : static_cast<float>(joint->angle + 0.85 * lastRates[id]);
  const Vector3f& g = gains[id];
  float out = pids[id].getOutput(input, targets[id], g.getX(), g.getY(), g.getZ());
  if (!std::isfinite(out)) {
    // One bad angle must not poison the joint for the rest of the game.
    out = 0;
    pids[id].reset();
  }
  const float m = maxSpeeds[id];
  if (m > 0)
    out = clampTo(out, m);
  else if (m < 0)
    out = std::fabs(m) * out;
  // Scaling by a negative limit can overflow, so the result is checked again before it is sent and
  // stored.
  if (!std::isfinite(out)) out = 0;
  Singleton<Actions>::getInstance().moveJoint(id, out);
  lastRates[id] = head ? out : clampTo(out, 6);
}

void JointControl::commit() {
  for (int i = 2; i < NUM_JOINTS; ++i) step(i, false);
  AgentModel& model = Singleton<AgentModel>::getInstance();
  // Toe ids 22 and 23 have no slot in the arrays, so they get a plain proportional pull: a toe at
  // 10 degrees is sent -5.
  if (model.robotType == 4) {
    for (int j = 22; j <= 23; ++j) {
      Joint* toe = model.getJoint(j);
      if (!toe) continue;
      float out = clampTo(-0.5f * toe->angle, 6);
      Singleton<Actions>::getInstance().moveJoint(j, std::isfinite(out) ? out : 0.0f);
    }
  }
}

void JointControl::commitHead() {
  step(0, true);
  step(1, true);
}

void JointControl::fastExecute() {
  AgentModel& model = Singleton<AgentModel>::getInstance();
  for (int i = 0; i < NUM_JOINTS; ++i) {
    Joint* joint = model.getJoint(i);
    if (!joint) continue;
    float diff = joint->angle - targets[i];
    float s = diff > 0 ? 1.0f : -1.0f;
    // With the default parameters, a joint 18 degrees above its target gets -(18 / 180 * 100) -
    // 0.5 = -10.5.
    float out = -(diff / 180 * fastGain) - s * fastOffset;
    out = clampTo(out, std::fabs(maxSpeeds[i]));
    Singleton<Actions>::getInstance().moveJoint(i, std::isfinite(out) ? out : 0.0f);
  }
}
