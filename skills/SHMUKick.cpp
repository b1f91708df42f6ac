/*
 * Steps one foot up to the ball in timed stages, then hands over to a parsed kick motion for the
 * other leg. computeParameters asks chooseFoot for the stepping foot and its landing point, then
 * fills the stage poses and paths; it has to succeed once before execute can play anything. init
 * restarts the clock. From the elapsed time execute picks a phase, turns path points into leg
 * angles and sends joint speeds, until finalKick takes over and reports its end.
 */
#include "skills/SHMUKick.h"

#include <cmath>

#include "agent/Actions.h"
#include "geometry/Angle.h"
#include "geometry/Singleton.h"
#include "skills/KickMath.h"
#include "skills/MDLParser.h"
#include "skills/JointSpeedLimits.h"
#include "world/Player.h"
#include "world/WorldState.h"

namespace {

const double kShmuSpeedLimit = JointSpeedLimits::kServer;

// Upper end of a stage window as the clock compares it.
float windowEnd(float start, double length) { return static_cast<float>(start + length); }

}  // namespace

SHMUKick::SHMUKick()
    : Behavior("SHMUKick"),
      finishedFlag(false),
      kickLeft(nullptr),
      kickRight(nullptr),
      finalKick(nullptr),
      kickFoot(-1),
      kickAngle(0),
      leftPath1(Vector3f(), Vector3f(), 0),
      rightPath1(Vector3f(), Vector3f(), 0),
      leftPath2(Vector3f(), Vector3f(), Vector3f(), 0),
      rightPath2(Vector3f(), Vector3f(), Vector3f(), 0),
      leftPath3(Vector3f(), Vector3f(), 0),
      rightPath3(Vector3f(), Vector3f(), 0),
      leftPath4(Vector3f(), Vector3f(), 0),
      rightPath4(Vector3f(), Vector3f(), 0),
      stage1Start(0.4f),
      stage2Start(0.8f),
      stage3Start(1.2f),
      stage4Start(1.6f),
      endTime(1.9f),
      phase(0),
      planned(false) {
  for (int j = 0; j < kJoints; ++j) targetAngle[j] = lastAngle[j] = lastSpeed[j] = 0;
  ownedLeft.reset(MDLParser::parse("movs/kick/UbberKickLeftQMD.xml", false));
  ownedRight.reset(MDLParser::parse("movs/kick/UbberKickRightQMD.xml", false));
  // These plain pointers only borrow the parsed kicks, and finalKick later copies one of them, so
  // the owners must outlive their use.
  kickLeft = ownedLeft.get();
  kickRight = ownedRight.get();
}

SHMUKick::~SHMUKick() = default;

// Returns the foot that steps up to the ball, 1 left or 0 right, or a negative code when the
// stance does not fit. The other leg kicks.
int SHMUKick::chooseFoot(Vector target) {
  const WorldState& ws = Singleton<WorldState>::getInstance();
  const Player* self = ws.getMe();
  Vector me = self ? self->position.to2d() : Vector(0, 0);
  Vector ball = ws.ball->position.to2d();
  Vector tg = target;
  me.setY(-me.getY());
  ball.setY(-ball.getY());
  tg.setY(-tg.getY());

  const float orientation = self ? self->orientation : 0.0f;
  Vector vb = ball - me;
  Vector vt = tg - me;
  vb.rotate(orientation);
  vt.rotate(orientation);
  const Vector d = vt - vb;

  // The angle at the ball between the player and the target. It must reach 2.79 rad, or 160
  // degrees, so the ball has to lie nearly between them. Folding may flip the sign, but only the
  // magnitude is used.
  float g = std::atan2(-vb.getY(), -vb.getX()) - std::atan2(d.getY(), d.getX());
  if (g > kPiFloat)
    g = 6.2831855f - g;
  else if (g < -kPiFloat)
    g = g + 6.2831855f;

  if (vb.length() < 0.15f) return -1;
  if (vb.length() > 0.3f) return -2;
  if (std::fabs(g) < 2.792527f) return -3;
  if (vb.getX() <= 0 || std::fabs(vb.getY()) >= 0.055f) return -4;

  // The landing point lies 0.125 from the ball, 160 degrees off the target direction: behind the
  // ball and 20 degrees to one side.
  Vector w1 = d;
  w1.setLength(0.125f);
  Vector w2 = w1;
  w1.rotate(160);
  w2.rotate(-160);
  const float phi = d.getDirection() * kPiFloat / 180;
  // 0.6108653 rad is 35 degrees, and the test picks the smaller foot angle. For phi = -10 degrees
  // it returns 1 with kickAngle 25 instead of -45; phi = 0 returns 0 with -35.
  if (std::fabs(phi - 0.6108653f) > std::fabs(phi + 0.6108653f)) {
    kickPoint = vb + w1;
    kickAngle = phi + 0.6108653f;
    return 1;
  }
  kickPoint = vb + w2;
  kickAngle = phi - 0.6108653f;
  return 0;
}

