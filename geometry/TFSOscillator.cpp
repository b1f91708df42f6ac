/*
 * Derives hip, knee, ankle, arm and rotation targets from sines that share one half period. The
 * setters fill the fields, then calcOSC evaluates the per-joint functions at the stored time and
 * keeps the results for the getters. The slave leg mostly reuses the master's formulas half a
 * period earlier, with its own gains. The per-joint functions divide by halfPeriod, so it must be
 * non-zero when they are called directly.
 */
#include "geometry/TFSOscillator.h"

#include "geometry/Angle.h"

#include <cmath>

namespace {
}

// Gains start at 1, which leaves amplitudes unscaled, and halfPeriod at 0, which makes calcOSC
// return zeros until it is set.
TFSOscillator::TFSOscillator(double t)
    : time(t),
      factors{1, 1, 1, 1},
      gains{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
      armAmp(0),
      rotAmp(0),
      aFWRot(0),
      hipYFactor(0),
      kneeAmp(0),
      kneeStart(0),
      kneeEnd(0),
      kneeOffset(0),
      hipXAmp1(0),
      hipXAmp2(0),
      hipXOffset(0),
      halfPeriod(0),
      masterHipX(0), masterHipY(0), masterKnee(0), masterAnkle(0), masterArm(0), masterRot(0),
      slaveHipX(0), slaveHipY(0), slaveKnee(0), slaveAnkle(0), slaveArm(0), slaveRot(0) {}

// Where gains come in pairs, the even index serves the master leg and the odd one the slave: 0 and
// 1 for arms, 6 to 9 for hip x, 10 and 11 for hip y, 12 and 13 for knees.
void TFSOscillator::setR(double g0, double g1, double g2, double g3, double g4, double g5, double g6, double g7,
                         double g8, double g9, double g10, double g11, double g12, double g13) {
  const double g[14] = {g0, g1, g2, g3, g4, g5, g6, g7, g8, g9, g10, g11, g12, g13};
  for (int i = 0; i < 14; ++i) gains[i] = g[i];
}

void TFSOscillator::setR(double f0, double f1, double f2, double f3) {
  factors[0] = f0;
  factors[1] = f1;
  factors[2] = f2;
  factors[3] = f3;
}

void TFSOscillator::setOscParameters(double kAmp, double kStart, double kEnd, double kOffset, double hAmp1,
                                     double hAmp2, double hOffset, double T) {
  kneeAmp = kAmp;
  kneeStart = kStart;
  kneeEnd = kEnd;
  kneeOffset = kOffset;
  hipXAmp1 = hAmp1;
  hipXAmp2 = hAmp2;
  hipXOffset = hOffset;
  halfPeriod = T;
}

void TFSOscillator::setOscParameters(double f0, double f1, double kAmp, double kEnd, double kOffset, double hAmp1,
                                     double hAmp2, double hOffset, double T) {
  factors[0] = f0;
  factors[1] = f1;
  // A knee start of 0 puts the resting window at the beginning of the cycle.
  setOscParameters(kAmp, 0, kEnd, kOffset, hAmp1, hAmp2, hOffset, T);
}

// p must point to at least ten doubles.
void TFSOscillator::setOscParameters(double* p) {
  kneeAmp = p[0];
  kneeStart = p[1];
  kneeEnd = p[2];
  kneeOffset = p[3];
  armAmp = p[4];
  hipYFactor = p[5];
  hipXAmp1 = p[6];
  hipXAmp2 = p[7];
  hipXOffset = p[8];
  halfPeriod = p[9];
}

void TFSOscillator::changeTFSfPeriods(double newT) {
  // Rescales the length of the knee window with the period, so it must run before halfPeriod is
  // overwritten. With start 0.1, end 0.3 and a half period going from 0.4 to 0.8, the end becomes
  // 0.5. The old half period must not be 0.
  kneeEnd = (kneeEnd - kneeStart) * newT / halfPeriod + kneeStart;
  halfPeriod = newT;
}

double TFSOscillator::omega() const { return kPi / halfPeriod; }

// Truncation keeps the sign of t: for a half period of 0.4, 1.0 gives 0.2 and -1.0 gives -0.2.
double TFSOscillator::normalizeTime(double t) const {
  double cycle = 2 * halfPeriod;
  double q = std::trunc(t / cycle);
  // The whole-cycle count is a 32-bit integer; beyond its range (or for a
  // zero period) fmod gives the same phase without overflow.
  if (!(std::fabs(q) < 2147483647.0)) return std::fmod(t, cycle);
  return t - static_cast<int>(q) * cycle;
}

double TFSOscillator::hipX(double t, double gFirst, double gSecond) const {
  const double T = halfPeriod, w = omega();
  double h = hipXAmp1 * gFirst * std::sin(w * (t - T / 2)) + hipXOffset;
  // Where the first wave dips below the offset, a wave shifted by half a period replaces it. With
  // amplitudes 30 and 10, unit gains, offset 0 and T = 0.4, t = 0.4 gives 30 and t = 0.8 gives 10.
  if (!(h >= hipXOffset)) h = hipXAmp2 * gSecond * std::sin(w * (t - T / 2 + T)) + hipXOffset;
  return h;
}

double TFSOscillator::knee(double t, double gain) const {
  const double T = halfPeriod;
  double F = normalizeTime(t);
  if (kneeStart <= F && F <= kneeEnd) return kneeOffset;
  double window = 2 * T - kneeEnd + kneeStart;
  if (window == 0) return kneeOffset;
  // One half sine spans the part of the cycle outside the resting window, so the knee leaves and
  // rejoins its offset without a jump. With T = 0.4 and a window from 0.1 to 0.3, the peak is at
  // 0.6.
  double G = kPi / window;
  // Before kneeStart the half sine begun in the previous cycle is still running, hence the added 2
  // * T.
  if (F < kneeStart) return kneeAmp * gain * std::sin(G * (F + 2 * T - kneeEnd)) + kneeOffset;
  return kneeAmp * gain * std::sin(G * (F - kneeEnd)) + kneeOffset;
}

double TFSOscillator::masterHipXOSC(double t) const { return hipX(t, gains[6], gains[8]); }
double TFSOscillator::slaveHipXOSC(double t) const { return hipX(t, gains[7], gains[9]); }

double TFSOscillator::masterHipYOSC(double t) const {
  double y = (hipYFactor * gains[10] - 1) * std::sin(omega() * t);
  // Keeps only the negative half wave; the slave keeps the positive one, so with equal gains the
  // legs take turns.
  return y <= 0 ? y : 0;
}

double TFSOscillator::slaveHipYOSC(double t) const {
  double y = (hipYFactor * gains[11] - 1) * std::sin(omega() * t);
  return y >= 0 ? y : 0;
}

double TFSOscillator::masterKneeOSC(double t) const { return knee(t, gains[12]); }
double TFSOscillator::slaveKneeOSC(double t) const { return knee(t, gains[13]); }

double TFSOscillator::masterArmOSC(double t) const {
  return armAmp * gains[0] * std::sin(omega() * (t - halfPeriod / 2));
}

double TFSOscillator::slaveArmOSC(double t) const {
  return armAmp * gains[1] * std::sin(omega() * (t - halfPeriod / 2));
}

double TFSOscillator::masterRotOSC(double t) const {
  return -std::fabs(std::sin(omega() * t / 2) * gains[2] * rotAmp);
}

double TFSOscillator::slaveRotOSC(double t) const { return masterRotOSC(t); }

double TFSOscillator::calcHeapRot(double t) const {
  // The result is never positive, and the sign of R picks the phase: 5 runs from 0 at t = 0 to -10
  // at half a period, -5 runs from -10 to 0.
  const double R = rotAmp;
  if (R > 0) return R * std::cos(omega() * t) - R;
  if (R < 0) return R * std::cos(omega() * t) + R;
  return 0;
}

double TFSOscillator::getRHipRotate() const {
  return (std::sin(omega() * (time - halfPeriod / 2)) + 1) * aFWRot;
}

double TFSOscillator::getLHipRotate() const {
  // The extra half period makes this side peak at 2 * aFWRot when the right side is at 0.
  return (std::sin(omega() * (time - halfPeriod / 2 - halfPeriod)) + 1) * aFWRot;
}

void TFSOscillator::calcOSC() {
  if (halfPeriod == 0) {
    masterHipX = masterHipY = masterKnee = masterAnkle = masterArm = masterRot = 0;
    slaveHipX = slaveHipY = slaveKnee = slaveAnkle = slaveArm = slaveRot = 0;
    return;
  }
  const double t = time, T = halfPeriod;
  masterHipX = masterHipXOSC(t) + 5;
  masterHipY = masterHipYOSC(t);
  // Uses the unshifted time, since the choice of half wave already separates the legs.
  slaveHipY = slaveHipYOSC(t);
  masterKnee = masterKneeOSC(t);
  // Keeps the sum of hip, knee and ankle at 7, so hip and knee must be computed first.
  masterAnkle = 7 - (masterKnee + masterHipX);
  masterArm = masterArmOSC(t);
  masterRot = slaveRot = calcHeapRot(t);
  const double ts = t - T;
  slaveHipX = slaveHipXOSC(ts) + 5;
  slaveKnee = slaveKneeOSC(ts);
  slaveAnkle = 7 - (slaveKnee + slaveHipX);
  slaveArm = slaveArmOSC(ts);
}
