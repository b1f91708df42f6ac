#ifndef SKILLS_TFSWALK_H
#define SKILLS_TFSWALK_H

#include "skills/Behavior.h"

class TFSOscillator;

// An omnidirectional walk driven by sine tables and the truncated-Fourier-
// series leg oscillator: forward and backward, side steps, turns while
// walking and in place. Speeds are gait amplitudes (1 the full gait,
// negative backward or to the other side), ramped toward the commands every
// cycle. Turns in degrees. The step timing comes from the world state's
// walk-tuning record.
class TFSWalk : public Behavior {
 public:
  // One sine term: amplitude, period (s), phase (rad), offset (deg).
  struct SineEntry {
    double amplitude;
    double period;
    double phase;
    double offset;
  };

  TFSWalk();
  ~TFSWalk() override = default;

  void init() override;
  void execute() override;
  bool finished() override { return true; }

  void setspeed(double v) { speed = v; }
  float getspeed() const { return static_cast<float>(speed); }
  void setspeedY(double v) { speedY = v; }
  float getspeedY() const { return static_cast<float>(speedY); }
  float getlastspeed() const { return static_cast<float>(lastSpeed); }
  void setDegree(double d) { degree = d; }
  double getDegree() const { return degree; }
  void setDistance(double d) { distance = d; }
  void setTimeR(double r) { timeR = r; }
  void setARot(double a) { rotAmplitude = a; }
  void setArmParmeter(double a) { oscParams[4] = a; }
  void setCurveParameters(float a, float b, float h);
  void changeTFSfPeriods(double h);
  void setOSCParamsByHipY(double* p);
  void setReverse(bool r) { reverse = r; }
  bool isSwappingLeg() const { return reverse; }
  bool stop();
  bool isstop() const { return isStop; }
  bool isstopping() const { return isStopping; }
  bool checkState();
  double predictEffector(int slot, double current, double target);
  double pEffector(float current, float target);

  // Speed ramps, one step each.
  void PtoPWalk();
  void MtoMWalk();
  void tozero();
  void PtoPWalkY();
  void MtoMWalkY();
  void tozeroY();

  // Steps of the cycle.
  void setCloseLoopWalkParameter();
  void updaters();
  void updateTurn();
  void fallower();
  void followerTurnInPlace();

  // Tables of the three modes.
  void writeTurnTable();
  void writeForwardTable(double period);
  void writeSideTable(double period, double a, double b, double y, double q);

  double timeR;
  double elapsed;
  double rotAmplitude;
  double sideYawAmplitude;
  double curveA;
  double curveB;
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
  double speedY;
  double lastSpeedY;
  bool stopped;
  bool sideMode;
  double effAngle[14];
  double effRate[14];
  float ampRight;
  float ampLeft;
  SineEntry sines[14];
  float turnThreshold;
  double turnTime;
  double turnRamp;
  // Rotation targets (master, slave) of the last oscillator evaluation with
  // a usable half period.
  double rotTargets[2];

 private:
  void forwardMode();
  void sideStepMode();
  void brakeBoth();
  // Sine k by the sine law onto the joint, measured on `measured`.
  void sineJoint(int joint, int k, float gain, double offset, int measured);
  void oscillatorJoint(int joint, double target);
  double tuning(int number) const;
};

#endif
