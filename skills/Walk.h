/*
 * Holds the settings and running state of an oscillator gait. The inline setters only store a
 * value in a public field, so a new speed, turn or distance takes effect when the gait code next
 * reads that field. The getters read the same fields back and change nothing.
 */
#ifndef SKILLS_WALK_H
#define SKILLS_WALK_H

#include "skills/Behavior.h"

// A forward and backward oscillator walk that turns while walking, with its
// own fixed gait (period 0.375123308925 s) instead of the walk-tuning
// record. Speeds are gait amplitudes; turns in degrees.
class Walk : public Behavior {
 public:
  struct SineEntry {
    double amplitude;
    double period;
    double phase;
    double offset;
  };

  Walk();
  ~Walk() override = default;

  void init() override;
  void execute() override;
  // True at all times, so it cannot be used to wait for the walk to end; isstop() and isstopping()
  // report their own flags.
  bool finished() override { return true; }

  void setspeed(double v) { speed = v; }
  // Narrows the stored double, so 0.1 comes back as the nearest float and does not compare equal
  // to the double 0.1.
  float getspeed() const { return static_cast<float>(speed); }
  void setDegree(double d) { degree = d; }
  double getDegree() const { return degree; }
  void setDistance(double d) { distance = d; }
  void setTimeR(double r) { timeR = r; }
  void setARot(double a) { rotAmplitude = a; }
  // Replaces entry 4 of the nine oscillator parameters and leaves the other eight as they are.
  void setArmParmeter(double a) { oscParams[4] = a; }
  void setCurveParameters(float a, float b, float h);
  void changeTFSfPeriods(double h);
  void setOSCParamsByHipY(double* p);
  void setReverse(bool r) { reverse = r; }
  // Reads the flag that setReverse() writes; there is no separate state for it.
  bool isSwappingLeg() const { return reverse; }
  bool stop();
  bool isstop() const { return isStop; }
  bool isstopping() const { return isStopping; }
  bool checkState();
  double predictEffector(int slot, double current, double target);
  double pEffector(float current, float target);

  void PtoPWalk();
  void MtoMWalk();
  void tozero();
  void updaters();
  void setCloseLoopWalkParameter();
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
  double degree;
  double distance;
  float stopTime;
  double speed;
  bool isStop;
  bool isStopping;
  double lastSpeed;
  bool stopped;
  double effAngle[14];
  double effRate[14];
  float ampRight;
  float ampLeft;
  SineEntry sines[12];

 private:
  void setDefaultGait();
  void sineJoint(int joint, int k, float gain, double offset);
  void oscillatorJoint(int joint, double target, bool shoulder = false);
};

#endif
