/*
 * Turns angle errors into joint speeds, moves a walk's applied speed step by step toward its
 * command and picks rotation amplitudes from that speed. Gains, parameters and effector records
 * live in arrays the caller passes in. A ramp returns the new applied speed and, when it moves,
 * writes the matching gains in the same call, so the caller must feed the returned value back as
 * s.
 */
#include "skills/OscillatorWalkCommon.h"

#include <algorithm>
#include <cmath>

#include "agent/Actions.h"
#include "geometry/Singleton.h"
#include "physics/AgentModel.h"
#include "world/WorldState.h"

double OscillatorWalkCommon::clockStep() { return Singleton<WorldState>::getInstance().deltaTime; }

double OscillatorWalkCommon::rampStep() {
  const double dt = clockStep();
  return (dt > 0 && std::isfinite(dt)) ? dt : 0.0;
}

float OscillatorWalkCommon::jointAngle(int joint) {
  const Joint* j = Singleton<AgentModel>::getInstance().getJoint(joint);
  return j ? j->getAngle() : 0.0f;
}

void OscillatorWalkCommon::send(int joint, double speed) {
  Singleton<Actions>::getInstance().moveJoint(joint, static_cast<float>(speed));
}

double OscillatorWalkCommon::sineLaw(double target, double current) {
  const double speed = std::max(-100.0, std::min(100.0, 0.1 * (target - current)));
  return std::isfinite(speed) ? speed : 0.0;
}

double OscillatorWalkCommon::oscillatorLaw(double target, double current) {
  const double dt = clockStep();
  const double difference = target - current;
  double rate;
  // At a clock step of 0.02 the factor is 1 / 2, so an error of 6 asks for 3 before the clamp.
  if (dt > 0 && std::isfinite(dt))
    rate = difference * (1 / (100 * dt));
  else
    rate = difference > 0 ? kOscillatorLimit : (difference < 0 ? -kOscillatorLimit : 0.0);
  rate = std::max(-kOscillatorLimit, std::min(kOscillatorLimit, rate));
  return std::isfinite(rate) ? rate : 0.0;
}

int OscillatorWalkCommon::slotOf(int joint) {
  // An even joint's slot is one above that of the odd joint after it: 4 gives 3 and 5 gives 2.
  static const int kSlots[16] = {-1, -1, 11, 10, 3, 2, 1, 0, 5, 4, 9, 8, 13, 12, 7, 6};
  return (joint >= 0 && joint < 16) ? kSlots[joint] : -1;
}

void OscillatorWalkCommon::setGains(double* g, double n) {
  for (int i : {0, 1, 6, 7, 8, 9, 12, 13}) g[i] = n;
  g[10] = g[11] = 1 - n;
}

void OscillatorWalkCommon::setNegativeGains(double* g, double m) {
  const double a = std::fabs(m);
  for (int i : {0, 1, 6, 7, 8, 9}) g[i] = -a;
  // These two stay positive while the other speed gains turn negative.
  g[12] = g[13] = a;
  g[10] = g[11] = 1 - a;
}

double OscillatorWalkCommon::rampPositive(double v, double s, double up, double down, bool jumpStart, double* g) {
  double n;
  if (v > s) {
    // With v = 0.5, s = 0 and up = 0.05 a jump start gives 0.25 instead of 0.05; the min below
    // keeps the step from passing v.
    const double base = (jumpStart && v > 0.3 && s < 0.2) ? 0.2 : s;
    n = std::min(base + up, v);
  } else if (v < s) {
    n = std::max(s - down, v);
  } else {
    return s;
  }
  setGains(g, n);
  return n;
}

double OscillatorWalkCommon::rampNegative(double v, double s, double up, double down, double* g) {
  const double a = std::fabs(v), b = std::fabs(s);
  double n;
  if (a > b)
    n = std::min(b + up, a);
  else if (a < b)
    n = std::max(b - down, a);
  else
    return s;
  setNegativeGains(g, n);
  return -n;
}

double OscillatorWalkCommon::rampToZero(double s, double negativeStep, double positiveStep, double* g) {
  if (s < 0) {
    const double n = std::max(std::fabs(s) - negativeStep, 0.0);
    setNegativeGains(g, n);
    // At the end this is -0.0, which compares equal to 0, so the next call reaches the last return
    // and leaves the gains alone.
    return -n;
  }
  if (s > 0) {
    const double n = s - positiveStep;
    if (n < 0) {
      setGains(g, 0);
      return 0;
    }
    setGains(g, n);
    return n;
  }
  return s;
}

double OscillatorWalkCommon::forwardMagnitude(double s, bool& inner) {
  // The bounds are strict: exactly 0.65 gives 3.5 with inner false.
  inner = s > 0.65;
  if (s > 0.95) return 2.5;
  if (s > 0.65) return 4;
  if (s > 0.45) return 3.5;
  if (s > 0.35) return 4;
  if (s > 0.25) return 6;
  if (s > 0.1) return 6.5;
  if (s >= 0) return 7.5;
  inner = false;
  return -1;
}

double OscillatorWalkCommon::forwardMagnitudeNear(double s) {
  if (s > 0.95) return 2.5;
  if (s > 0.85) return 4.5;
  if (s > 0.65) return 4;
  if (s > 0.45) return 3.5;
  if (s > 0.35) return 4;
  if (s > 0.25) return 6;
  if (s > 0.1) return 6.5;
  if (s >= 0) return 7.5;
  return -1;
}

double OscillatorWalkCommon::backwardMagnitude(double s) {
  if (s < -0.95) return 2.5;
  if (s < -0.85) return 4.5;
  if (s < -0.65) return 4;
  if (s < -0.45) return 3.5;
  if (s < -0.35) return 4;
  if (s < -0.25) return 6;
  if (s < -0.1) return 6.5;
  if (s <= 0) return 7.5;
  return -1;
}

void OscillatorWalkCommon::rescaleKneeWindow(double* P, double& refHalfPeriod, double h) {
  // Only the window's length scales: 0 to 0.3 at half period 0.25 becomes 0 to 0.24 at 0.2. The
  // new h is recorded either way, so the next call scales from it.
  if (refHalfPeriod > 0 && std::isfinite(refHalfPeriod)) P[2] = P[1] + (P[2] - P[1]) * h / refHalfPeriod;
  refHalfPeriod = h;
}

void OscillatorWalkCommon::setOSCParamsByHipY(double* P, double& refHalfPeriod, double& timeR, const double* p) {
  P[0] = p[0];
  P[1] = 0;
  // The fraction is of the full period, twice p[8]: half period 0.2 and fraction 0.6 end the
  // window at 0.24.
  P[2] = 2 * p[8] * p[1];
  for (int i = 3; i <= 8; ++i) P[i] = p[i - 1];
  refHalfPeriod = p[8];
  timeR = p[9];
}

double OscillatorWalkCommon::predictEffector(int slot, double current, double target, double* effAngle,
                                             double* effRate) {
  const double rate = oscillatorLaw(target, current);
  if (slot >= 0 && slot < 14) {
    effAngle[slot] = current;
    effRate[slot] = rate;
  }
  return rate;
}

bool OscillatorWalkCommon::atRest(double lastSpeed, const double* g) {
  // rampToZero brings a walk to speed 0 with G10 and G11 at 1, so it counts as at rest only once
  // those are cleared too.
  return lastSpeed == 0 && g[10] == 0 && g[11] == 0 && g[2] == 0 && g[3] == 0;
}
