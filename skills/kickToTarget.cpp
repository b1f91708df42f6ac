/*
 * Walks to a spot behind the ball and then plays a fixed chain of pose, kick step and keyframe
 * kick. The pointer current is the whole state: execute() lets a running kick phase finish, starts
 * its successor in the cycle after that, and otherwise plans a walk. Walk commands all pass
 * through sendWalk(), which also points current back at the walk, and that is how the chain closes
 * after the kick. init() must leave current on the walk, or execute() would resume in the middle
 * of the chain.
 */
#include "skills/kickToTarget.h"

#include <cmath>
#include <cstdio>

#include "geometry/Angle.h"
#include "geometry/Singleton.h"
#include "physics/AgentModel.h"
#include "skills/MDLParser.h"
#include "skills/ShootPointApproach.h"
#include "world/Player.h"
#include "world/WorldState.h"

char kickToTarget::buffer[1024];

namespace {

float targetOwnOrientation(const WorldState& ws) { return ws.getMe() ? ws.getMe()->orientation : 0.0f; }

double targetComHeightFor(unsigned int robotType) {
  return robotType == 0 || robotType == 2 || robotType == 4 ? 0.2 : 0.22;
}

}  // namespace

kickToTarget::kickToTarget()
    : Behavior("kickTotarget"),
      current(nullptr),
      kick(nullptr),
      minX(0.165f),
      maxX(0.19f),
      minY(0),
      maxY(0.025f),
      unusedFifth(0),
      backDist(0.18f),
      footOffset(0.035f),
      unusedEighth(0) {
  // current, and kick below, only point at behaviors owned by this object.
  current = &walk;
  kickWalk.init();
  ownedKick.reset(MDLParser::parse(getRobotTypeBehavior("movs/type%d/kick/superKick.xml"), false));
  kick = ownedKick.get();
  kick->setName("superKick");
  // The window and the walking distance move together: backDist has to lie between minX and maxX,
  // or the approach would aim at a spot from which kickCondition() fails.
  if (Singleton<AgentModel>::getInstance().robotType == 4) {
    minX = 0.185f;
    maxX = 0.21f;
    backDist = 0.21f;
  }
}

kickToTarget::~kickToTarget() = default;

char* kickToTarget::getRobotTypeBehavior(const char* format) {
  // The next call overwrites the result, so it must be used or copied before then. The format
  // needs exactly one integer placeholder.
  std::snprintf(buffer, sizeof buffer, format, static_cast<int>(Singleton<AgentModel>::getInstance().robotType));
  return buffer;
}

void kickToTarget::init() {
  walk.init();
  pose.init();
  kickWalk.init();
  kick->init();
  current = &walk;
}

// Quadrants with the borders 0 and 90 in region 1, 180 in region 2 and -90 in region 3. Values
// outside the listed ranges count as region 1.
int kickToTarget::whatregion(float angle) {
  if (angle >= 0 && angle <= 90) return 1;
  if (angle > 90 && angle <= 180) return 2;
  if (angle >= -90 && angle < 0) return 3;
  if (angle > -180 && angle < -90) return 4;
  return 1;
}

Vector kickToTarget::thetaToSpeed(float fwd, float back, float left, float right, float theta) {
  const float t = Tan(theta);
  float x, y;
  // Below 45 degrees from the x axis the forward or backward limit is used in full and y follows;
  // otherwise the sideways limit leads. Theta 120 with left 0.5 gives y = 0.5 and x = -0.29. The
  // signs come out right only because back and right are passed as negatives.
  if (std::fabs(t) <= 1) {
    const bool backward = (theta > 90 && theta <= 180) || (theta > -180 && theta < -90);
    x = backward ? back : fwd;
    y = x * t;
  } else {
    y = theta > -180 && theta < 0 ? right : left;
    x = y / t;
  }
  return Vector(x, y);
}

void kickToTarget::sendWalk(double period, double x, double y, double turn, double stepHeight) {
  current = &walk;
  lastWalkCommand.period = period;
  lastWalkCommand.x = x;
  lastWalkCommand.y = y;
  lastWalkCommand.turn = turn;
  lastWalkCommand.fastTurn = false;
  walk.setWalkParameter(period, x, y, turn, false);
  walk.stepHeight = stepHeight;
  walk.comHeight = targetComHeightFor(Singleton<AgentModel>::getInstance().robotType);
}

void kickToTarget::pathController(Vector /*target*/, float /*dir*/, Vector next, float speed, bool toPoint,
                                  float dirOffset, float heading) {
  // Only the planner's next waypoint steers the walk; target and dir have no influence here.
  const ShootPointApproach::Command c = ShootPointApproach::toward(next, speed, toPoint, dirOffset, heading, false);
  sendWalk(0.14, c.x, c.y, c.turn, 0.07);
}

