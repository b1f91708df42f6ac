/*
 * Supplies the per-cycle steps from which several kick-off set plays are built. A set play first
 * calls lying, gives the player at the ball to atBall, and for the others checks busy before
 * calling shooter, blocker or runner. Progress is kept in the caller's stage counter, passed by
 * reference, so the caller has to set it back to 0 before the next kick-off. World values are read
 * afresh from the WorldState singleton.
 */
#include "strategy/KickOffRoles.h"

#include <cmath>

#include "agent/TovAgentH.h"
#include "geometry/Circle.h"
#include "geometry/Singleton.h"
#include "physics/AgentModel.h"
#include "skills/Behavior.h"
#include "skills/IKPose.h"
#include "skills/OmniWalkPrevCtrl.h"
#include "world/Ball.h"
#include "world/Player.h"
#include "world/WorldState.h"

namespace agent {

bool KickOffRoles::lying(TovAgentH& agent) {
  if (!Singleton<AgentModel>::getInstance().fallen) return false;
  if (!busy(agent)) agent.Getup();
  return true;
}

bool KickOffRoles::busy(TovAgentH& agent) {
  return agent.currentBehavior != nullptr && !agent.currentBehavior->finished();
}

bool KickOffRoles::atBall(TovAgentH& agent, int& stage, Vector aim, Vector after) {
  Behavior* c = agent.currentBehavior;
  // Only the pass's own motions hold the player; anything else may be cut.
  const bool passMotion =
      c != nullptr &&
      (c == static_cast<Behavior*>(agent.omniWalkPrevCtrl) || c == agent.zeroPosition || c == agent.zeroWalkPosition ||
       c == static_cast<Behavior*>(agent.ikPose) || c == agent.kick20LeftRPF || c == agent.oKick20RightRPF);
  if (passMotion && !c->finished()) return true;
  const float bx = ball().x;
  // This comes after the motion check, so a pass motion already under way is finished before the
  // player gives up the role.
  if (std::fabs(bx) > 9) return false;
  if (stage == 0) {
    if (time() < 0.2f) {
      if (agent.ikPose != nullptr) {
        agent.ikPose->init(Vector3f(0, 0.055f, -0.2f), Vector3f(0, -0.055f, -0.2f), 0.2f, Vector3f(0, 0, 0),
                           Vector3f(0, 0, 0));
        // The stance is prepared above in any case but does not replace a foreign behaviour that
        // is still running.
        if (c == nullptr || c->finished()) agent.currentBehavior = agent.ikPose;
      }
      return true;
    }
    agent.kickToGoalGermanOpenChallenge(aim);
    // The pass is requested again each time this point is reached, until the ball is behind x =
    // -1; the stage then stays 1, even if the ball comes forward again.
    if (bx < -1) stage = 1;
    return true;
  }
  goTo(agent, after, 0, true, true, true);
  return true;
}

void KickOffRoles::shooter(TovAgentH& agent, int& stage, Behavior* pose, float maxBallSpeed, Vector target,
                           float headingTol) {
  if (stage == 0) {
    makeCurrent(agent, pose);
    if (ball().x < -1 && ballSpeedAway() < maxBallSpeed) stage = 1;
    return;
  }
  agent.kickToTargetChallenge(target, headingTol);
}

void KickOffRoles::blocker(TovAgentH& agent, int& stage, bool release) {
  if (stage == 0) {
    makeCurrent(agent, agent.zeroZMPWalk);
    if (release) stage = 1;
  } else if (stage == 1) {
    // The crouch gets one start and the stage moves on at once. Callers check busy first, which
    // lets the crouch finish before the ground pose replaces it.
    makeCurrent(agent, agent.goalieHockey);
    stage = 2;
  } else {
    makeCurrent(agent, agent.goalieHockeyGround);
  }
}

void KickOffRoles::runner(TovAgentH& agent, int& stage, Behavior* pose, bool release, Vector point) {
  if (stage == 0) {
    makeCurrent(agent, pose);
    if (release) stage = 1;
    return;
  }
  goTo(agent, point, 0, true, true, true);
}

void KickOffRoles::makeCurrent(TovAgentH& agent, Behavior* behaviour) {
  if (behaviour == nullptr) return;
  agent.currentBehavior = behaviour;
  // init runs on each call, even for the behaviour that is already current, so calling this while
  // it is unfinished would start it over.
  behaviour->init();
}

void KickOffRoles::goTo(TovAgentH& agent, Vector target, float finalAngle, bool ball, bool mates, bool opponents) {
  agent.goToStrategicPoint(target, finalAngle, ball, mates, opponents, Circle(Vector(0, 0), 0));
}

const Player* KickOffRoles::nearestOpponent() {
  WorldState& ws = Singleton<WorldState>::getInstance();
  const Vector own = ws.getMe()->position.to2d();
  const Player* nearest = nullptr;
  float best = 100;
  for (int i = 1; i <= 11; ++i) {
    const Player* o = ws.getOpponentPlayer(i);
    if (o == nullptr) continue;
    const float d = own.getDistanceTo(o->position.to2d());
    // The strict comparison keeps the lower number when two opponents are equally far away.
    if (d < best) {
      best = d;
      nearest = o;
    }
  }
  return nearest;
}

float KickOffRoles::markerY(Vector own, Vector opponent, Vector ballPos) {
  const float dO = own.getDistanceTo(opponent);
  const float dB = own.getDistanceTo(ballPos);
  const float tiny = 1e-6f;
  // The two checks keep the inverse distances below from dividing by zero.
  if (dB < tiny) return ballPos.y;
  if (dO < tiny) return opponent.y;
  // The nearer object pulls harder: an opponent at y = 4 and distance 2 and a ball at y = 1 and
  // distance 1 give (2 + 1) / (1 + 0.5) = 2.
  return (opponent.y / dO + ballPos.y / dB) / (1 / dB + 1 / dO);
}

Vector KickOffRoles::ball() { return Singleton<WorldState>::getInstance().ball->position.to2d(); }

float KickOffRoles::ballSpeedAway() {
  return Singleton<WorldState>::getInstance().ballEstimator.estimatedVelAway(0).length();
}

float KickOffRoles::time() { return Singleton<WorldState>::getInstance().setplayTime; }

}  // namespace agent
