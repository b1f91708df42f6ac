#ifndef SKILLS_KICKTOTARGET_H
#define SKILLS_KICKTOTARGET_H

#include <memory>

#include "agent/omniMidLevelSkill.h"
#include "geometry/Circle.h"
#include "geometry/Vector.h"
#include "skills/Behavior.h"
#include "skills/IKPose.h"
#include "skills/OmniWalkPrevCtrl.h"
#include "skills/OmniWalkZMP.h"

// Approach and kick toward the opponent goal's centre: walks with its own ZMP
// walk to a shoot point behind the ball, and once the ball lies in a small
// window in front of the kicking foot with the robot facing the target, runs a
// leg pose, a kick step of the preview-control walk and the keyframe kick
// "superKick" in turn. finished() is always true: the caller may replace it in
// any cycle.
class kickToTarget : public Behavior {
 public:
  // The last command handed to the walk.
  struct WalkCommand {
    double period = 0, x = 0, y = 0, turn = 0;
    bool fastTurn = false;
  };

  kickToTarget();
  ~kickToTarget() override;
  kickToTarget(const kickToTarget&) = delete;
  kickToTarget& operator=(const kickToTarget&) = delete;

  void init() override;
  void execute() override;
  bool finished() override { return true; }

  // `format` with the robot type filled in, in a buffer shared by all calls.
  static char* getRobotTypeBehavior(const char* format);
  static int whatregion(float angle);
  // Walk velocity in direction theta (degrees) inside the box of the four
  // maxima; back and right are negative.
  static Vector thetaToSpeed(float fwd, float back, float left, float right, float theta);
  void pathController(Vector target, float dir, Vector next, float speed, bool toPoint, float dirOffset,
                      float heading);
  void gototarget(Vector target, float dir, float planArg, float speed, bool toPoint, float dirOffset,
                  float heading, bool flagA, bool flagB, bool flagC, Circle extra);
  void gotoshootpoint(Vector target, Vector offset, float backDist, bool flagB, bool flagC);
  void walkCall(double x, double y, double turn, double unused, double stepHeight, double period);

  // Whether the ball lies in the kick window with the robot facing the target.
  bool kickCondition(Vector ball, Vector target);

  OmniWalkZMP walk;
  omniMidLevelSkill planner;
  Behavior* current;
  IKPose pose;
  OmniWalkPrevCtrl kickWalk;
  Behavior* kick;
  float minX, maxX, minY, maxY;
  float unusedFifth;
  float backDist;
  float footOffset;
  float unusedEighth;
  WalkCommand lastWalkCommand;

 private:
  void sendWalk(double period, double x, double y, double turn, double stepHeight);

  std::unique_ptr<Behavior> ownedKick;
  static char buffer[1024];
};

#endif
