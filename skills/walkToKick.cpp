/*
 * Walks the robot to a point behind the ball and, at a set moment of a step, moves the ball by
 * command and starts a keyframe kick. Each execute() either continues a running kick, starts one,
 * or plans a path and turns it into walk parameters. The member current records which behaviour
 * drives the robot: commandWalk() sets it to the walk, and execute() sets it to the kick. init()
 * restarts the 3 s delay and permits one new kick.
 */
#include "skills/walkToKick.h"

#include <algorithm>
#include <cmath>

#include "agent/Actions.h"
#include "agent/omniMidLevelSkill.h"
#include "geometry/Angle.h"
#include "geometry/Singleton.h"
#include "physics/AgentModel.h"
#include "skills/IKPose.h"
#include "skills/MDLParser.h"
#include "skills/OmniWalkPrevCtrl.h"
#include "skills/OmniWalkZMP.h"
#include "world/Player.h"
#include "world/WorldState.h"

namespace {

unsigned int robotType() { return Singleton<AgentModel>::getInstance().robotType; }

WorldState& walkToKickWorld() { return Singleton<WorldState>::getInstance(); }

float normalised(float a) { return static_cast<float>(normalizeAngle(a)); }

}  // namespace

// The kick file is picked by the robot type at construction, so a later change of type does not
// reload it.
walkToKick::walkToKick()
    : Behavior("walkToKick"),
      zmpWalk(new OmniWalkZMP()),
      pathPlanner(new omniMidLevelSkill()),
      current(nullptr),
      legPose(new IKPose()),
      kickApproach(new OmniWalkPrevCtrl()),
      placedBallX(nullptr),
      placedBallY(nullptr),
      kicked(false),
      startTime(0) {
  kickApproach->init();
  kick.reset(MDLParser::parse(getRobotTypeBehavior("movs/type%d/kick/oKick20RightRPF.xml"), false));
  kick->setName("bKick17mRight");
}

// Defined here because the header only forward-declares the owned types, and unique_ptr needs them
// complete to delete them.
walkToKick::~walkToKick() = default;

std::string walkToKick::getRobotTypeBehavior(const char* pattern) const {
  if (pattern == nullptr) return std::string();
  const std::string p(pattern);
  const std::size_t at = p.find('%');
  // The size test comes before p[at + 1] is read, so a pattern ending in a percent sign gives an
  // empty string. For type 3, "movs/type%d/kick" becomes "movs/type3/kick".
  if (at == std::string::npos || at + 1 >= p.size() || p[at + 1] != 'd') return std::string();
  if (p.find('%', at + 2) != std::string::npos) return std::string();
  return p.substr(0, at) + std::to_string(robotType()) + p.substr(at + 2);
}

void walkToKick::init() {
  zmpWalk->init();
  legPose->init();
  kickApproach->init();
  kick->init();
  startTime = walkToKickWorld().clockTime;
  kicked = false;
}

void walkToKick::execute() {
  // A started kick is never interrupted by the walk; once it has finished, control falls through
  // and walking resumes.
  if (current == kick.get() && !kick->finished()) {
    kick->execute();
    return;
  }
  WorldState& ws = walkToKickWorld();
  const float t = ws.clockTime;
  if (t - startTime > 3 && !ballPlacements.empty() && current == zmpWalk.get() && !kicked &&
      zmpWalk->liftLeft.support) {
    const Vector3f p = ballPlacements.front();
    const float phase = static_cast<float>(t - zmpWalk->stepStartTime);
    // The placement's z is compared with the time since the step began: 0.06 matches from about
    // 0.05 to 0.07 s. If no cycle hits the window, kicked stays false and a later step with left
    // support can still match.
    if (std::fabs(p.z - phase) <= 0.01f) {
      current = kick.get();
      kick->init();
      const Vector3f own = ws.myTruePosition;
      const float x = own.x + p.x, y = p.y - own.y;
      Singleton<Actions>::getInstance().MoveBall(Vector3f(x, y, 0.05f), Vector3f(0, 0, 0));
      if (placedBallX) *placedBallX = x;
      if (placedBallY) *placedBallY = y;
      kicked = true;
      // Runs the kick in the same cycle that places the ball, instead of giving the walk one more
      // turn.
      current->execute();
      return;
    }
  }
  gotoshootpoint(Vector(14, -9), Vector(0, 0.025f), 0.2f, true, false);
  if (current) current->execute();
}

float walkToKick::plannerMargin(float ballDistance) { return ballDistance <= 2 ? 0.15f : 0.0f; }

// Builds the shooting point S from the line ball to target: P lies distance behind the ball on
// that line, and offset then shifts it in the line's own frame with y negated. With the ball at
// (0, 0), target (10, 0), distance 0.2 and offset (0, 0.025), S is (-0.2, -0.025).
void walkToKick::gotoshootpoint(Vector target, Vector offset, float distance, bool flag1, bool flag2) {
  const WorldState& ws = walkToKickWorld();
  const Vector B = ws.ballPosition, M = ws.myPosition;
  const float D = (target - B).getDirection();
  const float dB = M.getDistanceTo(B);
  const Vector P = Vector(-distance, 0).relativeToGlobal(B, D);
  const Vector S = Vector(offset.x, -offset.y).relativeToGlobal(P, D);
  // The speed falls with the remaining distance: 0.3 m away gives 0.4, and from 0.9 m on
  // pathController() limits it to 1.
  const float k = static_cast<float>(static_cast<double>(M.getDistanceTo(S)) + 0.1);
  const bool inFront = Vector(M).globalToRelative(B, D).x > 0;
  const Vector W = pathPlanner->pathPlanningtotarget(S, D, plannerMargin(dB), inFront, flag1, flag2,
                                                     Circle(Vector(0, 0), 0));
  // Far from S the robot faces where it walks; within 0.1 m it turns to the shot direction
  // instead.
  if (ws.myPosition.getDistanceTo(S) > 0.1f)
    pathController(S, D, W, k, true, 0, 0);
  else
    pathController(S, D, W, k, false, 0, GetNormalizeAngleDeg(D));
}

