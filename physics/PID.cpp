/*
 * Computes control steps from a stored error history, so each controlled joint needs its own
 * instance.
 */
#include "physics/PID.h"

#include "geometry/SimulationCycle.h"

PID::PID() : integral(0), lastError(0), started(0) {}

void PID::reset() {
  integral = 0;
  lastError = 0;
  started = 0;
}

float PID::getOutput(float current, float target, float kp, float ki, float kd) {
  float e = target - current;
  // Needs the previous error, so it must come before lastError is overwritten.
  float d = e - lastError;
  lastError = e;
  integral = integral + e * kCycleSecondsFloat;
  float out = kp * e + ki * integral + static_cast<float>(started) * kd * d / kCycleSecondsFloat;
  started = 1;
  return out;
}
