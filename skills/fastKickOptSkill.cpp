/*
 * Walks to the ball, kicks it and keeps the phase in the pointer current. The order is walk, pose,
 * zeroPose, kickWalk, kick; execute() runs one cycle of the present phase and moves on when it has
 * finished and its conditions hold. Walking commands pass through takeWalk(), which decides
 * whether the walk may take control, and sendWalk(), which hands over the gait values. init()
 * returns to the walking phase.
 */
#include "skills/fastKickOptSkill.h"

#include <cmath>
#include <cstdio>

#include "agent/Actions.h"
#include "geometry/Angle.h"
#include "geometry/Singleton.h"
#include "physics/AgentModel.h"
#include "physics/Joint.h"
#include "physics/JointId.h"
#include "skills/CWalkToKickPlanner.h"
#include "skills/MDLParser.h"
#include "skills/ShootPointApproach.h"
#include "skills/kickToTarget.h"
#include "world/GameState.h"
#include "world/Player.h"
#include "world/WorldState.h"

char fastKickOptSkill::buffer[1024];

namespace {

// Heading 0 stands in while the own player is not known.
float ownOrientation(const WorldState& ws) { return ws.getMe() ? ws.getMe()->orientation : 0.0f; }

double comHeightFor(unsigned int robotType) {
  return robotType == 0 || robotType == 2 || robotType == 4 ? 0.2 : 0.22;
}

}  // namespace

fastKickOptSkill::fastKickOptSkill()
    : Behavior("kickTotarget"),
      current(nullptr),
      zeroPose(nullptr),
      kick(nullptr),
      stepX(0),
      stepY(0),
      stepAngle(0),
      stepDuration(0.32f),
      ballOffsetX(0),
      ballOffsetY(0),
      kickTargetSet(false) {
  // current does not own what it points at: the walks and the pose are members, and the two parsed
  // behaviours belong to the owned pointers.
  current = &walk;
  kickWalk.init();
  ownedZeroPose.reset(MDLParser::parse("movs/zero/ZeroKick2.xml", true));
  zeroPose = ownedZeroPose.get();
  // The robot type is read here once, so the kick keeps the file chosen at construction.
  ownedKick.reset(MDLParser::parse(getRobotTypeBehavior("movs/type%d/kick/oKick20RightRPF.xml"), false));
  kick = ownedKick.get();
  kick->setName("actualKickBehavior");
}

fastKickOptSkill::~fastKickOptSkill() = default;

char* fastKickOptSkill::getRobotTypeBehavior(const char* format) {
  // The result lies in a buffer shared by all instances, and the next call overwrites it; use or
  // copy the path before then.
  std::snprintf(buffer, sizeof buffer, format, static_cast<int>(Singleton<AgentModel>::getInstance().robotType));
  return buffer;
}

int fastKickOptSkill::whatregion(float angle) { return kickToTarget::whatregion(angle); }

Vector fastKickOptSkill::thetaToSpeed(float fwd, float back, float left, float right, float theta) {
  return kickToTarget::thetaToSpeed(fwd, back, left, right, theta);
}

// zeroPose is not reset here because execute() does so on entering it. The chosen kick target is
// kept as well.
void fastKickOptSkill::init() {
  walk.init();
  pose.init();
  kickWalk.init();
  kick->init();
  current = &walk;
}

// Gives a whole number of 0.02 s cycles, at least 0.32 s. The value is rounded to hundredths and
// an odd count goes up by one: 0.35 becomes 0.36, while 0.344 becomes 0.34. The negated test also
// sends NaN to 0.32.
float fastKickOptSkill::roundStepDuration(float d) {
  if (!(d > 0.32f)) return 0.32f;
  long hundredths = std::lround(static_cast<double>(d) * 100);
  if (hundredths % 2 != 0) ++hundredths;
  return static_cast<float>(hundredths) / 100;
}

// Radians: the step may turn from -45 to 90 degrees.
float fastKickOptSkill::clampStepAngle(float a) {
  if (a < -0.7853982f) return -0.7853982f;
  if (a > 1.5707964f) return 1.5707964f;
  return a;
}

// The walk may replace kickWalk at any moment, but other phases only once they have finished.
// init() runs just on a switch, so a walk already going keeps its rhythm.
bool fastKickOptSkill::takeWalk() {
  if (current == &walk) return true;
  if (current->finished() || current == &kickWalk) {
    current = &walk;
    walk.init();
    return true;
  }
  return false;
}

