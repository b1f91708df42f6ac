#ifndef PHYSICS_PID_H
#define PHYSICS_PID_H

// PID controller with the fixed 0.02 s control step.
class PID {
 public:
  float integral;
  float lastError;
  int started;  // 0 until the first step: no derivative term then

  PID();
  void reset();
  float getOutput(float current, float target, float kp, float ki, float kd);
};

#endif
