#ifndef SKILLS_OMNIWALKPREVCTRL_H
#define SKILLS_OMNIWALKPREVCTRL_H

#include <memory>
#include <vector>

#include "geometry/MatrixMxN.h"
#include "geometry/Resources.h"
#include "geometry/Vector.h"
#include "geometry/Vector3f.h"
#include "physics/InverseKinematics.h"
#include "physics/PID.h"
#include "skills/Behavior.h"

class CFootstepPlanner;
class CFreeWalkPlanner;
class CWalkKickPlanner;
class CWalkToKickPlanner;

// The kick-approach walk: the centre of mass moves by cart-table ZMP preview
// control (one step per 0.02 s cycle, 50 samples of preview) over a queue of
// planned footsteps, and both legs follow by inverse kinematics. Walk frame:
// x forward, y left, metres; its origin moves to the COM at every ordinary
// step end.
class OmniWalkPrevCtrl : public Behavior {
 public:
  // COM state per axis: position, velocity, acceleration (3x1); z unused.
  struct com {
    com() : x(3, 1), y(3, 1), z(1, 1) {}
    MatrixMxN x;
    MatrixMxN y;
    MatrixMxN z;
  };

  enum ePlanner : int {
    FREE_WALK = 0,
    WALK_KICK_0 = 1,
    WALK_KICK_1 = 2,
    WALK_KICK_2 = 3,
    WALK_KICK_3 = 4,
    WALK_TO_KICK = 5
  };

  OmniWalkPrevCtrl();
  ~OmniWalkPrevCtrl() override;
  OmniWalkPrevCtrl(const OmniWalkPrevCtrl&) = delete;
  OmniWalkPrevCtrl& operator=(const OmniWalkPrevCtrl&) = delete;

  void init() override;
  void execute() override;
  bool finished() override;

  bool load(const char* name);
  void SetPlanner(ePlanner p);
  void SetTarget(Vector t) { target = t; }
  // Starts from standing: foot 0 puts the right foot, 1 the left foot down
  // alone after the opening double support.
  void Start(int foot);
  // Restarts the planning from the measured feet while moving.
  void Change();
  bool Aborted();

  // One preview-control step of both axes.
  void ComputeCOM(float t, bool fromStart);
  // Step end: the frame moves to the COM and the planner plans anew.
  void Replan();
  void ComputeFeetRel2Pelvis(Vector3f& pelvis, Vector3f& left, Vector3f& right, Vector3f& leftOrientation,
                             Vector3f& rightOrientation);
  std::vector<float> LegInvKin(int leg, Vector3f position, Vector3f orientation);
  void ComputePose(Vector3f leftPosition, Vector3f leftOrientation, Vector3f rightPosition,
                   Vector3f rightOrientation);
  void UpdatePose();

  Vector3f GetLFoot();
  Vector3f GetRFoot();
  int GetPrevSupport();
  Vector GetPosition() const { return Vector(nextCom.x.Get(0, 0), nextCom.y.Get(0, 0)); }
  Vector GetVelocity() const { return Vector(nextCom.x.Get(1, 0), nextCom.y.Get(1, 0)); }
  Vector GetAceleration() const { return Vector(nextCom.x.Get(2, 0), nextCom.y.Get(2, 0)); }
  Vector GetPrevU() const { return Vector(controlX, controlY); }
  Vector GetPrevAccumError() const { return Vector(errorSumX, errorSumY); }
  void SetPosition(Vector v) { storedPosition = v; }
  void SetVelocity(Vector v) { storedVelocity = v; }
  void SetAceleration(Vector v) { storedAcceleration = v; }
  void SetPrevSupport(int s) { storedSupport = s; }
  void SetLFoot(Vector3f v) { storedLeftFoot = v; }
  void SetRFoot(Vector3f v) { storedRightFoot = v; }
  void SetPrevU(Vector v) { storedControl = v; }
  void SetPrevAccumError(Vector v) { storedErrorSum = v; }

  com currentCom;
  com nextCom;
  CWalkKickPlanner* walkKickPlanner;
  CWalkToKickPlanner* walkToKickPlanner;
  float pitchOffset;
  float inclinationDivisor;
  CFootstepPlanner* currentPlanner;
  bool walkToKickMode;
  int stepCount;
  int lastStep;  // stepCount whose step end finishes the walk; -1 none
  float jointTargets[22];
  PID pids[22];
  float jointAngles[22];
  float jointSpeeds[22];
  InverseKinematics ik;
  float stepTime;
  CFreeWalkPlanner* freeWalkPlanner;
  MatrixMxN A;
  MatrixMxN B;
  MatrixMxN C;
  MatrixMxN Gp;
  MatrixMxN Kp;
  const ResourceMap* matricesFrom = nullptr;  // read at the first start per set of files, kept
  Vector storedPosition;
  Vector storedVelocity;
  Vector storedAcceleration;
  Vector3f storedLeftFoot;
  Vector3f storedRightFoot;
  int storedSupport;
  Vector storedControl;
  Vector storedErrorSum;
  Vector target;
  float controlX;
  float controlY;
  float errorSumX;
  float errorSumY;

  // Where the matrix file is looked up.
  const ResourceMap* matrixFiles = agent::res;

 private:
  void queueFromFeet(int support, const Vector3f& left, const Vector3f& right);
  void sendZeroSpeeds();
  void axisStep(MatrixMxN& state, MatrixMxN& next, float control);

  // Working storage of the cycle, allocated once.
  MatrixMxN zmpScratch;
  MatrixMxN stateScratch;
  std::vector<float> legAngles;
};

#endif
