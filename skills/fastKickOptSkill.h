#ifndef SKILLS_FASTKICKOPTSKILL_H
#define SKILLS_FASTKICKOPTSKILL_H

#include <memory>

#include "agent/omniMidLevelSkill.h"
#include "geometry/Circle.h"
#include "geometry/Vector.h"
#include "skills/Behavior.h"
#include "skills/IKPose.h"
#include "skills/OmniWalkPrevCtrl.h"
#include "skills/OmniWalkZMP.h"

// The approach-and-kick variant for tuning a walk-integrated kick: approach
// with its own walk, leg pose, keyframe crouch, ball placed by a trainer
// command, one tunable transition step of the preview-control walk, keyframe
// kick. The six kick parameters are the tuning variables; a tuning process
// sets them between runs.
class fastKickOptSkill : public Behavior {
 public:
  fastKickOptSkill();
  ~fastKickOptSkill() override;
  fastKickOptSkill(const fastKickOptSkill&) = delete;
  fastKickOptSkill& operator=(const fastKickOptSkill&) = delete;

  void init() override;
  void execute() override;
  bool finished() override { return true; }

  static char* getRobotTypeBehavior(const char* format);
  static int whatregion(float angle);
  static Vector thetaToSpeed(float fwd, float back, float left, float right, float theta);
  void goToTargetChallenge_opti(Vector target, float dir, float planArg, float speed, bool toPoint, float dirOffset,
                                float heading, bool flagA, bool flagB, bool flagC, Circle extra);
  void goToShootPointChallenge_opti(Vector target, Vector offset, float backDist, bool flagB, bool flagC);
  void pathController_opti(Vector target, float dir, Vector next, float speed, bool toPoint, float dirOffset,
                           float heading);
  void ZMPWalkOmniCall_opti(double x, double y, double turn, double unused, double stepHeight, double period);
  // The ball relative to the torso, as (x, -y).
  Vector convertBallFromHeadToTorso_opti();

  // The transition step's duration as the planner takes it: at least 0.32 s,
  // whole hundredths, an even count of them.
  static float roundStepDuration(float d);
  static float clampStepAngle(float a);

  OmniWalkZMP walk;
  omniMidLevelSkill planner;
  Behavior* current;
  IKPose pose;
  OmniWalkPrevCtrl kickWalk;
  Behavior* zeroPose;
  Behavior* kick;
  float stepX;
  float stepY;
  float stepAngle;     // radians
  float stepDuration;  // seconds
  float ballOffsetX;
  float ballOffsetY;
  // The kick target, taken at the first execute().
  Vector previousKickTarget;
  bool kickTargetSet;

 private:
  // False when the skill is busy with something the walk may not interrupt.
  bool takeWalk();
  void sendWalk(double period, double x, double y, double turn, double stepHeight);

  std::unique_ptr<Behavior> ownedZeroPose;
  std::unique_ptr<Behavior> ownedKick;
  static char buffer[1024];
};

#endif
