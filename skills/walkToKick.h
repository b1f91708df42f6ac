#ifndef SKILLS_WALKTOKICK_H
#define SKILLS_WALKTOKICK_H

#include <memory>
#include <string>
#include <vector>

#include "geometry/Circle.h"
#include "geometry/Vector.h"
#include "geometry/Vector3f.h"
#include "skills/Behavior.h"

class OmniWalkZMP;
class OmniWalkPrevCtrl;
class IKPose;
class omniMidLevelSkill;

// A test of a keyframe kick started out of walking: walks with its own main
// walk to a shooting point behind the ball for a shot at (14, -9); after 3 s,
// at a chosen moment of a step, it places the ball beside the robot with a
// trainer command and starts the kick "bKick17mRight".
class walkToKick : public Behavior {
 public:
  walkToKick();
  ~walkToKick() override;

  void init() override;
  void execute() override;
  bool finished() override { return true; }

  void walkCall(double vx, double vy, double turnRate, double extra, double stepHeight, double period);
  void pathController(Vector target, float angle, Vector walkPoint, float speed, bool faceWalkPoint,
                      float angleOffset, float heading);
  void gototarget(Vector target, float angle, float value, float speed, bool faceWalkPoint, float angleOffset,
                  float heading, bool flag1, bool flag2, bool flag3, Circle obstacle);
  void gotoshootpoint(Vector target, Vector offset, float distance, bool flag1, bool flag2);
  static Vector thetaToSpeed(float forward, float backward, float left, float right, float theta);
  static int whatregion(float angle);
  // The planner's margin around the ball at this distance from it.
  static float plannerMargin(float ballDistance);
  // The pattern with its one "%d" replaced by the robot type; empty for a
  // pattern with no "%d", several, or any other "%" directive.
  std::string getRobotTypeBehavior(const char* pattern) const;

  // A ball placement: x, y relative to the robot, z the moment within a
  // walk step at which the ball is placed. Only the first one is used.
  void addBallPlacement(const Vector3f& p) { ballPlacements.push_back(p); }

  std::unique_ptr<OmniWalkZMP> zmpWalk;
  std::unique_ptr<omniMidLevelSkill> pathPlanner;
  Behavior* current;
  std::unique_ptr<IKPose> legPose;
  std::unique_ptr<OmniWalkPrevCtrl> kickApproach;
  std::unique_ptr<Behavior> kick;
  std::vector<Vector3f> ballPlacements;
  // Where the placed ball's x and y are written; nothing is written while
  // they are null.
  float* placedBallX;
  float* placedBallY;
  bool kicked;
  float startTime;

 private:
  void commandWalk(double period, double x, double y, double turn, double stepHeight);
};

#endif