int SHMUKick::computeParameters(Vector target) {
  kickFoot = chooseFoot(target);
  // A negative code leaves before any pose changes. Success returns 0 for either foot, so the
  // choice itself is read from kickFoot.
  if (kickFoot < 0) return kickFoot;

  const float kx = kickPoint.getX(), ky = kickPoint.getY(), ka = kickAngle;
  const float e = 0.08726647f;
  // Halfway between the resting x of -0.02 and the landing x, for the raised middle point of the
  // step: kx = 0.1 gives 0.04.
  const float midX = static_cast<float>((static_cast<double>(kx) - 0.02) * 0.5);
  Vector3f leftMid, rightMid;
  leftPos[0] = Vector3f(-0.02f, 0.0275f, -0.21f);
  rightPos[0] = Vector3f(-0.02f, -0.0275f, -0.21f);
  leftOri[0] = rightOri[0] = Vector3f(0, 0, 0);
  leftOri[1] = rightOri[1] = Vector3f(-e, 0, 0);
  if (kickFoot == 0) {
    // Both feet move 0.0425 to the same side, so their spacing stays 0.055 while the body shifts
    // over the left foot.
    leftPos[1] = Vector3f(-0.02f, -0.015f, -0.21f);
    rightPos[1] = Vector3f(-0.02f, -0.07f, -0.21f);
    leftMid = Vector3f(-0.02f, -0.015f, -0.21f);
    rightMid = Vector3f(midX, (ky - 0.07f) * 0.5f, -0.15f);
    leftPos[2] = Vector3f(-0.02f, -0.015f, -0.21f);
    rightPos[2] = Vector3f(kx, ky, -0.19f);
    // Positions are relative to the body, so the mirrored landing point moves the body over the
    // foot just placed and frees the left one.
    leftPos[3] = Vector3f(-kx, -ky, -0.19f);
    rightPos[3] = Vector3f(0, 0.015f, -0.19f);
    leftPos[4] = Vector3f(-0.15f, 0.07f, 0);
    rightPos[4] = Vector3f(0, 0.015f, -0.21f);
    leftOri[2] = Vector3f(-e, 0, 0);
    rightOri[2] = Vector3f(-e, 0, ka);
    leftOri[3] = Vector3f(-e, -e, 0);
    rightOri[3] = Vector3f(-e, -e, ka);
    leftOri[4] = Vector3f(1.5707964f, 0, 0);
    rightOri[4] = Vector3f(-e, 0, 0);
    finalKick = kickLeft;
  } else {
    leftPos[1] = Vector3f(-0.02f, 0.07f, -0.21f);
    rightPos[1] = Vector3f(-0.02f, 0.015f, -0.21f);
    leftMid = Vector3f(midX, (ky + 0.07f) * 0.5f, -0.15f);
    rightMid = Vector3f(-0.02f, 0.015f, -0.21f);
    leftPos[2] = Vector3f(kx, ky, -0.19f);
    rightPos[2] = Vector3f(-0.02f, 0.015f, -0.21f);
    leftPos[3] = Vector3f(0, -0.015f, -0.19f);
    rightPos[3] = Vector3f(-kx, -ky, -0.19f);
    leftPos[4] = Vector3f(0, -0.015f, -0.21f);
    rightPos[4] = Vector3f(-0.15f, -0.07f, 0);
    leftOri[2] = Vector3f(-e, 0, ka);
    rightOri[2] = Vector3f(-e, 0, 0);
    leftOri[3] = Vector3f(-e, e, ka);
    rightOri[3] = Vector3f(-e, e, 0);
    leftOri[4] = Vector3f(-e, 0, 0);
    rightOri[4] = Vector3f(1.5707964f, 0, 0);
    finalKick = kickRight;
  }
  // These durations have to agree with the stage windows and with D in execute.
  leftPath1.setLinear(leftPos[0], leftPos[1], 0.4f);
  rightPath1.setLinear(rightPos[0], rightPos[1], 0.4f);
  leftPath2.setQuadratic(leftPos[1], leftMid, leftPos[2], 0.4f);
  rightPath2.setQuadratic(rightPos[1], rightMid, rightPos[2], 0.4f);
  leftPath3.setLinear(leftPos[2], leftPos[3], 0.4f);
  rightPath3.setLinear(rightPos[2], rightPos[3], 0.4f);
  leftPath4.setLinear(leftPos[3], leftPos[4], 0.3f);
  rightPath4.setLinear(rightPos[3], rightPos[4], 0.3f);
  planned = true;
  return 0;
}

