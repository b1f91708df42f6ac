#ifndef SKILLS_TFSSKILL_H
#define SKILLS_TFSSKILL_H

#include "skills/Behavior.h"

// Base of skills that drive the legs, the shoulder pitch and the hip
// yaw-pitch joints from the truncated-Fourier-series oscillator alone, with
// the option to swap which leg follows the master generators. A derived
// skill sets `startTime` and calls fallower() once per cycle.
class TFSSkill : public Behavior {
 public:
  TFSSkill();
  ~TFSSkill() override = default;

  void init() override = 0;
  void execute() override = 0;
  bool finished() override = 0;

  void setOSCParamsByHipY(double* p);
  void setReverse(bool r) { reverse = r; }
  bool isSwappingLeg() const { return reverse; }
  double predictEffector(int slot, double current, double target);
  // One cycle of joint commands.
  void fallower();

  double timeR;
  double elapsed;
  double rotAmplitude;
  double factors[4];
  double gains[14];
  double oscParams[9];
  double refHalfPeriod;
  double startTime;
  bool reverse;
  double effAngle[14];
  double effRate[14];
  // Generator values of the last evaluation with a usable half period:
  // master and slave hip X, knee, ankle, ankle Y, hip Y, arm, rotation.
  double lastTargets[14];
};

#endif