void walkToKick::gototarget(Vector target, float angle, float value, float speed, bool faceWalkPoint,
                            float angleOffset, float heading, bool flag1, bool flag2, bool flag3, Circle obstacle) {
  const Vector W = pathPlanner->pathPlanningtotarget(target, angle, value, flag1, flag2, flag3, obstacle);
  if (walkToKickWorld().myPosition.getDistanceTo(target) > 0.1f) {
    pathController(target, angle, W, speed, faceWalkPoint, angleOffset, heading);
  } else {
    // Close to the target the bearing of the walk point changes sharply with small movements, so a
    // fixed final heading replaces it.
    const float h = faceWalkPoint ? GetNormalizeAngleDeg(angleOffset + angle) : heading;
    pathController(target, angle, W, speed, false, angleOffset, h);
  }
}

void walkToKick::pathController(Vector, float, Vector walkPoint, float speed, bool faceWalkPoint,
                                float angleOffset, float heading) {
  const WorldState& ws = walkToKickWorld();
  const Player* me = ws.getMe();
  const float own = me ? me->orientation : 0.0f;
  const float rho = ws.getRelDir(walkPoint);
  // Both branches yield the turn still needed, in degrees, relative to the robot's own
  // orientation; errors up to 1 degree are dropped below so that it doesn't keep correcting.
  float tau = faceWalkPoint ? normalised(normalised((walkPoint - ws.myPosition).getDirection() - own) - angleOffset)
                            : normalised(heading - own);
  if (std::fabs(tau) <= 1) tau = 0;
  const double s = std::min(std::fabs(speed), 1.0f);
  const double c = std::fabs(Cos(rho)), sn = std::fabs(Sin(rho));
  // Weighting by cosine and sine gives a velocity along rho of length 0.7 s forwards, 0.5 s
  // backwards or 0.6 s sideways. At rho = 30 and s = 1 it is (0.606, 0.35).
  const Vector v = thetaToSpeed(static_cast<float>(0.7 * s * c), static_cast<float>(-0.5 * s * c),
                                static_cast<float>(0.6 * s * sn), static_cast<float>(-0.6 * s * sn), rho);
  const float A = 4 * tau;
  // The cap joins the linear part without a jump, as 85 * 1.5 * 0.14 = 17.85. An error of 10
  // degrees gives 8.4, and the cap holds beyond 21.25 degrees.
  const double turn = A > 85 ? 17.85 : (A < -85 ? -17.85 : A * 1.5 * 0.14);
  commandWalk(0.14, v.x * 1.6 * 0.14 * 0.5, -v.y * 0.14 * 0.5, turn, 0.07);
}

// Applies the same scaling as pathController() but with a free period, and passes vy on with its
// sign unchanged, whereas pathController() negates it.
void walkToKick::walkCall(double vx, double vy, double turnRate, double, double stepHeight, double period) {
  const double e = turnRate > 85 ? 127.5 : (turnRate < -85 ? -127.5 : 1.5 * turnRate);
  commandWalk(period, 1.6 * vx * period * 0.5, vy * period * 0.5, e * period, stepHeight);
}

// Only selects the walk and sets its parameters; the step itself runs when execute() calls current
// afterwards.
void walkToKick::commandWalk(double period, double x, double y, double turn, double stepHeight) {
  current = zmpWalk.get();
  zmpWalk->setWalkParameter(period, x, y, turn, true);
  zmpWalk->stepHeight = stepHeight;
  const unsigned int type = robotType();
  zmpWalk->comHeight = (type == 1 || type == 3) ? 0.22 : 0.2;
}

Vector walkToKick::thetaToSpeed(float forward, float backward, float left, float right, float theta) {
  const float t = Tan(theta);
  const bool wrapped = theta <= -180 || theta > 180;
  // Within 45 degrees of the forward or backward axis, x is given and y follows from the tangent.
  // Nearer the sideways axis y is given and x is divided by the tangent, which keeps the steep
  // tangent near 90 degrees from blowing up the result.
  if (std::fabs(t) <= 1) {
    if ((theta >= 0 && theta <= 90) || (theta >= -90 && theta < 0) || wrapped) return Vector(forward, forward * t);
    if ((theta > 90 && theta <= 180) || (theta > -180 && theta < -90)) return Vector(backward, backward * t);
  } else if (std::fabs(t) > 1) {
    if ((theta >= 0 && theta <= 180) || wrapped) return Vector(left / t, left);
    if (theta >= -180 && theta < 0) return Vector(right / t, right);
  }
  // Reached when the tangent is not a number, since both comparisons are then false.
  return Vector(0, 0);
}

// Boundaries belong to one region each: 0 and 90 give 1, 180 gives 2, -90 gives 3. Anything
// outside (-180, 180] gives 1.
int walkToKick::whatregion(float a) {
  if (a >= 0 && a <= 90) return 1;
  if (a > 90 && a <= 180) return 2;
  if (a >= -90 && a < 0) return 3;
  if (a > -180 && a < -90) return 4;
  return 1;
}
