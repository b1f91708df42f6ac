/*
 * Drives a periodic gait for legs and arms, one step per execute call. The call turns degree into
 * a rotation amplitude, moves lastSpeed one ramp step toward speed, then computes targets from the
 * time since init and sends them joint by joint. The sign of lastSpeed picks the source for most
 * joints: sine tables at zero and above, a TFSOscillator below. The gains array is shared by the
 * ramps, the oscillator and the sine joints.
 */
#include "skills/Walk.h"

#include <cmath>

#include "geometry/Angle.h"
#include "geometry/Sine.h"
#include "geometry/Singleton.h"
#include "geometry/TFSOscillator.h"
#include "skills/OscillatorWalkCommon.h"
#include "world/WorldState.h"

namespace {

using OWC = OscillatorWalkCommon;

const double kPeriod = 0.375123308925;
const double kHalfPeriod = 0.1875616544625;

double walkClockTime() { return Singleton<WorldState>::getInstance().clockTime; }

}  // namespace

Walk::Walk()
    : Behavior("SKILL_NEW_WALK"),
      timeR(1.6),
      elapsed(0),
      rotAmplitude(0),
      factors{1, 1, 1, 1},
      gains{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
      oscParams{},
      refHalfPeriod(kHalfPeriod),
      startTime(0),
      reverse(false),
      degree(0),
      distance(0),
      stopTime(0),
      speed(0),
      isStop(false),
      isStopping(false),
      lastSpeed(0),
      stopped(false),
      effAngle{},
      effRate{},
      ampRight(1),
      ampLeft(1),
      sines{} {
  init();
}

// Sine entries come in left and right pairs; those for arm, hip, knee and ankle are pi apart in
// phase, so the legs alternate.
void Walk::setDefaultGait() {
  const double p = kPeriod;
  const SineEntry t[12] = {{56.1017667008, p, 3.141592653588, -90},  {56.1017667008, p, 6.283185307178, -90},
                           {1.44255388625, p, 1.570796326798, 0},     {1.44255388625, p, 1.570796326798, 0},
                           {60, p, 0, 28.44},                         {60, p, 3.141592653588, 28.44},
                           {1.44255388625, p, 4.712388980388, 0},     {1.44255388625, p, 4.712388980388, 0},
                           {-36.5379933075, p, 1.124904133098, -46.33}, {-36.5379933075, p, 4.266496786688, -46.33},
                           {37.3951914188, p, 2.141488952088, 31.9},  {37.3951914188, p, 5.283081605678, 31.9}};
  for (int k = 0; k < 12; ++k) sines[k] = t[k];
  // The third value is a share of the full period: 0.375123 * 0.466287 is about 0.1749.
  const double P[9] = {-20.9241, 0, 2 * kHalfPeriod * 0.466287, -29.7735, 20.7945, -7, -18.05, 11.6474, 15.2049};
  for (int i = 0; i < 9; ++i) oscParams[i] = P[i];
  refHalfPeriod = kHalfPeriod;
  timeR = 1.6;
}

// Restarts the gait clock, so a later call makes the phase begin again. gains, factors and
// rotAmplitude keep their values.
void Walk::init() {
  degree = distance = lastSpeed = 0;
  // Starts forward at the full gait unless told otherwise.
  speed = 1;
  isStop = isStopping = stopped = false;
  setDefaultGait();
  startTime = walkClockTime();
}

void Walk::setCurveParameters(float a, float b, float h) {
  factors[0] = a;
  factors[1] = b;
  OWC::rescaleKneeWindow(oscParams, refHalfPeriod, h);
}

void Walk::changeTFSfPeriods(double h) { OWC::rescaleKneeWindow(oscParams, refHalfPeriod, h); }

void Walk::setOSCParamsByHipY(double* p) { OWC::setOSCParamsByHipY(oscParams, refHalfPeriod, timeR, p); }

// Has to be called again until it returns true: it sets the commanded speed to 0, and lastSpeed
// comes down by a ramp step per execute call. With lastSpeed already at 0 it finishes at once.
bool Walk::stop() {
  rotAmplitude = 0;
  gains[2] = gains[3] = 0;
  if (!isStop) {
    isStopping = true;
    stopTime = static_cast<float>(walkClockTime());
  }
  speed = 0;
  if (lastSpeed == 0) {
    gains[10] = gains[11] = 0;
    isStopping = false;
    stopped = true;
    return true;
  }
  return stopped;
}

bool Walk::checkState() {
  if (OWC::atRest(lastSpeed, gains)) {
    stopped = true;
    return true;
  }
  return false;
}

double Walk::predictEffector(int slot, double current, double target) {
  return OWC::predictEffector(slot, current, target, effAngle, effRate);
}

double Walk::pEffector(float current, float target) { return OWC::sineLaw(target, current); }

void Walk::PtoPWalk() {
  const double dt = OWC::rampStep();
  lastSpeed = OWC::rampPositive(speed, lastSpeed, dt / 1.7, dt / 1.2, false, gains);
}

void Walk::MtoMWalk() {
  const double dt = OWC::rampStep();
  lastSpeed = OWC::rampNegative(speed, lastSpeed, dt / 1.2, dt / 0.6, gains);
}

void Walk::tozero() {
  const double dt = OWC::rampStep();
  lastSpeed = OWC::rampToZero(lastSpeed, dt, dt / 1.4, gains);
}

// A change of direction passes through zero: with speed 1 and lastSpeed -0.5 neither sign test
// holds, so tozero runs until lastSpeed is no longer negative.
void Walk::updaters() {
  const double v = speed, s = lastSpeed;
  if (v >= 0 && s >= 0)
    PtoPWalk();
  else if (v <= 0 && s <= 0)
    MtoMWalk();
  else
    tozero();
}

void Walk::setCloseLoopWalkParameter() {
  ampRight = ampLeft = 1;
  const double d = degree, s = lastSpeed;
  if (speed < 0) {
    // A backward walk turning by more than 15 is slowed by overwriting the command itself: speed
    // -0.8 with degree 20 becomes -0.2.
    if (std::fabs(d) > 15 && speed != -0.1) speed = -0.2;
    const double m = OWC::backwardMagnitude(s);
    if (m >= 0 && d > 7)
      rotAmplitude = -m;
    else if (m >= 0 && d < -7)
      rotAmplitude = m;
  } else if (d > 10 || d < -10) {
    bool inner = false;
    // A negative magnitude leaves rotAmplitude as it was. Rotation has the opposite sign to
    // degree, and inner cuts the sine amplitude of one side to 0.7: the right for a positive
    // degree, the left for a negative one.
    const double m = OWC::forwardMagnitude(s, inner);
    if (m >= 0) {
      rotAmplitude = d > 10 ? -m : m;
      if (inner) (d > 10 ? ampRight : ampLeft) = 0.7f;
    }
  } else if (d > 7 || d < -7) {
    const double m = OWC::forwardMagnitudeNear(s);
    if (m >= 0) rotAmplitude = d > 7 ? -m : m;
  }
  // Inside the dead band of 7 the rotation is cleared whatever the walking direction.
  if (std::fabs(d) <= 7) rotAmplitude = 0;
}

void Walk::execute() {
  setCloseLoopWalkParameter();
  updaters();
  // A turn in place has both speeds at 0 but a rotation amplitude, so it keeps these gains.
  if (speed == 0 && lastSpeed == 0 && rotAmplitude == 0) gains[10] = gains[11] = 0;
  fallower();
  stopped = OWC::atRest(lastSpeed, gains);
}

// The caller's offset replaces the one in the table, which lets the hips shift with their gain.
void Walk::sineJoint(int joint, int k, float gain, double offset) {
  const SineEntry& e = sines[k];
  Sine sine(static_cast<float>(e.amplitude), static_cast<float>(e.period), static_cast<float>(e.phase),
            static_cast<float>(offset));
  const float target = sine(static_cast<float>(elapsed), gain);
  OWC::send(joint, OWC::sineLaw(target, OWC::jointAngle(joint)));
}

void Walk::oscillatorJoint(int joint, double target, bool shoulder) {
  double angle = OWC::jointAngle(joint);
  // Moves the measured shoulder angle onto the scale of the arm target, so -90 is compared as 0.
  if (shoulder) angle = normalizeAngle(angle + 90);
  OWC::send(joint, predictEffector(OWC::slotOf(joint), angle, target));
}

void Walk::fallower() {
  elapsed = walkClockTime() - startTime + OWC::clockStep();
  TFSOscillator osc(elapsed);
  const double* G = gains;
  osc.setR(G[0], G[1], G[2], G[3], G[4], G[5], G[6], G[7], G[8], G[9], G[10], G[11], G[12], G[13]);
  osc.setRotAmp(rotAmplitude);
  double p[10];
  for (int i = 0; i < 9; ++i) p[i] = oscParams[i];
  auto gain = [](float a, double g) { return static_cast<float>(a * g); };
  // lastSpeed decides, not speed, so the backward gait stays until the ramp reaches zero. Both
  // branches run calcOSC because the joints after them read the oscillator.
  if (lastSpeed >= 0) {
    p[9] = kHalfPeriod;
    osc.setOscParameters(p);
    osc.calcOSC();
    // The hip offset drops with the gain: 28.44 at gain 1, 25.94 at 0.5, 23.44 at 0.
    sineJoint(7, 5, gain(ampRight, G[6]), sines[5].offset - 5 + 5 * G[6]);
    sineJoint(6, 4, gain(ampLeft, G[7]), sines[4].offset - 5 + 5 * G[7]);
    sineJoint(9, 9, gain(ampRight, G[12]), sines[9].offset);
    sineJoint(8, 8, gain(ampLeft, G[13]), sines[8].offset);
    sineJoint(11, 11, gain(ampRight, G[6]), sines[11].offset);
    sineJoint(10, 10, gain(ampLeft, G[7]), sines[10].offset);
    sineJoint(15, 1, gain(ampRight, G[0]), sines[1].offset);
    sineJoint(14, 0, gain(ampLeft, G[1]), sines[0].offset);
  } else {
    p[9] = 0.2;
    osc.setOscParameters(p);
    osc.calcOSC();
    oscillatorJoint(7, osc.masterHipXGEN());
    oscillatorJoint(6, osc.slaveHipXGEN());
    oscillatorJoint(9, osc.masterKneeGEN());
    oscillatorJoint(8, osc.slaveKneeGEN());
    oscillatorJoint(11, osc.masterAnkleGEN());
    oscillatorJoint(10, osc.slaveAnkleGEN());
    oscillatorJoint(15, osc.masterArmGEN(), true);
    oscillatorJoint(14, osc.slaveArmGEN(), true);
  }
  oscillatorJoint(13, osc.masterAnkleYGEN());
  oscillatorJoint(12, osc.slaveAnkleYGEN());
  oscillatorJoint(5, osc.masterHipYGEN());
  oscillatorJoint(4, osc.slaveHipYGEN());
  oscillatorJoint(3, osc.masterRotGEN());
  oscillatorJoint(2, osc.slaveRotGEN());
}
