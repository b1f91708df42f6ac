// Walking to a target: planner point -> one omnidirectional walk command.
#include <algorithm>
#include <cmath>

#include "agent/TovAgentH.h"
#include "agent/omniMidLevelSkill.h"
#include "geometry/Angle.h"
#include "geometry/Singleton.h"
#include "physics/AgentModel.h"
#include "skills/Behavior.h"
#include "skills/OmniWalkPrevCtrl.h"
#include "skills/OmniWalkZMP.h"
#include "world/Player.h"
#include "world/WorldState.h"

namespace agent {

namespace {

// Turns a target into step parameters for omniWalkZMP. Both goToTarget variants go through
// followPlannedPath, which asks the planner for the next point and settles the facing;
// pathController then makes a velocity and turn rate with thetaToSpeed, and ZMPWalkOmniCall scales
// them per step. The gait flags and the robot type are read in both of the last two stages, so a
// new gait needs a branch in each.
struct GaitRow {
  float forward, backward, left, right, gain, swingHeight, period;
};

// Limits are stored as magnitudes; pathController puts the minus sign on backward and right.
const GaitRow kDefaultGait{0.7f, 0.5f, 0.6f, 0.6f, 4.0f, 0.065f, 0.14f};
const GaitRow kSlowGait{1.0f, 0.6f, 0.55f, 0.55f, 4.0f, 0.065f, 0.14f};
const GaitRow kDribbleGaitType0{0.7031f, 0.4713f, 0.5149f, 0.4742f, 3.4555f, 0.069f, 0.1452f};
const GaitRow kDribbleGaitType4{0.7165f, 0.5766f, 0.404f, 0.6751f, 2.6731f, 0.0759f, 0.1459f};

unsigned robotType() { return Singleton<AgentModel>::getInstance().robotType; }

Vector ownPosition(const WorldState& ws) { return Vector(ws.me->position.x, ws.me->position.y); }

// Follows the planned path toward target; within `arrival` metres of it a facing walk turns to the
// final angle (plus the offset) instead of toward the next point.
void followPlannedPath(TovAgentH& a, float arrival, Vector target, float finalAngle, float approachFraction,
                       float speed, bool faceNext, float angleOffset, float heading, bool ballIsObstacle,
                       bool teammatesAreObstacles, bool opponentsAreObstacles, Circle extraObstacle) {
  WorldState& ws = Singleton<WorldState>::getInstance();
  Vector next = a.omniMidLevel->pathPlanningtotarget(target, finalAngle, approachFraction, ballIsObstacle,
                                                     teammatesAreObstacles, opponentsAreObstacles, extraObstacle);
  if (ws.myPosition.getDistanceTo(target) > arrival) {
    a.pathController(target, finalAngle, next, speed, faceNext, angleOffset, heading);
    return;
  }
  // Only a walk that was facing its path switches to the final angle; otherwise the caller's
  // heading stands.
  if (faceNext) heading = GetNormalizeAngleDeg(angleOffset + finalAngle);
  a.pathController(target, finalAngle, next, speed, false, angleOffset, heading);
}

}  // namespace

void TovAgentH::goToTarget(Vector target, float finalAngle, float approachFraction, float speed, bool faceNext,
                           float angleOffset, float heading, bool ballIsObstacle, bool teammatesAreObstacles,
                           bool opponentsAreObstacles, Circle extraObstacle) {
  followPlannedPath(*this, 0.3f, target, finalAngle, approachFraction, speed, faceNext, angleOffset, heading,
                    ballIsObstacle, teammatesAreObstacles, opponentsAreObstacles, extraObstacle);
}

// The same with a closer arrival.
void TovAgentH::goToTargetChallenge(Vector target, float finalAngle, float approachFraction, float speed,
                                    bool faceNext, float angleOffset, float heading, bool ballIsObstacle,
                                    bool teammatesAreObstacles, bool opponentsAreObstacles, Circle extraObstacle) {
  followPlannedPath(*this, 0.1f, target, finalAngle, approachFraction, speed, faceNext, angleOffset, heading,
                    ballIsObstacle, teammatesAreObstacles, opponentsAreObstacles, extraObstacle);
}

// The unnamed target and final angle are ignored: the command depends on nextPoint alone, and the
// facing comes through heading or angleOffset.
void TovAgentH::pathController(Vector, float, Vector nextPoint, float speed, bool faceNext, float angleOffset,
                               float heading) {
  WorldState& ws = Singleton<WorldState>::getInstance();
  Player* me = ws.getMe();
  Vector own = ownPosition(ws);
  float theta = ws.getRelDir(nextPoint);
  float error;
  if (faceNext) {
    error = GetNormalizeAngleDeg(
        GetNormalizeAngleDeg((nextPoint - own).getDirection() - me->orientation) - angleOffset);
  } else {
    error = GetNormalizeAngleDeg(heading - me->orientation);
  }
  // A dead band of one degree stops the walk from making tiny turn corrections.
  if (std::fabs(error) <= 1) error = 0;

  // Speed is a fraction of the gait limits. Its sign is dropped, so a negative value does not walk
  // backward.
  float k = std::fabs(speed);
  if (k > 1) k = 1;

  unsigned type = robotType();
  const GaitRow* row = &kDefaultGait;
  // Kept apart from row because the slow walk changes only the speed limits; gain, swing height
  // and period still come from the default row.
  const GaitRow* tuning = &kDefaultGait;
  if (slowWalk) {
    row = &kSlowGait;
  } else if (dribbleWalk && type == 0) {
    row = tuning = &kDribbleGaitType0;
  } else if (dribbleWalk && type == 4) {
    row = tuning = &kDribbleGaitType4;
  }
  // Shrinks each limit by how much the direction points along it. At theta 30 and full speed the
  // default forward limit becomes 0.61, and thetaToSpeed returns about (0.61, 0.35).
  float c = std::fabs(std::cos(Deg2Rad(theta)));
  float s = std::fabs(std::sin(Deg2Rad(theta)));
  Vector v = thetaToSpeed(row->forward * k * c, -row->backward * k * c, row->left * k * s, -row->right * k * s,
                          theta);
  // The walk counts sideways steps positive to the right.
  ZMPWalkOmniCall(v.x, -v.y, error * tuning->gain, 0.2, tuning->swingHeight, tuning->period);
}

// Returns a velocity pointing along theta: the dominant axis takes its limit and the tangent gives
// the other. The backward and right limits must arrive negative, or the signs come out wrong:
// theta 150 with maxBackward -0.5 gives (-0.5, 0.29).
Vector TovAgentH::thetaToSpeed(float maxForward, float maxBackward, float maxLeft, float maxRight, float theta) {
  float t = std::tan(Deg2Rad(theta));
  if (std::fabs(t) <= 1) {
    if ((theta >= 0 && theta <= 90) || (theta >= -90 && theta < 0)) return Vector(maxForward, maxForward * t);
    if ((theta > 90 && theta <= 180) || (theta > -180 && theta < -90)) return Vector(maxBackward, maxBackward * t);
    return Vector(maxForward, maxForward * t);
  }
  // From here the tangent exceeds 1 in size, so dividing by it cannot hit zero.
  if (theta >= 0 && theta <= 90) return Vector(maxLeft / t, maxLeft);
  // The tangent repeats every 180 degrees, so the shift leaves its value unchanged and x comes out
  // negative.
  if (theta > 90 && theta <= 180) return Vector(maxLeft / std::tan(Deg2Rad(theta - 180)), maxLeft);
  if (theta >= -90 && theta < 0) return Vector(maxRight / t, maxRight);
  if (theta > -180 && theta < -90) return Vector(maxRight / std::tan(Deg2Rad(theta + 180)), maxRight);
  return Vector(maxLeft / t, maxLeft);
}

// The unnamed fourth argument has no effect.
void TovAgentH::ZMPWalkOmniCall(double forwardSpeed, double sideSpeed, double turnRate, double, double swingHeight,
                                double stepPeriod) {
  fastTurn = true;
  Behavior* walkBehavior = omniWalkZMP;
  if (currentBehavior != walkBehavior) {
    Behavior* previewWalk = omniWalkPrevCtrl;
    // The walk takes over only from nothing, a finished motion or the preview walk. Any other
    // motion runs on, and the command is dropped at the check further down.
    if (currentBehavior == nullptr || currentBehavior->finished() || currentBehavior == previewWalk) {
      currentBehavior = walkBehavior;
      omniWalkZMP->init();
    }
  }
  // With the default gain of 4 the turn is already at its limit for heading errors above 21.25
  // degrees.
  turnRate = std::max(-85.0, std::min(85.0, turnRate));

  unsigned type = robotType();
  double p = stepPeriod;
  double forward, side, turn;
  if (slowWalk) {
    // Replaces the period passed in, so a full forward command of 1.0 becomes 0.2 per step.
    p = 0.2;
    forward = forwardSpeed * 0.2;
    side = sideSpeed * 0.07;
    turn = 0.3 * turnRate;
  } else if (dribbleWalk && type == 0) {
    forward = forwardSpeed * 0.8015 * p;
    side = sideSpeed * p * 0.4208;
    turn = 1.4198 * turnRate * p;
  } else if (dribbleWalk && type == 4) {
    forward = forwardSpeed * 0.861 * p;
    side = sideSpeed * p * 0.483;
    turn = 1.418 * turnRate * p;
  } else {
    // A full forward command of 0.7 with period 0.14 gives a step of about 0.078.
    forward = forwardSpeed * 1.6 * p * 0.5;
    side = sideSpeed * p * 0.5;
    turn = 1.5 * turnRate * p;
  }
  // Parameters must not reach the walk while another motion is in charge.
  if (currentBehavior != walkBehavior) return;

  if (dribbleWalk && type == 0) {
    omniWalkZMP->setDribbleParameter(p, forward, side, turn, 8.5779, 13.9411);
  } else if (dribbleWalk && type == 4) {
    omniWalkZMP->setDribbleParameter(p, forward, side, turn, 14.0117, 16.1226);
  } else {
    omniWalkZMP->setWalkParameter(p, forward, side, turn, fastTurn);
  }
  omniWalkZMP->stepHeight = swingHeight;
  omniWalkZMP->comHeight = (type == 1 || type == 3) ? 0.22 : 0.2;
}

}  // namespace agent