void kickToTarget::gototarget(Vector target, float dir, float planArg, float speed, bool toPoint, float dirOffset,
                              float heading, bool flagA, bool flagB, bool flagC, Circle extra) {
  const Vector next = planner.pathPlanningtotarget(target, dir, planArg, flagA, flagB, flagC, extra);
  const WorldState& ws = Singleton<WorldState>::getInstance();
  // Within 0.1 of the target the call switches to an explicit heading, which is dir plus dirOffset
  // if toPoint was asked for and the caller's heading otherwise.
  if (ws.myPosition.getDistanceTo(target) < 0.1f)
    pathController(target, dir, next, speed, false, dirOffset,
                   toPoint ? GetNormalizeAngleDeg(dirOffset + dir) : heading);
  else
    pathController(target, dir, next, speed, toPoint, dirOffset, heading);
}

void kickToTarget::gotoshootpoint(Vector target, Vector offset, float back, bool flagB, bool flagC) {
  const Vector me = Singleton<WorldState>::getInstance().myPosition;
  const ShootPointApproach::Plan p = ShootPointApproach::plan(target, offset, back);
  const Vector next =
      planner.pathPlanningtotarget(p.aim, p.dir, p.planArg, p.ahead, flagB, flagC, Circle(Vector(0, 0), 0));
  // The distance is measured to the planned aim point, not to the ball or the goal.
  if (me.getDistanceTo(p.aim) > 0.1f)
    pathController(p.aim, p.dir, next, p.speed, true, 0, 0);
  else
    pathController(p.aim, p.dir, next, p.speed, false, 0, GetNormalizeAngleDeg(p.dir));
}

void kickToTarget::walkCall(double x, double y, double turn, double /*unused*/, double stepHeight, double period) {
  // The limit 127.5 is 1.5 * 85, so the command does not jump at 85. With period 0.14, turn 40
  // gives 60 * 0.14 = 8.4, and x = 0.5 gives 0.056.
  const double turnCommand = turn > 85 ? 127.5 : turn < -85 ? -127.5 : 1.5 * turn;
  sendWalk(period, 1.6 * x * period * 0.5, y * period * 0.5, turnCommand * period, stepHeight);
}

bool kickToTarget::kickCondition(Vector ball, Vector target) {
  const WorldState& ws = Singleton<WorldState>::getInstance();
  const float orientation = targetOwnOrientation(ws);
  // The kicking foot is taken as footOffset to the robot's left, and the window is measured from
  // there.
  const Vector foot = ws.myPosition + Vector(0, footOffset).rotate(orientation);
  const float dir = (target - ball).getDirection();
  const Vector b = Vector(ball).globalToRelative(foot, orientation);
  // Absolute values alone would also accept a ball behind the foot. The two angle limits rule that
  // out, since together they keep the ball within 10 degrees of the robot's facing. An orientation
  // of 178 and a direction of -179 differ by 3, not 357.
  const float bx = std::fabs(b.getX()), by = std::fabs(b.getY());
  // Differences of directions are taken the short way round.
  return minX <= bx && bx <= maxX && minY <= by && by <= maxY &&
         std::fabs(GetNormalizeAngleDeg(orientation - dir)) < 5 &&
         std::fabs(GetNormalizeAngleDeg((ball - foot).getDirection() - dir)) < 5;
}

void kickToTarget::execute() {
  // A kick phase that has finished falls through to the transitions below.
  if ((current == kick || current == &pose || current == &kickWalk) && !current->finished()) {
    current->execute();
    return;
  }
  const WorldState& ws = Singleton<WorldState>::getInstance();
  const Vector ball = ws.ball->finalPosition.to2d();
  const Vector target = ws.getFrontCenterGoal().to2d();

  // Tested only while walking, so a finished kick is followed by at least one walk cycle before
  // the next chain can start.
  if (current == &walk && kickCondition(ball, target)) {
    pose.init(Vector3f(0, 0.055f, -0.2f), Vector3f(0, -0.055f, -0.2f), 0.02f, Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    current = &pose;
    current->execute();
    return;
  }
  if (current == &pose) {
    // Target and planner are set between init() and Start(), so the step begins with both in
    // place.
    kickWalk.init();
    kickWalk.SetTarget(target);
    kickWalk.SetPlanner(OmniWalkPrevCtrl::WALK_KICK_0);
    kickWalk.Start(0);
    current = &kickWalk;
    current->execute();
    return;
  }
  if (current == &kickWalk) {
    current = kick;
    kick->init();
    kick->execute();
    return;
  }
  // Uses the same footOffset as kickCondition(), so the approach and the window must be changed
  // together. This call also makes the walk current, which the next line relies on.
  gotoshootpoint(target, Vector(0, footOffset), backDist, true, false);
  current->execute();
}
