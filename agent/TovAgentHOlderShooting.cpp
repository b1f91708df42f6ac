// Older shooting and dribbling: the shoot-or-dribble decision, two shots that
// walk into a walk-integrated kick, dribbling toward the goal, the direct walk
// commands on the omnidirectional walk and the scripted pass-and-kick routine.
#include <cmath>
#include <initializer_list>

#include "agent/AgentBehaviorGroups.h"
#include "agent/BehaviorGroup.h"
#include "agent/TovAgentH.h"
#include "agent/omniMidLevelSkill.h"
#include "geometry/Angle.h"
#include "geometry/Circle.h"
#include "geometry/Singleton.h"
#include "physics/AgentModel.h"
#include "skills/IKPose.h"
#include "skills/OmniDirectionalKick.h"
#include "skills/OmniWalkPrevCtrl.h"
#include "skills/OmniWalkZMP.h"
#include "strategy/Strategy.h"
#include "world/Ball.h"
#include "world/GameState.h"
#include "world/Player.h"
#include "world/WorldState.h"

namespace agent {

namespace {

Vector heading(float a) {
  Vector u(1, 0);
  u.rotate(a);
  return u;
}

void shootingSwitchTo(Behavior*& current, Behavior* next) {
  current = next;
  if (next != nullptr) next->init();
}

bool unfinished(Behavior* b) { return b != nullptr && !b->finished(); }

// Both shots start the kick only from a stance within a few degrees of the
// aim; the window must hold across the +/-180 degree seam too.
float turnBetween(float a, float b) { return std::fabs(GetNormalizeAngleDeg(a - b)); }

}  // namespace

// Answers true to shoot and false to refuse. The tests run from fixed rules (unit number 1, own
// set plays, near the goal, wrong side of the ball) to pressure, and the flux tests change the
// answer only for a pressure above 2 and up to 4.
bool TovAgentH::decideUseShoot(Vector B, Vector) {
  // A refusal is remembered only into the very next cycle.
  static bool lastDecisionFalse = false;
  static int cycleLastDecisionFalse = 0;
  WorldState& ws = Singleton<WorldState>::getInstance();
  const int c = ws.gameState->cycle;
  auto record = [&](bool v) {
    lastDecisionFalse = !v;
    cycleLastDecisionFalse = c;
    return v;
  };
  // A refusal recorded in cycle 100 counts in 101 only; a call in 105, or a second one within 100,
  // forgets it.
  if (c != cycleLastDecisionFalse + 1) lastDecisionFalse = false;
  if (ws.unum == 1) return record(true);
  const int mode = ws.gameState->playMode;
  if (mode == GameState::OUR_KICKOFF || mode == GameState::OUR_KICKIN || mode == GameState::OUR_CORNER_KICK ||
      mode == GameState::OUR_GOAL_KICK)
    return record(true);
  const Vector G = ws.opponentGoalCenter;
  if ((B - G).length() < 4) {
    lastDecisionFalse = true;
    return false;
  }
  // m becomes the own position seen from the ball with x pointing to the goal. Ball at (10, 0),
  // goal centre at (15, 0) and player at (10.5, 0) give m.x = 0.5, a refusal.
  Vector m = ws.myPosition;
  m.globalToRelative(B, (G - B).getDirection());
  if (m.x > 0) {
    // Standing goal-side of the ball. The near-goal rule set of older
    // versions is not kept: this rule and the one above leave it no case.
    lastDecisionFalse = true;
    return false;
  }
  const float p = ws.opponentPressure;
  if (p <= 2) return record(true);
  const float h = ws.getMe()->orientation;
  if (strategy->evaluateFlux(B, B, B + heading(h) * 2) > 2) return record(false);
  if (p > 4) return record(false);
  // After a refusal the two headings 20 degrees to either side are tried too, which makes it
  // easier to stay with a refusal than to start one and keeps the decision from swinging each
  // cycle.
  if (lastDecisionFalse) {
    if (strategy->evaluateFlux(B, B, B + heading(h + 20) * 2) > 2) return record(false);
    if (strategy->evaluateFlux(B, B, B + heading(h - 20) * 2) > 2) return record(false);
  }
  return record(true);
}

void TovAgentH::dribbleBalltoTarget(Vector, bool, bool) {}

void TovAgentH::dribbleToTargetOmni(Vector T) {
  WorldState& ws = Singleton<WorldState>::getInstance();
  if (omniMidLevel == nullptr) return;
  const Vector D = omniMidLevel->dribletotarget(T);
  const float theta = ws.getRelDir(D);
  // The limits handed to thetaToSpeed follow the bearing: at 60 degrees c is 0.5 and s 0.87, so
  // they are 0.5, -0.25, 0.52 and -0.52. The two walks below use the same scheme with -0.8 in
  // place of -0.5.
  const float c = std::fabs(std::cos(theta * kPi / 180)), s = std::fabs(std::sin(theta * kPi / 180));
  const Vector v = thetaToSpeed(c, -0.5f * c, 0.6f * s, -0.6f * s, theta);
  // Five times the bearing of D less 10 degrees: a bearing of 30 gives 100, and the turn comes to
  // rest with D at 10 degrees, not straight ahead.
  const float turn =
      5 * GetNormalizeAngleDeg(GetNormalizeAngleDeg((D - ws.myPosition).getDirection() - ws.getMe()->orientation) - 10);
  ZMPWalkOmniCall(v.x, -v.y, turn, 0.2, 0.065, 0.14);
}

void TovAgentH::gobehindtheballforkick(float r, float a) {
  WorldState& ws = Singleton<WorldState>::getInstance();
  if (omniMidLevel == nullptr) return;
  const Vector P = omniMidLevel->gobehindBall(r, a);
  const float theta = ws.getRelDir(P);
  const float c = std::fabs(std::cos(theta * kPi / 180)), s = std::fabs(std::sin(theta * kPi / 180));
  const Vector v = thetaToSpeed(c, -0.8f * c, 0.6f * s, -0.6f * s, theta);
  // The place r behind the ball, seen along direction a. It serves only to measure the remaining
  // way; the walking direction comes from gobehindBall().
  Vector back(-r, 0);
  back.rotate(a);
  const float e = (ws.myPosition - (ws.ballPosition + back)).length();
  // Slows down on arrival: 0.3 away gives a factor of 0.6, and below 0.1 the player only turns.
  // Nearer than 0.4 it turns toward a, before that into its walking direction.
  const float k = e > 0.5f ? 1 : (e < 0.1f ? 0 : 2 * e);
  const float turn = e < 0.4f ? a - ws.getMe()->orientation : theta;
  ZMPWalkOmniCall(k * v.x, -k * v.y, turn, 0.2, 0.065, 0.14);
}

void TovAgentH::gotoPointOmni(Vector P, float a) {
  WorldState& ws = Singleton<WorldState>::getInstance();
  const float theta = ws.getRelDir(P);
  const float c = std::fabs(std::cos(theta * kPi / 180)), s = std::fabs(std::sin(theta * kPi / 180));
  const Vector v = thetaToSpeed(c, -0.8f * c, 0.6f * s, -0.6f * s, theta);
  const float e = (P - ws.myPosition).length();
  // Here the factor is the distance itself, so 0.3 away gives 0.3, and beyond 0.5 it is full
  // speed. The final heading a is taken up from 1.5 inwards, while still walking.
  const float k = e > 0.5f ? 1 : (e < 0.1f ? 0 : e);
  const float turn = e >= 1.5f ? theta : a - ws.getMe()->orientation;
  ZMPWalkOmniCall(k * v.x, -k * v.y, turn, 0.2, 0.065, 0.14);
}

void TovAgentH::goToShootPoint(Vector T, float behind, bool teammatesAreObstacles, bool opponentsAreObstacles) {
  WorldState& ws = Singleton<WorldState>::getInstance();
  const Vector R = ws.ballEstimator.estimatedFinalPosAway().to2d();
  const Vector M = ws.myPosition;
  const float phi = (T - R).getDirection();
  // The standing place lies on the far side of the ball from T: a ball resting at (10, 0), T at
  // (14, 0) and behind = 0.4 give (9.6, 0).
  const Vector A = R - heading(phi) * behind;
  Vector m = M;
  m.globalToRelative(R, phi);
  const float approach = (R - M).length() <= 1 ? 0.35f : 0.0f;
  goToTarget(A, phi, approach, 0.2f, true, 0, 0, m.x > 0, teammatesAreObstacles, opponentsAreObstacles,
             Circle(Vector(0, 0), 0));
}

// The current behaviour is the state: walk up with goToShootPoint, take over the running step with
// omniWalkPrevCtrl, then kick with oKick20RightRPF. A call moves on by one stage, or by two when
// the plan is finished at once.
void TovAgentH::kickToGoal() {
  WorldState& ws = Singleton<WorldState>::getInstance();
  if (omniWalkPrevCtrl == nullptr || omniWalkZMP == nullptr) return;
  Behavior* prevCtrl = omniWalkPrevCtrl;
  // Must precede the waiting line: an aborted plan goes to zeroZMPWalk, whereas a finished one
  // leads to the kick two lines on.
  if (currentBehavior == prevCtrl && omniWalkPrevCtrl->Aborted()) shootingSwitchTo(currentBehavior, zeroZMPWalk);
  if (unfinished(currentBehavior)) return;
  if (currentBehavior == prevCtrl) return shootingSwitchTo(currentBehavior, oKick20RightRPF);
  if (among(currentBehavior, {kick20LeftRPF, oKick20RightRPF})) return;

  const Vector G = ws.opponentGoalCenter;
  const Vector A = G + Vector(-1, 0);
  const Vector B = ws.ballPosition;
  const Vector M = ws.myPosition;
  const float phi = (A - B).getDirection();
  const float d = (B - M).length();
  const bool aligned = d >= 0.3f && d <= 0.45f && turnBetween(ws.getMe()->orientation, phi) < 5 &&
                       turnBetween((B - M).getDirection(), phi) < 20;
  if (aligned && omniWalkZMP->stepChanged) {
    // Hand the running step over to the walk-kick planner.
    OmniWalkPrevCtrl& w = *omniWalkPrevCtrl;
    // init() comes before the setters and Change() after them. The current behaviour is then
    // assigned directly, because shootingSwitchTo would call init() again after the step state has
    // been handed over.
    w.init();
    w.SetTarget(A);
    w.SetLFoot(omniWalkZMP->GetLFoot());
    w.SetRFoot(omniWalkZMP->GetRFoot());
    w.SetPrevSupport(omniWalkZMP->GetPrevSupport());
    w.SetPosition(Vector(0, 0));
    w.SetVelocity(omniWalkZMP->GetVelocity());
    w.SetAceleration(omniWalkZMP->GetAceleration());
    w.SetPrevAccumError(omniWalkZMP->GetPrevAccumError());
    w.SetPlanner(OmniWalkPrevCtrl::WALK_KICK_0);
    w.Change();
    currentBehavior = prevCtrl;
    if (w.finished()) shootingSwitchTo(currentBehavior, oKick20RightRPF);
    return;
  }
  goToShootPoint(A, 0.4f, true, false);
}

void TovAgentH::kickToGoal2() {
  WorldState& ws = Singleton<WorldState>::getInstance();
  AgentModel& body = Singleton<AgentModel>::getInstance();
  if (unfinished(currentBehavior)) return;
  const Vector G = ws.opponentGoalCenter;
  const Vector B = ws.ballPosition;
  const Vector M = ws.myPosition;
  Vector A = std::fabs(B.y) < 3 ? G + Vector(0, 0.2f) : G;
  const float phi = (A - B).getDirection();
  const bool type4 = body.robotType == 4;
  // Turns the aim by 5 degrees about the player, to the side given by the robot type; over a
  // distance of 5 that is about 0.44. phi was taken before, so the stance is still checked against
  // the unturned direction.
  Vector aim = A - M;
  aim.rotate(type4 ? 5.0f : -5.0f);
  A = M + aim;
  const float behind = type4 ? 0.225f : 0.215f;

  const float d = (B - M).length();
  Behavior* walk = omniWalkZMP;
  Behavior* pose = ikPose;
  Behavior* prevCtrl = omniWalkPrevCtrl;
  // The range 0.1 to 0.25 takes in the 0.215 or 0.225 that goToShootPoint is asked for. Only a
  // finished omniWalkZMP passes on to the pose.
  if (d >= 0.1f && d <= 0.25f && turnBetween(ws.getMe()->orientation, phi) < 5 &&
      turnBetween((B - M).getDirection(), phi) < 10 && walk != nullptr && currentBehavior == walk &&
      ikPose != nullptr) {
    ikPose->init(Vector3f(0, 0.055f, -0.2f), Vector3f(0, -0.055f, -0.2f), 0.02f, Vector3f(0, 0, 0),
                 Vector3f(0, 0, 0));
    currentBehavior = pose;
    return;
  }
  // Reached only with the pose finished, since an unfinished behaviour returned above. Start(0)
  // begins the plan from the stance, where kickToGoal takes over a running step instead.
  if (pose != nullptr && currentBehavior == pose && omniWalkPrevCtrl != nullptr) {
    omniWalkPrevCtrl->init();
    omniWalkPrevCtrl->SetTarget(A);
    omniWalkPrevCtrl->SetPlanner(OmniWalkPrevCtrl::WALK_KICK_0);
    omniWalkPrevCtrl->Start(0);
    currentBehavior = prevCtrl;
    return;
  }
  if (prevCtrl != nullptr && currentBehavior == prevCtrl) return shootingSwitchTo(currentBehavior, oKick20RightRPF);
  goToShootPoint(A, behind, true, false);
}

void TovAgentH::kicktoGoalBehaveTest() {
  static bool init = true;
  WorldState& ws = Singleton<WorldState>::getInstance();
  AgentModel& body = Singleton<AgentModel>::getInstance();
  // Runs once in the life of the process, not once per test.
  if (init) {
    shootingSwitchTo(currentBehavior, zeroZMPWalk);
    init = false;
  }
  // Only the behaviours named here are waited for; another one does not hold up the rules below,
  // even when unfinished.
  if (unfinished(currentBehavior) &&
      (isGetUp(*this, currentBehavior) ||
       among(currentBehavior, {new5mKickRightHighQMDMid, zeroPosition, zeroZMPWalk, superKickLeft64, new5mKickRight2ZMP,
                               static_cast<Behavior*>(omniDirectionalKick)})))
    return;
  // The comparison relies on the order of the AgentModel state constants. A fall is answered in
  // stages: first zeroPosition, and once that was the previous behaviour, Getup() or falling().
  if (body.agentState > AgentModel::GETTING_UP && ws.clockTime > ws.lastGetupEndTime + 0.8f) {
    if (previousBehavior != zeroPosition) return shootingSwitchTo(currentBehavior, zeroPosition);
    if (body.fallen) return Getup();
    if (body.falling) return falling();
  }
  kickToGoalGermanOpenChallenge(ws.opponentGoalCenter);
}

void TovAgentH::dribbleTheBallToGoal() {
  WorldState& ws = Singleton<WorldState>::getInstance();
  if (omniMidLevel == nullptr) return;
  const Vector T = omniMidLevel->correctPathForDribbling(ws.opponentGoalCenter, true, true, Circle(Vector(0, 0), 0));
  const Vector R = ws.ball->finalPosition.to2d();
  bool c = true;
  if (!omniMidLevel->obstacles.empty()) {
    const Circle& first = omniMidLevel->obstacles.front();
    // Avoidance is switched off when the resting ball lies within 0.5 of the first obstacle's rim:
    // for a radius of 0.4 that is nearer than 0.9 to its centre, provided the player is within 2
    // of the ball.
    c = !Circle(first.getCenter(), first.getRadius() + 0.5f).isInside(R);
  }
  // Far from the ball the planner always avoids the players.
  if ((R - ws.myPosition).length() > 2) c = true;
  moveBalltoTarg(T, 0.1f, c, c, 0.02f);
}

bool TovAgentH::gotoPoint(Vector point, float, float, float speed, bool faceNext, float angleOffset, float heading,
                          Vector, float) {
  WorldState& ws = Singleton<WorldState>::getInstance();
  if (omniMidLevel == nullptr) return true;
  // The walking target is the point asked for.
  const Vector W = point;
  const Vector B = ws.ballPosition;
  const Vector M = ws.myPosition;
  const float phi = (B - M).getDirection();
  const Vector next = omniMidLevel->pathPlanningtotarget(W, phi, 0, true, true, true, Circle(B, 0));
  // The last 0.3 drop faceNext, the offset and the asked heading: phi, the direction to the ball,
  // takes their place. The result is true in either case and does not report arrival.
  if ((W - M).length() >= 0.3f)
    pathController(W, phi, next, speed, faceNext, angleOffset, heading);
  else
    pathController(W, phi, next, speed, false, 0, phi);
  return true;
}

bool TovAgentH::BehavePassAndKickPlayer() {
  static bool planned = false;
  WorldState& ws = Singleton<WorldState>::getInstance();
  AgentModel& body = Singleton<AgentModel>::getInstance();
  if (body.fallen) {
    if (body.agentState != AgentModel::GETTING_UP) Getup();
    return true;
  }
  const Vector B = ws.ball->position.to2d();
  // Nothing in the world model updates this value: it stays 0, so the passer
  // stays in state 1 and the kicker in its stance.
  const float value = ws.passAndKickValue;
  const int me = static_cast<int>(ws.unum);

  if (me == strategy->passerNumber) {
    if (unfinished(currentBehavior)) return true;
    switch (statePasser) {
      case 0:
        shootingSwitchTo(currentBehavior, zeroWalkFastPosition);
        if (B.x < -1 && ws.ballEstimator.estimatedVel(0).length() < 0.2f) statePasser = 1;
        return true;
      case 1:
        kickToTargetChallenge(Vector(11, 4), 10);
        if (value > 50.1f) statePasser = 2;
        return true;
      case 2:
        return false;
      case 3:
        shootingSwitchTo(currentBehavior, fallBack);
        statePasser = 0;
        return true;
      default:
        // Any other state goes on to the kicker's rules.
        shootingSwitchTo(currentBehavior, forwardKickKungFuRight5);
        break;
    }
  }
  if (me != strategy->kickerNumber) return true;

  Behavior* pose = ikPose;
  Behavior* prevCtrl = omniWalkPrevCtrl;
  if (unfinished(currentBehavior) &&
      among(currentBehavior, {prevCtrl, zeroPosition, zeroWalkPosition, pose, kick20LeftRPF, oKick20RightRPF}))
    return true;
  if (std::fabs(B.x) > 9) return false;
  if (stateKicker == 0) {
    if (value < 0.2f) {
      if (ikPose != nullptr)
        ikPose->init(Vector3f(0, 0.055f, -0.2f), Vector3f(0, -0.055f, -0.2f), 0.2f, Vector3f(0, 0, 0),
                     Vector3f(0, 0, 0));
      if (currentBehavior == nullptr || currentBehavior->finished()) {
        planned = false;
        currentBehavior = pose;
      }
    } else {
      kickToTargetChallenge(Vector(-9, 0), 10);
      if (B.x < -1) stateKicker = 1;
    }
    return true;
  }
  if (stateKicker == 1) {
    if (body.fallen)
      Getup();
    else
      goToStrategicPoint(Vector(9, 3), 0, true, true, true, Circle(Vector(0, 0), 0));
    return true;
  }
  if (planned) {
    // The plan is set up once; planned then stays true until the stance of state 0 clears it.
    if (currentBehavior != nullptr) currentBehavior->init();
  } else if (omniWalkPrevCtrl != nullptr) {
    omniWalkPrevCtrl->init();
    omniWalkPrevCtrl->SetTarget(Vector(0, -15));
    omniWalkPrevCtrl->SetPlanner(OmniWalkPrevCtrl::WALK_KICK_3);
    omniWalkPrevCtrl->Start(1);
    planned = true;
    currentBehavior = prevCtrl;
  }
  return true;
}

}  // namespace agent
