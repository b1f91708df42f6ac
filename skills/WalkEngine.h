#ifndef SKILLS_WALKENGINE_H
#define SKILLS_WALKENGINE_H

#include <vector>

#include "geometry/MatrixMxN.h"
#include "geometry/Resources.h"
#include "geometry/Vector3f.h"
#include "physics/InverseKinematics.h"
#include "physics/PID.h"
#include "skills/Behavior.h"

class FootstepPlanner;

// A preview-control walk over a queue of planned footsteps: one cart-table
// ZMP preview step of the centre of mass per 0.02 s cycle toward the support
// positions planned for the next second, both legs by inverse kinematics.
// One of five footstep planners feeds it. Walk frame: x forward, y left,
// metres, fixed at the start of the walk.
class WalkEngine : public Behavior {
 public:
  // COM state per axis: position, velocity, acceleration (3x1); z unused.
  struct com {
    com() : x(3, 1), y(3, 1), z(1, 1) {}
    MatrixMxN x;
    MatrixMxN y;
    MatrixMxN z;
  };

  enum EPlanner : int { FREE_WALK = 0, DRIBBLE = 1, OMNI_DRIBBLE = 2, FRONT_KICK = 3, RUN = 4 };

  explicit WalkEngine(unsigned int robotType);
  ~WalkEngine() override;
  WalkEngine(const WalkEngine&) = delete;
  WalkEngine& operator=(const WalkEngine&) = delete;

  void init() override;
  void execute() override;
  bool finished() override;

  bool load(const char* name);
  // Starts from rest with the current planner.
  void Start(int foot);
  // The new planner continues the current walk from its first four
  // footsteps; refused for an unknown planner or a walk not started.
  void ChangePlanner(EPlanner n);
  void ChangeVelocity(float period, float vx, float vy, float vturn);
  void ChangeParams(std::vector<float>& params);
  int GetPlannerID();
  // Foot of the current footstep (0 right, 1 left, 2 both); 2 before a start.
  int GetLastFoot();

  // The current footstep ends in this cycle.
  bool IsEndOfStep();
  void EndOfStep();
  // One preview-control step of both axes; references from footstep 0 or,
  // when not fromStart, from the current footstep.
  void ComputeCOM(float t, bool fromStart);
  // Tilts of the leg and trunk axes; nothing depends on them.
  void ComputeActiveBalance();
  Vector3f GetFeet2Hip();
  Vector3f GetHip2Neck();

  float PredictEffector(int joint, float angle, float target);
  std::vector<float> LegInvKin(int leg, Vector3f position, Vector3f orientation);
  void ComputePose(Vector3f leftPosition, Vector3f leftOrientation, Vector3f rightPosition,
                   Vector3f rightOrientation);
  void UpdatePose();
  void ComputeFeetRel2Pelvis(Vector3f& pelvis, Vector3f& left, Vector3f& right, Vector3f& leftOrientation,
                             Vector3f& rightOrientation);

  unsigned int robotType;
  com currentCom;
  com nextCom;
  FootstepPlanner* currentPlanner;
  float jointTargets[22];
  PID pids[22];
  float jointAngles[22];
  float jointSpeeds[22];
  InverseKinematics ik;
  float stepTime;
  FootstepPlanner* planners[5];
  float comHeight;
  float hipWidth;
  MatrixMxN A;
  MatrixMxN B;
  MatrixMxN C;
  MatrixMxN Gp;
  MatrixMxN Kp;
  float controlX;
  float controlY;
  float errorSumX;
  float errorSumY;
  float legTilt[2];
  float trunkTilt[2];

  // Where the matrix files are looked up.
  const ResourceMap* matrixFiles = agent::res;

 private:
  void sendZeroSpeeds();
  void axisStep(MatrixMxN& state, MatrixMxN& next, float control);
  bool hasCurrentStep() const;

  // Working storage of the cycle, allocated once.
  MatrixMxN zmpScratch;
  MatrixMxN stateScratch;
  std::vector<float> legAngles;
};

#endif
