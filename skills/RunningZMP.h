#ifndef SKILLS_RUNNINGZMP_H
#define SKILLS_RUNNINGZMP_H

#include <memory>
#include <vector>

#include "geometry/Bezier.h"
#include "geometry/Vector.h"
#include "geometry/Vector3f.h"
#include "physics/InverseKinematics.h"
#include "skills/Behavior.h"
#include "skills/OmniWalkZMP.h"

// The main walk made to run: the centre of mass rises and falls once per
// step, and each step's COM comes from one direct solve of the cart-table
// equation over a window of int(2.5 / period) steps, re-solved at every step
// from the end of the previous one. Fixed forward lean in single support,
// fixed arms. Walk frame: x forward, y to the left, metres; degrees.
class RunningZMP : public Behavior {
 public:
  using Foot2 = OmniWalkZMP::Foot;
  using ZMP2 = OmniWalkZMP::ZMP;
  using CoM = OmniWalkZMP::CoM;
  struct HeightTrajectory {
    double height = 0;
    double heightAcceleration = 0;
  };

  static constexpr int kMaxSteps = 25;
  static constexpr int kComRecords = 2000;
  // Periods a plan accepts: at least one planned step, a COM height that
  // never falls freely, every sample inside comSamples.
  static constexpr double kMinPeriod = 0.3;
  static constexpr double kMaxPeriod = 2.5;

  RunningZMP();
  ~RunningZMP() override;

  void init() override;
  void execute() override;
  bool finished() override { return true; }

  // Takes effect at the next plan; x, y and turn changes are limited against
  // the last plan. A period that is not finite is ignored, others clamped.
  void setWalkParameter(double period, double x, double y, double turn, bool fastTurn);

  void footGenerator2(double x, double y, float turn, int n, double T, Foot2 left, Foot2 right);
  // Samples in a buffer the walk keeps, valid until the next call.
  const ZMP2* zmpGenerator2(int n, double dt, double ignored, int& count);
  void createHeightTrajectory(double count);
  // COM records of the n samples (n + 1000 records), in a buffer the walk
  // keeps, valid until the next call.
  const CoM* fastDynamicSolverWithSlideWindow(Vector start, const ZMP2* zmp, int n, double dt,
                                              std::vector<HeightTrajectory> heights);
  // One axis of the solve: a_i x(i-1) + (1 - 2 a_i) x(i) + a_i x(i+1) = p_i,
  // last row 1 - a_i on the diagonal, x(-1) = start.
  void solveAxis(const std::vector<double>& a, const std::vector<double>& p, double start, std::vector<double>& x);
  Vector3f getCoM(double t);

  std::vector<float> legInvKin(int leg, Vector3f position, Vector3f orientation);
  void computePose(Vector3f leftPosition, Vector3f rightPosition, Vector3f rightOrientation,
                   Vector3f leftOrientation);
  void updatePose();
  double predictEffector(int joint, double current, double target);
  Foot2 setFoot(Vector position, bool support, bool side, double time, double angle);

  Vector3f GetLFoot() const;
  Vector3f GetRFoot() const;
  bool GetPrevSupport() const { return !prevStartLeft.support; }
  Vector GetPosition() const { return Vector(comState.xState.x, comState.yState.x); }
  Vector GetVelocity() const { return Vector(comState.xState.y, comState.yState.y); }
  Vector GetAceleration() const { return Vector(comState.xState.z, comState.yState.z); }
  Vector GetPrevAccumError() const { return prevAccumError; }

  double accumError[2];
  std::vector<HeightTrajectory> heightSamples;
  int samplesPerStep;
  double hipWidth;
  Foot2 leftSteps[kMaxSteps];
  Foot2 rightSteps[kMaxSteps];
  std::unique_ptr<CoM[]> comSamples;
  double stepStartTime;
  double sampleTime;
  Foot2 startLeft;
  Foot2 startRight;
  float legTargets[12];
  float lastAngles[22];
  float lastSpeeds[22];
  Bezier swingYaw;
  Bezier supportYaw;
  Bezier swingCurve;
  InverseKinematics ik;
  bool replan;
  double stepHeight;
  double stepX;
  double stepY;
  double period;
  double turn;
  double leanAngle;
  double maxStepChange;
  double lastStepX;
  double lastStepY;
  double lastTurn;
  double heightMean;
  double heightAmplitude1;
  double heightAmplitude2;
  CoM lastCom;
  Vector prevAccumError;
  CoM comState;
  Foot2 prevStartLeft;
  Foot2 prevStartRight;
  Foot2 liftLeft;
  Foot2 liftRight;

 private:
  void plan(double now);
  static double boundedPeriod(double p);

  // Plan buffers, allocated once and reused.
  std::vector<ZMP2> zmpBuffer;
  std::vector<CoM> solverBuffer;
  std::vector<double> coefficients, refX, refY, solX, solY, upper, rhs;
  std::vector<float> legAngles;
};

#endif
