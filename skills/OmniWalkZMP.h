#ifndef SKILLS_OMNIWALKZMP_H
#define SKILLS_OMNIWALKZMP_H

#include <memory>
#include <vector>

#include "geometry/Bezier.h"
#include "geometry/Resources.h"
#include "geometry/Vector.h"
#include "geometry/Vector3f.h"
#include "physics/InverseKinematics.h"
#include "skills/Behavior.h"

// The main walk: footsteps planned a few steps ahead, a ZMP staircase under
// the support feet, the centre of mass of each step from a ZMP preview
// controller, and both legs by inverse kinematics. Walk frame: x forward,
// y to the left, metres; angles in degrees.
//
// The decision layer writes some members directly (stepHeight, comHeight,
// pitchOffset, pendulumHeight, maxStepChange, analyticMode) and reads others
// (stepChanged, stepStartTime, liftLeft), so the state is public.
class OmniWalkZMP : public Behavior {
 public:
  struct Foot {
    Vector position;
    bool support = false;  // carries the body during the step
    bool side = false;     // false left, true right
    double time = 0;
    double angle = 0;  // yaw, degrees
  };

  struct ZMP {
    Vector position;
    double time = 0;
  };

  // Position, velocity and acceleration per axis.
  struct CoM {
    Vector3f xState;
    Vector3f yState;
  };

  static constexpr int kMaxSteps = 25;
  static constexpr int kComRecords = 1000;
  static constexpr int kPlanSteps = 6;
  static constexpr int kMaxHorizon = 500;
  // Longest forward and backward steps (m) while the walk turns more than kTurningStepTurn degrees a step.
  static constexpr double kTurningStepTurn = 1;
  static constexpr double kTurningForwardStep = 0.0672;
  static constexpr double kTurningBackStep = 0.0336;

  OmniWalkZMP();
  ~OmniWalkZMP() override;

  void init() override;
  void execute() override;
  bool finished() override { return true; }

  // Commands; they take effect at the next plan. The x, y and turn changes
  // are limited against the last plan, not against the last call.
  void setWalkParameter(double period, double x, double y, double turn, bool fastTurn);
  void setDribbleParameter(double period, double x, double y, double turn, double maxTurnChange, double maxTurn);
  void setOptimizationParams(double p0, double p1, double p2, double p3, double p4);
  Foot setFoot(Vector position, bool support, bool side, double time, double angle);

  Vector3f GetLFoot() const;
  Vector3f GetRFoot() const;
  bool GetPrevSupport() const { return !prevStartLeft.support; }
  Vector GetPosition() const { return Vector(comState.xState.x, comState.yState.x); }
  Vector GetVelocity() const { return Vector(comState.xState.y, comState.yState.y); }
  Vector GetAceleration() const { return Vector(comState.xState.z, comState.yState.z); }
  Vector GetPrevAccumError() const { return prevAccumError; }

  // Centre-of-mass control.
  bool load(const char* name);
  bool load(const char* name, const ResourceMap& files);
  void initZmpPreviewController();
  // Both return the step's records 0..N (N = samplesPerStep()) in a buffer
  // the walk keeps; it stays valid until the next call. Samples at or beyond
  // n read as (0, 0).
  const CoM* zmpPreviewController(const ZMP* zmp, int n, CoM start);
  const CoM* zmpAnalyticalController(const ZMP* zmp, int n, CoM start);
  Vector3f getCoM(double t);
  // N of a plan: whole samples in the (bounded) period.
  int samplesPerStep() const;

  // Leg inverse kinematics and joint output.
  std::vector<float> legInvKin(int leg, Vector3f position, Vector3f orientation);
  void computePose(Vector3f leftPosition, Vector3f rightPosition, Vector3f rightOrientation,
                   Vector3f leftOrientation);
  void updatePose();
  double predictEffector(int joint, double current, double target);
  // Six angles of one leg (1 left, 0 right) with the walk's signs; the
  // orientation is (pitch, roll, yaw) in degrees.
  static void solveLegAngles(InverseKinematics& ik, int leg, const Vector3f& position, const Vector3f& orientation,
                             std::vector<float>& angles);
  // The swing foot's path from `lift` over a point raised to `stepHeight` to
  // `land`, and the yaw curves of both feet for a turn theta, over T.
  static void setStepCurves(Bezier& swingCurve, Bezier& supportYaw, Bezier& swingYaw, const Foot& lift,
                            const Foot& land, bool leftSupports, double stepHeight, float theta, float T);

  // Footstep plan and ZMP reference.
  void footGenerator2(double x, double y, float turn, int n, double T, Foot left, Foot right);
  // The samples stay in a buffer the walk keeps, valid until the next call.
  const ZMP* zmpGenerator2(int n, double dt, double ignored, int& count);
  // Length of the last reference array (written samples plus the zero tail).
  std::size_t referenceSize() const { return zmpBuffer.size(); }

  // The period a plan can use: at least two samples and fewer than the
  // records of comSamples.
  double boundedPeriod(double p) const;

  double accumError[2];
  double hipWidth;
  Foot leftSteps[kMaxSteps];
  Foot rightSteps[kMaxSteps];
  std::unique_ptr<CoM[]> comSamples;
  int previewHorizon;
  // The gains depend on the matrix file only: read and derived once per set of files.
  const ResourceMap* previewGainsFrom = nullptr;
  double previewGains[kMaxHorizon + 1];
  double B[3];
  double C[3];
  double A[3][3];
  double Kp[4];
  double Ac[4][4];
  double Bp[4];
  double Xp[4];
  double cl;
  double sampleTime;
  Foot startLeft;
  Foot startRight;
  float jointTargets[22];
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
  double comHeight;
  double turn;
  double pitchOffset;
  double pitchDivisor;
  double rollDivisor;
  double maxStepChange;
  bool pendulumHeight;
  double lastPeriod;
  double lastStepX;
  double lastStepY;
  double lastTurn;
  CoM lastCom;
  Vector prevAccumError;
  CoM comState;
  Foot prevStartLeft;
  Foot prevStartRight;
  Foot liftLeft;
  Foot liftRight;
  bool stepChanged;
  bool optimizationMode;
  double optimizationParams[5];
  float jointOffsets[4];  // hip roll, hip pitch, ankle roll, ankle pitch
  double stepStartTime;
  bool analyticStartedX;
  bool analyticStartedY;
  float analyticBoundary[4];  // start time, end time, start position, end position
  float analyticSavedX[4];
  float analyticSavedY[4];
  bool analyticMode;

  // Records 0..planSamples of comSamples belong to the current step.
  int planSamples;
  // Where the matrix file is looked up.
  const ResourceMap* matrixFiles = agent::res;

 private:
  void plan(double now);
  void commandTurnAndSteps(double period, double x, double y, double turn, double maxTurnChange, double maxTurn);
  float jointSpeed(int joint, double target);
  // Six leg angles into legAngles, with the walk's signs.
  void solveLeg(int leg, const Vector3f& position, const Vector3f& orientation);
  void correctFoot(Vector3f& v, double pitch, double roll) const;

  // Plan buffers, allocated once and reused.
  std::vector<ZMP> zmpBuffer;
  std::vector<CoM> controllerBuffer;
  std::vector<double> previewSums;  // the preview term of each step of one axis
  std::vector<double> axisSamples;  // one axis's reference samples, for the preview sums
  std::vector<float> legAngles;
};

#endif
