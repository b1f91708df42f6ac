#ifndef AGENT_MIDLEVELSKILLS_H
#define AGENT_MIDLEVELSKILLS_H

#include "geometry/Vector.h"

// Closed-loop controllers that bring the player to a point and then turn it
// to a wanted final direction. Each call reads the world model once and
// answers a turn command (first output) and speed command(s) for a walk; the
// caller calls again every cycle. One object per process (Singleton, or the
// pointer agent::mls). Every controller keeps its phase in flags of its own
// that all callers share.
class MidLevelSkills {
 public:
  MidLevelSkills() = default;
  virtual ~MidLevelSkills() {}

  // Forward or backward (with hysteresis) to `target`, then turn to `direction`.
  bool goToPoint(double& turn, double& speed, double trh, double direction, Vector target, float S,
                 bool allowBackWalk);
  bool goToPointForwardWalk(double& turn, double& speed, double trh, double direction, Vector target, float S);
  bool goToPointSideWalkRight(double& turn, double& speed, double trh, double direction, Vector target, float S);
  bool goToPointSideWalkLeft(double& turn, double& speed, double trh, double direction, Vector target, float S);
  bool goToPointBackWalk(double& turn, double& speed, double trh, double direction, Vector target, float S);
  // Picks among the four walks by predicted arrival time.
  bool goToPointOmniDirectional(double& turn, double& forwardSpeed, double& sideSpeed, double trh, double direction,
                                Vector target, float S);
  bool goToBall(double& turn, double& speed, double trh, double direction, Vector target);
  // Gets `d` behind the ball as seen from `target`; the unnamed arguments are not read.
  bool goToBehind(double& turn, double& speed, Vector target, Vector, float d, float, float trh, bool);

  double predoctTimeGoToPointForwardWalk(double trh, double direction, Vector target);
  bool isPointInMyWay(Vector P, Vector T, float r);
  Vector clacAvoidTarget(Vector O, Vector T, float r);
  Vector calcApproachBallPoint(Vector T, float d);
  double calculateReduseOfCurve(Vector T);

  double predictedTimeSideRight = 0;
  double predictedTimeSideLeft = 0;
  double predictedTimeBack = 0;
  double predictedTimeForward = 0;
  double chosenWalkTime = 10000000;
  int chosenWalk = 0;  // 0 side walk right, 1 side walk left, 2 back walk, 3 forward walk
};

#endif
