#ifndef PHYSICS_JOINTCONTROL_H
#define PHYSICS_JOINTCONTROL_H

#include "geometry/Vector3f.h"
#include "physics/PID.h"

// Turns the joint targets set by the motion skills into joint speed commands, one
// PID step per joint and cycle. Covers joints 0..21; the toes of robot type 4 are
// driven back to 0 by commit(). One per process (Singleton<JointControl>).
class JointControl {
 public:
  static const int NUM_JOINTS = 22;

  float fastGain;    // proportional factor of fastExecute per 180 degrees of error
  float fastOffset;  // constant speed term of fastExecute

  JointControl();
  JointControl(const JointControl&) = delete;
  JointControl& operator=(const JointControl&) = delete;

  // A gain of exactly -1 keeps the stored one. Ids outside 0..21 are ignored.
  void setJointTarget(int id, float angle, float kp, float ki, float kd);
  float getJointTarget(int id) const;
  float getLastRate(int id) const;
  // > 0: limit; < 0: factor |v|, unlimited; 0: unlimited (commit) or stop (fastExecute).
  void setMaxSpeed(int id, float v);
  void setKp(int id, float v);
  void setKi(int id, float v);
  void setKd(int id, float v);
  float getKp(int id) const;
  void setFastControlerParameters(float gain, float offset);
  // Restores default gains and speed limits; PID states, targets and last rates stay.
  void resetPID();

  void commit();
  void commitHead();
  void fastExecute();

  // By joint id 0..21.
  float targets[NUM_JOINTS];    // degrees
  float lastRates[NUM_JOINTS];  // speed last sent by commit (limited to +-6) or commitHead
  PID pids[NUM_JOINTS];
  Vector3f gains[NUM_JOINTS];  // (kp, ki, kd)
  float maxSpeeds[NUM_JOINTS];

 private:
  void step(int id, bool head);
};

#endif