void SHMUKick::init() {
  // The planned poses are kept, so computeParameters may run before this. An execute within the
  // first 0.4 s puts phase back to 0.
  startTime = Singleton<WorldState>::getInstance().clockTime;
  finishedFlag = false;
  stage1Start = 0.4f;
  stage2Start = 0.8f;
  stage3Start = 1.2f;
  stage4Start = 1.6f;
  endTime = 1.9f;
}

void SHMUKick::execute() {
  if (!planned || finalKick == nullptr) {
    // No kick was planned: nothing to play.
    finishedFlag = true;
    return;
  }
  const float t = Singleton<WorldState>::getInstance().clockTime - startTime;
  // Joints that no stage sets keep their current angle as the target and so hold still.
  for (int j = 0; j < kJoints; ++j) targetAngle[j] = kickmath::jointAngle(j);

  // Each window excludes its start and includes its end, so t = 0.8 still belongs to phase 1.
  if (t <= 0.4f) phase = 0;
  if (stage1Start < t && t <= windowEnd(stage1Start, 0.4)) phase = 1;
  if (stage2Start < t && t <= windowEnd(stage2Start, 0.4)) phase = 2;
  if (stage3Start < t && t <= windowEnd(stage3Start, 0.4)) phase = 3;
  if (stage4Start < t && t <= windowEnd(stage4Start, 0.3)) phase = 4;

  if (t > endTime && phase <= 4) {
    // Moving to phase 5 makes this init run once per kick; after endTime no window above matches
    // again.
    finalKick->init();
    phase = 5;
  }

  switch (phase) {
    case 1:
    case 2:
    case 3:
    case 4: {
      const float starts[4] = {stage1Start, stage2Start, stage3Start, stage4Start};
      const Bezier* lefts[4] = {&leftPath1, &leftPath2, &leftPath3, &leftPath4};
      const Bezier* rights[4] = {&rightPath1, &rightPath2, &rightPath3, &rightPath4};
      const int k = phase;
      const float s = starts[k - 1];
      const float D = k == 4 ? 0.3f : 0.4f;
      const float dt = t - s;
      const Vector3f left = k == 2 ? lefts[1]->getQuadraticPosition(dt) : lefts[k - 1]->getLinearPosition(dt);
      const Vector3f right = k == 2 ? rights[1]->getQuadraticPosition(dt) : rights[k - 1]->getLinearPosition(dt);
      // In stage 4 at t = 1.75, dt is half of D, so a pitch going from -0.087 to 1.571 is at about
      // 0.742.
      const Vector3f leftO = leftOri[k - 1] + (leftOri[k] - leftOri[k - 1]) / D * dt;
      const Vector3f rightO = rightOri[k - 1] + (rightOri[k] - rightOri[k - 1]) / D * dt;
      const std::vector<float> l = legIK(1, left, leftO);
      const std::vector<float> r = legIK(0, right, rightO);
      for (int i = 0; i < 6; ++i) {
        targetAngle[2 + 2 * i] = l[i];
        targetAngle[3 + 2 * i] = r[i];
      }
      updatePose();
      break;
    }
    case 5:
      // Tested before execute, so a finished kick gets no further cycle and the current pose is
      // held instead.
      if (finalKick->finished()) {
        phase = 6;
        finishedFlag = true;
        updatePose();
      } else {
        finalKick->execute();
      }
      break;
    case 6:
      finishedFlag = true;
      updatePose();
      break;
    default:
      updatePose();
      break;
  }
}

std::vector<float> SHMUKick::legIK(int leg, Vector3f pos, Vector3f ori) { return kickmath::legPose(ik, leg, pos, ori); }

double SHMUKick::predictEffector(int joint, double angle, double target) {
  const double speed = kickmath::stepSpeed(angle, target, kShmuSpeedLimit);
  if (joint >= 0 && joint < kJoints) {
    lastAngle[joint] = static_cast<float>(angle);
    lastSpeed[joint] = static_cast<float>(speed);
  }
  return speed;
}

void SHMUKick::updatePose() {
  static const int kOrder[18] = {0, 1, 2, 4, 6, 8, 10, 12, 3, 5, 7, 9, 11, 13, 14, 16, 15, 17};
  Actions& actions = Singleton<Actions>::getInstance();
  for (int j : kOrder)
    actions.moveJoint(j, static_cast<float>(predictEffector(j, kickmath::jointAngle(j), targetAngle[j])));
}

void SHMUKick::copyPoseFromAgent(float* out) {
  // The caller's array needs room for kJoints values.
  for (int j = 0; j < kJoints; ++j) out[j] = kickmath::jointAngle(j);
}

// T is a divisor and must not be zero, and t is not clamped: a = 2, b = 6, T = 0.4 gives 3 at t =
// 0.1 and passes 6 beyond T.
float SHMUKick::linearInterpolation(float a, float b, float t, float T) { return a + (b - a) / T * t; }