void fastKickOptSkill::sendWalk(double period, double x, double y, double turn, double stepHeight) {
  walk.setWalkParameter(period, x, y, turn, true);
  walk.stepHeight = stepHeight;
  walk.comHeight = comHeightFor(Singleton<AgentModel>::getInstance().robotType);
}

void fastKickOptSkill::pathController_opti(Vector /*target*/, float /*dir*/, Vector next, float speed, bool toPoint,
                                           float dirOffset, float heading) {
  const ShootPointApproach::Command c = ShootPointApproach::toward(next, speed, toPoint, dirOffset, heading, true);
  if (!takeWalk()) return;
  sendWalk(0.14, c.x, c.y, c.turn, 0.07);
}

void fastKickOptSkill::goToTargetChallenge_opti(Vector target, float dir, float planArg, float speed, bool toPoint,
                                                float dirOffset, float heading, bool flagA, bool flagB, bool flagC,
                                                Circle extra) {
  const Vector next = planner.pathPlanningtotarget(target, dir, planArg, flagA, flagB, flagC, extra);
  const WorldState& ws = Singleton<WorldState>::getInstance();
  // Within 0.1 m of the target the direction to the point is of little use, so toPoint is dropped;
  // if it was asked for, the heading becomes dirOffset + dir instead.
  if (ws.myPosition.getDistanceTo(target) < 0.1f)
    pathController_opti(target, dir, next, speed, false, dirOffset,
                        toPoint ? GetNormalizeAngleDeg(dirOffset + dir) : heading);
  else
    pathController_opti(target, dir, next, speed, toPoint, dirOffset, heading);
}

void fastKickOptSkill::goToShootPointChallenge_opti(Vector target, Vector offset, float back, bool flagB,
                                                    bool flagC) {
  const Vector me = Singleton<WorldState>::getInstance().myPosition;
  const ShootPointApproach::Plan p = ShootPointApproach::plan(target, offset, back);
  const Vector next =
      planner.pathPlanningtotarget(p.aim, p.dir, p.planArg, p.ahead, flagB, flagC, Circle(Vector(0, 0), 0));
  // Farther than 0.1 m the walk heads for the point; nearer, it turns toward the planned
  // direction.
  if (me.getDistanceTo(p.aim) > 0.1f)
    pathController_opti(p.aim, p.dir, next, p.speed, true, 0, 0);
  else
    pathController_opti(p.aim, p.dir, next, p.speed, false, 0, GetNormalizeAngleDeg(p.dir));
}

void fastKickOptSkill::ZMPWalkOmniCall_opti(double x, double y, double turn, double /*unused*/, double stepHeight,
                                            double period) {
  if (!takeWalk()) return;
  // The limits join the slope without a jump, since 1.5 * 85 = 127.5.
  const double turnCommand = turn > 85 ? 127.5 : turn < -85 ? -127.5 : 1.5 * turn;
  // Speeds become amounts per step: with period 0.2, x 0.5 gives 1.6 * 0.5 * 0.2 * 0.5 = 0.08, y
  // 0.5 gives 0.05, and a turn of 40 gives 60 * 0.2 = 12.
  sendWalk(period, 1.6 * x * period * 0.5, y * period * 0.5, turnCommand * period, stepHeight);
}

// Undoes the head's yaw and pitch by rotation alone, without a shift from head to torso. A missing
// joint counts as angle 0. With both angles 0 the result is (v.x, -v.y), so y changes sign.
Vector fastKickOptSkill::convertBallFromHeadToTorso_opti() {
  const AgentModel& model = Singleton<AgentModel>::getInstance();
  const Vector3f& v = Singleton<WorldState>::getInstance().ball->relativePosition;
  const Joint* yaw = model.getJoint(HEAD1);
  const Joint* pitch = model.getJoint(HEAD2);
  const double psi = Deg2Rad(yaw != nullptr ? yaw->getAngle() : 0.0f);
  const double theta = Deg2Rad(pitch != nullptr ? pitch->getAngle() : 0.0f);
  const float cp = static_cast<float>(std::cos(psi)), sp = static_cast<float>(std::sin(psi));
  const float ct = static_cast<float>(std::cos(theta)), st = static_cast<float>(std::sin(theta));
  const float rows[3][3] = {{cp * ct, ct * sp, st}, {-sp, cp, 0}, {-st * cp, -sp * st, ct}};
  // The ball as a row vector times the head rotation.
  const float x = v.x * rows[0][0] + v.y * rows[1][0] + v.z * rows[2][0];
  const float y = v.x * rows[0][1] + v.y * rows[1][1] + v.z * rows[2][1];
  return Vector(x, -y);
}

