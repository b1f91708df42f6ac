/*
 * Walks forward, backward and sideways, or turns on the spot, by computing a target for each
 * driven joint every cycle. execute() chooses between the turn and the walk; in a walk it sets the
 * steering, lets updaters() ramp the applied speeds and pick a mode, and then has fallower() send
 * the joint commands. `speed` and `speedY` are requests, while `lastSpeed` and `lastSpeedY` are
 * what the legs currently do. The modes and followers communicate through `sines`, `oscParams` and
 * `gains`, so the tables and ramps must be done before a follower runs.
 */
#include "skills/TFSWalk.h"

#include <cmath>

#include "geometry/Sine.h"
#include "geometry/Singleton.h"
#include "geometry/TFSOscillator.h"
#include "skills/OscillatorWalkCommon.h"
#include "world/Player.h"
#include "world/WorldState.h"

namespace {

using OWC = OscillatorWalkCommon;

const double kPiHalf = 1.570796326798;

double tfsClockTime() { return Singleton<WorldState>::getInstance().clockTime; }

// Without an own player the result is 0, which makes the arm lean in the followers 3 * (10 - 0) =
// 30.
double frontInclination() {
  const Player* me = Singleton<WorldState>::getInstance().getMe();
  return me ? me->inclinationFront : 0.0;
}

// NaN fails the first comparison and infinity the second test, so neither reaches the oscillator.
bool usableHalfPeriod(double h) { return h > 0 && std::isfinite(h); }

}  // namespace

TFSWalk::TFSWalk()
    : Behavior("SKILL_TFS_WALK"),
      timeR(1.6),
      elapsed(0),
      rotAmplitude(0),
      sideYawAmplitude(0),
      curveA(0),
      curveB(0),
      gains{},
      oscParams{},
      refHalfPeriod(0),
      startTime(0),
      reverse(false),
      degree(0),
      distance(0),
      stopTime(0),
      speed(0),
      isStop(false),
      isStopping(false),
      lastSpeed(0),
      speedY(0),
      lastSpeedY(0),
      stopped(false),
      sideMode(false),
      effAngle{},
      effRate{},
      ampRight(0),
      ampLeft(0),
      sines{},
      turnThreshold(15.0f),
      turnTime(0),
      turnRamp(0),
      rotTargets{0, 0} {
  // Until a mode writes them: the forward mode's table and parameters.
  writeForwardTable(static_cast<float>(tuning(1)));
  const double P[9] = {-20.9241, 0, 2 * tuning(2) * 0.466287, -29.7735, 0, -7, -18.05, 11.6474, 15.2049};
  for (int i = 0; i < 9; ++i) oscParams[i] = P[i];
  init();
}

// Numbers count from 1, so tuning(1) reads walkTuning[0]; the number is not range-checked.
double TFSWalk::tuning(int number) const { return Singleton<WorldState>::getInstance().walkTuning[number - 1]; }

// Restarts the motion clock and clears requests and applied speeds; `gains`, `rotAmplitude` and
// the sine table stay as they are.
void TFSWalk::init() {
  degree = distance = speed = speedY = lastSpeed = lastSpeedY = 0;
  isStop = isStopping = stopped = false;
  startTime = tfsClockTime();
}

// ---------------------------------------------------------------- commands

void TFSWalk::setCurveParameters(float a, float b, float h) {
  curveA = a;
  curveB = b;
  OWC::rescaleKneeWindow(oscParams, refHalfPeriod, h);
}

// What this changes in `oscParams` and `refHalfPeriod` holds only until forwardMode() next runs,
// since that rewrites both.
void TFSWalk::changeTFSfPeriods(double h) { OWC::rescaleKneeWindow(oscParams, refHalfPeriod, h); }

void TFSWalk::setOSCParamsByHipY(double* p) { OWC::setOSCParamsByHipY(oscParams, refHalfPeriod, timeR, p); }

