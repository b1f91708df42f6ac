#ifndef SKILLS_OSCILLATORWALKCOMMON_H
#define SKILLS_OSCILLATORWALKCOMMON_H

#include "skills/JointSpeedLimits.h"

// What the oscillator walks share: their two joint-command laws, the speed
// ramps with the gain setting, the rotation magnitude tables and the
// oscillator parameter layouts. Gains are G0..G13 (TFSOscillator::setR);
// oscillator parameters P0..P8 (knee amplitude, knee window start, knee
// window end, knee offset, arm amplitude, hip-Y factor, hip-X amplitudes 1
// and 2, hip-X offset).
class OscillatorWalkCommon {
 public:
  static constexpr double kOscillatorLimit = JointSpeedLimits::kServer;

  // The world state's last clock step.
  static double clockStep();
  // The clock step as the ramps and timers use it: 0 unless positive and
  // finite.
  static double rampStep();
  static float jointAngle(int joint);
  static void send(int joint, double speed);

  // 0.1 (target - current), within +-100; 0 when not finite.
  static double sineLaw(double target, double current);
  // (target - current) / (100 clock step), within +-kOscillatorLimit; full rate
  // toward the target when the clock step is no time; 0 when not finite.
  static double oscillatorLaw(double target, double current);
  // The oscillator law's rate, remembered with the angle in the slot's place
  // of effAngle and effRate (slots 0 to 13; others are not kept).
  static double predictEffector(int slot, double current, double target, double* effAngle, double* effRate);
  // The walk is at rest: no applied speed and gains G2, G3, G10 and G11 all 0.
  static bool atRest(double lastSpeed, const double* g);
  // The effector slot of a joint (0 right hip pitch ... 13 left ankle roll);
  // -1 for joints without one.
  static int slotOf(int joint);

  // Gains from a new applied speed n: hip pitch, arm, knee and ankle gains
  // follow it, the hip-roll gains its complement.
  static void setGains(double* g, double n);
  // The same for a backward (or negative side) speed of magnitude m.
  static void setNegativeGains(double* g, double m);
  // One ramp step from the applied speed s toward the command v, both not
  // negative; a jump start sets off from 0.2 toward commands above 0.3.
  static double rampPositive(double v, double s, double up, double down, bool jumpStart, double* g);
  // Both not positive, on magnitudes.
  static double rampNegative(double v, double s, double up, double down, double* g);
  // Toward zero from either side; a positive speed reaching 0 leaves the
  // leg gains 0 and the hip-roll gains 1.
  static double rampToZero(double s, double negativeStep, double positiveStep, double* g);

  // Rotation amplitude magnitudes by applied speed s; negative when the
  // rule keeps the amplitude as it is. `inner` tells whether the inner leg's
  // amplitude is cut to 0.7.
  static double forwardMagnitude(double s, bool& inner);
  static double forwardMagnitudeNear(double s);
  static double backwardMagnitude(double s);

  // Knee window end rescaled to a new half period h; it keeps its place
  // when the old reference half period is not positive.
  static void rescaleKneeWindow(double* P, double& refHalfPeriod, double h);
  // From (knee amplitude, knee window end as a fraction of the period, knee
  // offset, arm amplitude, hip-Y factor, hip-X amplitudes 1 and 2, hip-X
  // offset, half period, time ratio).
  static void setOSCParamsByHipY(double* P, double& refHalfPeriod, double& timeR, const double* p);
};

#endif