void fastKickOptSkill::execute() {
  // A running pose, kick walk or kick is not interrupted. The branches below can therefore take
  // these phases as finished.
  if ((current == kick || current == &pose || current == &kickWalk) && !current->finished()) {
    current->execute();
    return;
  }
  WorldState& ws = Singleton<WorldState>::getInstance();
  // Chosen on the first cycle and then kept, so the aim does not shift during an attempt.
  if (!kickTargetSet) {
    previousKickTarget = ws.getFrontCenterGoal().to2d();
    kickTargetSet = true;
  }
  const Vector ball = ws.ball->finalPosition.to2d();
  const Vector target = previousKickTarget;
  const Vector offset(0.21f, 0.04f);
  const float dir = (target - ball).getDirection();
  const Vector torsoBall = convertBallFromHeadToTorso_opti();
  const float bx = torsoBall.getX(), by = torsoBall.getY();
  // Absolute values accept the ball before either foot: y of 0.05 and -0.05 both pass.
  const float abx = std::fabs(bx), aby = std::fabs(by);
  // The heading difference is taken the short way round.
  const bool inWindow = abx >= 0.17f && abx <= 0.25f && aby >= 0.03f && aby <= 0.07f &&
                        std::fabs(GetNormalizeAngleDeg(ownOrientation(ws) - dir)) < 10;

  if (inWindow && current == &walk) {
    // The pose starts from a fresh sighting of the ball only.
    if (ws.gameState->clockTime == ws.lastVisionTime) {
      pose.init(Vector3f(0, 0.055f, -0.2f), Vector3f(0, -0.055f, -0.2f), 0.06f, Vector3f(0, 0, 0),
                Vector3f(0, 0, 0));
      current = &pose;
    }
    current->execute();
    return;
  }
  // Only a finished pose gets here, as the first test returns for a running one.
  if (current == &pose) {
    zeroPose->init();
    current = zeroPose;
    current->execute();
    return;
  }
  if (current == zeroPose && zeroPose->finished()) {
    const Vector3f gyro = Singleton<AgentModel>::getInstance().getGyroRate();
    // Waits for the body to settle: the zero pose is repeated until all three gyro rates are below
    // 5.
    if (std::fabs(gyro.x) >= 5 || std::fabs(gyro.y) >= 5 || std::fabs(gyro.z) >= 5) {
      current->execute();
      return;
    }
    const Vector3f& truth = ws.ballTruePosition;
    // Shifts the ball from its true position by the measured torso offset and adds the tuning
    // offset: truth.x 1.2, bx 0.2 and ballOffsetX 0.03 give 1.03. Its velocity is set to 0.
    Singleton<Actions>::getInstance().MoveBall(
        Vector3f(truth.x - bx + ballOffsetX, truth.y - by + ballOffsetY, 0.05f), Vector3f(0, 0, 0));
    // The step values are limited before use. The planner is selected before Start(), so that the
    // walk starts with it, and transitionPrep() then passes it the tuned step.
    stepAngle = clampStepAngle(stepAngle);
    stepDuration = roundStepDuration(stepDuration);
    kickWalk.walkToKickPlanner->period = stepDuration;
    kickWalk.init();
    kickWalk.SetPlanner(OmniWalkPrevCtrl::WALK_TO_KICK);
    kickWalk.Start(0);
    kickWalk.walkToKickPlanner->transitionPrep(Vector3f(stepX, stepY, stepAngle), 1);
    current = &kickWalk;
    current->execute();
    return;
  }
  if (current == &kickWalk && kickWalk.finished()) {
    current = kick;
    // Initialised and run in the same cycle, so no cycle passes without a command between the walk
    // and the kick.
    kick->init();
    kick->execute();
    return;
  }
  // The finished kick stays current and goes on executing; execute() itself does not return to
  // walking from here.
  if (current == kick && kick->finished()) {
    kick->execute();
    return;
  }
  // Also reached while zeroPose is still running. takeWalk() then refuses the walk command, and
  // the call below simply continues the zero pose.
  goToShootPointChallenge_opti(target, offset, 0.21f, true, false);
  current->execute();
}