// Requests a halt rather than forcing one: the forward request becomes 0 and execute() has to keep
// running so that the ramps bring `lastSpeed` down. Call it until it returns true. `speedY` is not
// touched here.
bool TFSWalk::stop() {
  rotAmplitude = 0;
  gains[2] = gains[3] = 0;
  if (!isStop) {
    isStopping = true;
    stopTime = static_cast<float>(tfsClockTime());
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

// Can only raise `stopped`; execute() is what sets it back to false.
bool TFSWalk::checkState() {
  if (OWC::atRest(lastSpeed, gains)) {
    stopped = true;
    return true;
  }
  return false;
}

double TFSWalk::predictEffector(int slot, double current, double target) {
  return OWC::predictEffector(slot, current, target, effAngle, effRate);
}

// Takes the current angle first, whereas sineLaw() wants the target first.
double TFSWalk::pEffector(float current, float target) { return OWC::sineLaw(target, current); }

// ---------------------------------------------------------------- ramps

void TFSWalk::PtoPWalk() {
  const double dt = OWC::rampStep();
  lastSpeed = OWC::rampPositive(speed, lastSpeed, dt / 1.3, dt / 1.2, true, gains);
}

void TFSWalk::MtoMWalk() {
  const double dt = OWC::rampStep();
  lastSpeed = OWC::rampNegative(speed, lastSpeed, dt / 1.2, dt, gains);
}

void TFSWalk::tozero() {
  const double dt = OWC::rampStep();
  lastSpeed = OWC::rampToZero(lastSpeed, dt / 1.2, dt / 1.4, gains);
}

void TFSWalk::PtoPWalkY() {
  const double dt = OWC::rampStep();
  lastSpeedY = OWC::rampPositive(speedY, lastSpeedY, dt / 1.3, dt / 1.2, true, gains);
}

void TFSWalk::MtoMWalkY() {
  const double dt = OWC::rampStep();
  lastSpeedY = OWC::rampNegative(speedY, lastSpeedY, dt / 1.2, dt, gains);
}

void TFSWalk::tozeroY() {
  const double dt = OWC::rampStep();
  lastSpeedY = OWC::rampToZero(lastSpeedY, dt, dt / 1.4, gains);
}

// ---------------------------------------------------------------- tables

void TFSWalk::writeTurnTable() {
  const double r = degree >= 0 ? 1 : -1;
  const SineEntry t[14] = {
      {0, 0.2, 0, -90},          {0, 0.2, 0, -90},          {-40, 0.2, 1.57, -10},    {-40, 0.2, 1.57, -10},
      {-25, 0.2, kPiHalf, 0},    {25, 0.2, kPiHalf, 0},     {18 * r, 0.2, 0, 18.44},  {-18 * r, 0.2, 0, 18.44},
      {25, 0.2, kPiHalf, 0},     {-25, 0.2, kPiHalf, 0},    {-32 * r, 0.2, 0, -46.33}, {32 * r, 0.2, 0, -46.33},
      {18 * r, 0.2, 0, 31},      {-18 * r, 0.2, 0, 31}};
  for (int k = 0; k < 14; ++k) sines[k] = t[k];
}

// Left and right rows such as 6 and 7, 10 and 11 or 12 and 13 are half a cycle apart in phase,
// about 3.1416, so the legs alternate. Rows 2 and 3 have amplitude 0 because fallower() takes the
// hip yaw of this mode from the oscillator.
void TFSWalk::writeForwardTable(double p) {
  const SineEntry t[14] = {{56.1017667008, p, 3.141592653588, -90},
                           {56.1017667008, p, 0, -90},
                           {0, p, 1.57, 0},
                           {0, p, 1.57, 0},
                           {1.44255388625, p, kPiHalf, 0},
                           {1.44255388625, p, kPiHalf, 0},
                           {60, p, 0, 28.44},
                           {60, p, 3.141592653588, 28.44},
                           {1.44255388625, p, 4.712388980388, 0},
                           {1.44255388625, p, 4.712388980388, 0},
                           {-36.5, p, 1.124904133098, -46.33},
                           {-36.5, p, 4.266496786688, -46.33},
                           {37.4, p, 2.141488952088, 31},
                           {37.4, p, 5.283081605678, 31}};
  for (int k = 0; k < 14; ++k) sines[k] = t[k];
}

// `q` carries the direction and mirrors the sideways rows: with a = 12 and q = 1, row 4 gets -12
// and row 8 gets 12, and q = -1 swaps the signs.
void TFSWalk::writeSideTable(double p, double a, double b, double y, double q) {
  const SineEntry t[14] = {{0, p, 0, -90},          {0, p, 0, -90},          {q * y, p, 1.57, 0},
                           {q * y, p, 1.57, 0},     {-q * a, p, kPiHalf, 0}, {q * a, p, kPiHalf, 0},
                           {-q * b, p, 0, 28.44},   {q * b, p, 0, 28.44},    {q * a, p, kPiHalf, 0},
                           {-q * a, p, kPiHalf, 0}, {2 * b, p, 0, -46.33},   {-2 * b, p, 0, -46.33},
                           {-q * b, p, 0, 31},      {q * b, p, 0, 31}};
  for (int k = 0; k < 14; ++k) sines[k] = t[k];
}

// ---------------------------------------------------------------- cycle

void TFSWalk::execute() {
  const double d = degree;
  // Turning on the spot needs both axes at rest, in request and in applied speed, plus an angle
  // beyond the threshold. With the initial 15, a `degree` of 20 turns here, while 10 goes to the
  // walk branch.
  if (speed == 0 && lastSpeed == 0 && speedY == 0 && lastSpeedY == 0 && std::fabs(d) > turnThreshold) {
    writeTurnTable();
    updateTurn();
    followerTurnInPlace();
  } else {
    // Comes before updaters() so that sideStepMode() builds its table with this cycle's
    // `sideYawAmplitude`. It sees `sideMode` as the previous cycle left it.
    setCloseLoopWalkParameter();
    updaters();
    // Makes the next turn on the spot ramp up from the beginning again.
    turnTime = 0;
    // Has to follow updaters(), which may still change the speeds and gains, and precede
    // fallower(), which reads them.
    if (speed == 0 && lastSpeed == 0 && rotAmplitude == 0) gains[10] = gains[11] = 0;
    fallower();
  }
  stopped = OWC::atRest(lastSpeed, gains);
}

// Grows by one ramp step per cycle and stops at 1, so the turn swells in gradually: with a step of
// 0.02, ten cycles give a ramp of 0.2.
void TFSWalk::updateTurn() {
  turnTime += OWC::rampStep();
  turnRamp = std::min(1.0, turnTime);
}

// Turns the heading error `degree` into a yaw swing. While side stepping, errors within half the
// threshold (7.5 for 15) use the tuned amplitude; a `degree` of 20 gives 28 or 16 depending on the
// direction, and -20 gives 0. Otherwise the dead zone is 7: with a magnitude of 12, a `degree` of
// 10 sets `rotAmplitude` to -12, and if `inner` is set the right side's amplitude drops to 0.7.
void TFSWalk::setCloseLoopWalkParameter() {
  ampRight = ampLeft = 1;
  const double d = degree;
  const double half = turnThreshold / 2;
  if (sideMode) {
    const bool positive = speedY >= 0;
    if (d > half)
      sideYawAmplitude = positive ? 28 : 16;
    else if (d < -half)
      sideYawAmplitude = 0;
    else
      sideYawAmplitude = positive ? tuning(8) : tuning(9);
    return;
  }
  const double s = lastSpeed;
  if (speed >= 0) {
    bool inner = false;
    const double m = OWC::forwardMagnitude(s, inner);
    if (m >= 0 && d > 7) {
      rotAmplitude = -m;
      if (inner) ampRight = 0.7f;
    } else if (m >= 0 && d < -7) {
      rotAmplitude = m;
      if (inner) ampLeft = 0.7f;
    }
  } else {
    const double m = OWC::backwardMagnitude(s);
    if (m >= 0 && d > 7)
      rotAmplitude = -m;
    else if (m >= 0 && d < -7)
      rotAmplitude = m;
  }
  // A negative magnitude leaves `rotAmplitude` at its earlier value, so this line is what clears
  // it once the heading is close enough.
  if (std::fabs(d) <= 7) rotAmplitude = 0;
}

// Writes no table and leaves `sideMode` alone, so the legs slow down in the pattern of the last
// mode.
void TFSWalk::brakeBoth() {
  tozero();
  tozeroY();
}

// Keeps the two axes from being started together. For instance, with speed 0, lastSpeed 0.4 and
// speedY 1, forwardMode() runs until `lastSpeed` is 0, and only then does sideStepMode() take
// over. If both axes are requested from rest, neither starts.
void TFSWalk::updaters() {
  const double v = speed, s = lastSpeed, vy = speedY, sy = lastSpeedY;
  if (vy == 0) {
    if (sy != 0 && v == 0 && s != 0)
      brakeBoth();
    else if (sy != 0)
      sideStepMode();
    else
      forwardMode();
  } else {
    if (s != 0)
      forwardMode();
    else if (v == 0 || sy != 0)
      sideStepMode();
    else
      brakeBoth();  // both at rest: stays standing
  }
}

void TFSWalk::forwardMode() {
  sideMode = false;
  writeForwardTable(static_cast<float>(tuning(1)));
  // Index 2 scales with the half period set below: a tuning(2) of 0.2 gives 2 * 0.2 * 0.466287 =
  // 0.1865.
  const double P[9] = {-20.9241, 0, 2 * tuning(2) * 0.466287, -29.7735, 20.7945, -7, -18.05, 11.6474, 15.2049};
  for (int i = 0; i < 9; ++i) oscParams[i] = P[i];
  refHalfPeriod = tuning(2);
  timeR = 1.6;
  const double v = speed, s = lastSpeed;
  // A change of sign has to pass through 0: with v = -1 and s = 0.5, tozero() runs until s is 0,
  // and MtoMWalk() takes over from there.
  if (v >= 0 && s >= 0)
    PtoPWalk();
  else if (v <= 0 && s <= 0)
    MtoMWalk();
  else
    tozero();  // the branch of the applied speed's sign
}

void TFSWalk::sideStepMode() {
  sideMode = true;
  // The direction follows the applied speed, not the request, so a step to one side keeps its
  // pattern while it is being braked for the other.
  const double q = lastSpeedY > 0 ? 1 : -1;
  writeSideTable(tuning(3), tuning(4), tuning(5), sideYawAmplitude, q);
  const double vy = speedY, sy = lastSpeedY;
  if (vy >= 0 && sy >= 0)
    PtoPWalkY();
  else if (vy <= 0 && sy <= 0)
    MtoMWalkY();
  else
    tozeroY();
}

// Row `k` gives the curve, but the offset comes separately because callers shift it. `measured`
// names the joint whose angle is compared with the target, which may differ from the joint being
// driven.
void TFSWalk::sineJoint(int joint, int k, float gain, double offset, int measured) {
  const SineEntry& e = sines[k];
  Sine sine(static_cast<float>(e.amplitude), static_cast<float>(e.period), static_cast<float>(e.phase),
            static_cast<float>(offset));
  const float target = sine(static_cast<float>(elapsed), gain);
  OWC::send(joint, OWC::sineLaw(target, OWC::jointAngle(measured)));
}

void TFSWalk::oscillatorJoint(int joint, double target) {
  OWC::send(joint, predictEffector(OWC::slotOf(joint), OWC::jointAngle(joint), target));
}

void TFSWalk::fallower() {
  elapsed = tfsClockTime() - startTime + OWC::clockStep();
  TFSOscillator osc(elapsed);
  const double* G = gains;
  osc.setR(G[0], G[1], G[2], G[3], G[4], G[5], G[6], G[7], G[8], G[9], G[10], G[11], G[12], G[13]);
  osc.setRotAmp(rotAmplitude);
  const float aR = ampRight, aL = ampLeft;
  auto gain = [](float a, double g) { return static_cast<float>(a * g); };

  // Forward and sideways motion take the legs from the sine table; only backward walking leaves
  // them to the oscillator.
  if (lastSpeed >= 0 || sideMode) {
    // tuning(1) is the full period of the forward table, so half of it keeps the hip yaw in time
    // with the legs: 0.4 gives 0.2.
    const double half = 0.5 * static_cast<float>(tuning(1));
    double p[10];
    for (int i = 0; i < 9; ++i) p[i] = oscParams[i];
    p[9] = half;
    osc.setOscParameters(p);
    // Without a usable half period the oscillator would divide by it: the
    // hip rotation keeps its last targets.
    if (usableHalfPeriod(half)) {
      osc.calcOSC();
      rotTargets[0] = osc.masterRotGEN();
      rotTargets[1] = osc.slaveRotGEN();
    }
    // The hip offset grows with the gain: from a table offset of 28.44 it is 23.44 at gain 0 and
    // the full 28.44 at gain 1.
    sineJoint(7, 7, gain(aR, G[6]), sines[7].offset - 5 + 5 * G[6], 7);
    sineJoint(6, 6, gain(aL, G[7]), sines[6].offset - 5 + 5 * G[7], 6);
    sineJoint(9, 11, gain(aR, G[12]), sines[11].offset, 9);
    sineJoint(8, 10, gain(aL, G[13]), sines[10].offset, 8);
    sineJoint(11, 13, gain(aR, G[6]), sines[13].offset, 11);
    sineJoint(10, 12, gain(aL, G[7]), sines[12].offset, 10);
    sineJoint(13, 9, gain(aR, G[12]), sines[9].offset, 13);
    sineJoint(12, 8, gain(aR, G[12]), sines[8].offset, 12);
    sineJoint(5, 5, gain(aR, G[12]), sines[5].offset, 5);
    sineJoint(4, 4, gain(aR, G[12]), sines[4].offset, 4);
    if (sideMode) {
      // Both hip yaw-pitch joints are measured on the left one.
      sineJoint(3, 3, gain(aR, G[12]), sines[3].offset, 2);
      sineJoint(2, 2, gain(aR, G[12]), sines[2].offset, 2);
    } else {
      oscillatorJoint(3, rotTargets[0]);
      oscillatorJoint(2, rotTargets[1]);
    }
  } else {
    double p[10];
    for (int i = 0; i < 9; ++i) p[i] = oscParams[i];
    p[9] = 0.2;
    osc.setOscParameters(p);
    osc.calcOSC();
    rotTargets[0] = osc.masterRotGEN();
    rotTargets[1] = osc.slaveRotGEN();
    oscillatorJoint(7, osc.masterHipXGEN());
    oscillatorJoint(6, osc.slaveHipXGEN());
    oscillatorJoint(9, osc.masterKneeGEN());
    oscillatorJoint(8, osc.slaveKneeGEN());
    oscillatorJoint(11, osc.masterAnkleGEN());
    oscillatorJoint(10, osc.slaveAnkleGEN());
    oscillatorJoint(3, osc.masterRotGEN());
    oscillatorJoint(2, osc.slaveRotGEN());
    oscillatorJoint(13, osc.masterAnkleYGEN());
    oscillatorJoint(12, osc.slaveAnkleYGEN());
    oscillatorJoint(5, osc.masterHipYGEN());
    oscillatorJoint(4, osc.slaveHipYGEN());
  }

  // Moves both arms against the body's tilt: an inclination of 10 adds nothing, and 16 adds -18.
  const double lean = 3 * (10 - frontInclination());
  sineJoint(15, 1, gain(aR, G[0]), sines[1].offset + lean, 15);
  sineJoint(14, 0, gain(aL, G[1]), sines[0].offset + lean, 14);
  for (int joint = 16; joint <= 19; ++joint) OWC::send(joint, OWC::sineLaw(0, OWC::jointAngle(joint)));
}

// Plays the turn table with `turnRamp` as the gain of the leg joints, so updateTurn() has to run
// first in the cycle.
void TFSWalk::followerTurnInPlace() {
  elapsed = tfsClockTime() - startTime + OWC::clockStep();
  const float g = static_cast<float>(turnRamp);
  // Both arrays are read in parallel: entry i pairs a joint with its table row, such as joint 9
  // with row 11.
  static const int kJoints[12] = {7, 6, 9, 8, 11, 10, 13, 12, 5, 4, 3, 2};
  static const int kSines[12] = {7, 6, 11, 10, 13, 12, 9, 8, 5, 4, 3, 2};
  for (int i = 0; i < 12; ++i) {
    const int joint = kJoints[i];
    // Joint 3 is compared with the measured angle of joint 2, as in side stepping.
    sineJoint(joint, kSines[i], g, sines[kSines[i]].offset, joint == 3 ? 2 : joint);
  }
  const double lean = 3 * (10 - frontInclination());
  sineJoint(15, 1, 0, sines[1].offset + lean, 15);
  sineJoint(14, 0, 0, sines[0].offset + lean, 14);
  for (int joint = 16; joint <= 19; ++joint) OWC::send(joint, OWC::sineLaw(0, OWC::jointAngle(joint)));
}
