/*
 * Runs a kick-off in which player 11 passes back and player 6 shoots, with positions, ball offsets
 * and kick parameters read from a configuration. The constructor declares what it expects, loads
 * the values and derives the beam positions from them. execute then deals with a fallen body, the
 * two wing sprinters, the blockers, the shooter and the player at the ball, in that order, with
 * separate stage counters for helpers, shooter and passer. While the configuration is being
 * optimised, just players 6 and 11 take part.
 */
#include "strategy/KickOffToGoalSetplay.h"

#include <cmath>
#include <iostream>

#include "agent/TovAgentH.h"
#include "geometry/Circle.h"
#include "geometry/Singleton.h"
#include "physics/AgentModel.h"
#include "skills/Behavior.h"
#include "skills/IKPose.h"
#include "skills/NeuralSprint.h"
#include "skills/OmniWalkPrevCtrl.h"
#include "strategy/KickOffRunScheme.h"
#include "world/Player.h"
#include "world/WorldState.h"

namespace agent {

namespace {

// The array order is the parameter's index order: index 0 goes to behindDistance and index 7 to
// ballDirTolerance. Reordering the pointers would put loaded numbers into the wrong fields.
void fill(KickParameters& k, SetplayConfiguration& c, const char* name) {
  float* fields[8] = {&k.behindDistance, &k.forwardMin, &k.forwardMax,       &k.lateralMin,
                      &k.lateralMax,     &k.footOffset, &k.headingTolerance, &k.ballDirTolerance};
  for (unsigned i = 0; i < 8; ++i) *fields[i] = c.getParameter(name, i);
}

bool waiting(TovAgentH& agent) { return agent.currentBehavior != nullptr && !agent.currentBehavior->finished(); }

}  // namespace

KickOffToGoalSetplay::KickOffToGoalSetplay() {
  configuration.expectName("Pass and Kick");
  configuration.expectParameter("PositionPasser", 2);
  configuration.expectParameter("PositionKicker", 2);
  configuration.expectParameter("PositionBallPass", 2);
  configuration.expectParameter("PositionBallKick", 2);
  configuration.expectParameter("KickParametersPasser", 8);
  configuration.expectParameter("KickParametersKicker", 8);
  const bool optimised = configuration.isBeingOptimized();
  participants = {6, 11};
  for (int p : participants) configuration.expectPlayer(p);
  // The team-mates around them are not part of what the optimiser tunes.
  if (!optimised) participants.insert(participants.end(), {8, 10, 7, 9, 5, 3, 2, 4});
  configuration.loadParameters();

  passerPosition = Vector(configuration.getX("PositionPasser"), configuration.getY("PositionPasser"));
  kickerPosition = Vector(configuration.getX("PositionKicker"), configuration.getY("PositionKicker"));
  ballPassOffset = Vector(configuration.getX("PositionBallPass"), configuration.getY("PositionBallPass"));
  ballKickOffset = Vector(configuration.getX("PositionBallKick"), configuration.getY("PositionBallKick"));
  fill(passerKick, configuration, "KickParametersPasser");
  fill(kickerKick, configuration, "KickParametersKicker");

  // Beam positions are added in the order of participants: 6, then 11, then the helpers. A change
  // to one list needs the same change in the other. A passer position of (0, 0) gives a start at
  // (-0.32, 0.52).
  beamPositions.emplace_back(kickerPosition.x - 3.6f, kickerPosition.y, 0);
  beamPositions.emplace_back(passerPosition.x - 0.32f, passerPosition.y + 0.52f, 66);
  if (!optimised) {
    const float others[8][2] = {{-1, -1.2f}, {-1, -0.4f}, {-1, 0.4f},  {-1, 1.2f},
                                {-1, 1.9f},  {-1, -1.9f}, {-0.3f, -5}, {-0.3f, 5}};
    // The last two rows belong to players 2 and 4, who start wide at y = -5 and y = 5.
    for (const auto& o : others) beamPositions.emplace_back(o[0], o[1], 0);
  }
}

float KickOffToGoalSetplay::priority() { return configuration.isBeingOptimized() ? 100000 : 10000; }

bool KickOffToGoalSetplay::finished() {
  // The reward is printed on each call while optimising, whether or not the set play has ended.
  if (configuration.isBeingOptimized())
    std::cout << configuration.getReward(Singleton<WorldState>::getInstance()) << '\n' << std::flush;
  return setplayTime() > 20 || ballX() > 4 || ballX() < -4;
}

bool KickOffToGoalSetplay::execute(TovAgentH& agent) {
  WorldState& ws = Singleton<WorldState>::getInstance();
  const bool lying = Singleton<AgentModel>::getInstance().fallen;
  if (lying) {
    if (agent.currentBehavior == nullptr || agent.currentBehavior->finished()) agent.Getup();
    return true;
  }
  const int u = ws.unum;
  const float T = setplayTime();
  const float bx = ballX();
  const Player* me = ws.getMe();
  const bool extra = isParticipant(u) && u != 6 && u != 11;

  if (extra && (u == 2 || u == 4)) {
    if (waiting(agent)) return true;
    // The sign keeps the runner on its own half of the width: at y = -5 the targets become (11,
    // -2) and (14, -2), and y = 0 counts as left.
    const float s = me->position.y >= 0 ? 1.0f : -1.0f;
    if (supportStage == 0) {
      KickOffRunScheme::turnToward(agent, Vector(11, 2 * s));
      // The time limit lets the sprint start after 16 seconds even if the ball was never passed
      // back.
      if (bx < -1 || T > 16) supportStage = 1;
    } else if (supportStage == 1) {
      agent.sprintToTarget(Vector(14, 2 * s));
      if (me->position.x > 14 || std::fabs(me->position.y) < 1.3f) supportStage = 2;
    } else if (agent.currentBehavior != nullptr &&
               agent.currentBehavior == static_cast<Behavior*>(agent.neuralSprint)) {
      // The stop is set on the sprint only; if another behaviour is current, it is left alone.
      agent.currentBehavior->setVar("stop", 1);
    }
    return true;
  }
  if (extra) {
    if (waiting(agent)) return true;
    if (supportStage == 0) {
      // Stage 3, reached when no pass has come by 16 seconds, has no branch below, so such a
      // blocker gets no new behaviour and does not crouch.
      KickOffRunScheme::makeCurrent(agent, agent.zeroZMPWalk);
      if (bx < -1)
        supportStage = 1;
      else if (T > 16)
        supportStage = 3;
    } else if (supportStage == 1) {
      KickOffRunScheme::makeCurrent(agent, agent.goalieHockey);
      // The stage moves on right after the crouch is started, and the waiting check above holds
      // back the ground pose until the crouch has finished.
      supportStage = 2;
    } else if (supportStage == 2) {
      KickOffRunScheme::makeCurrent(agent, agent.goalieHockeyGround);
    }
    return true;
  }
  if (u == 6) {
    if (waiting(agent)) return true;
    if (kickerStage == 0) {
      KickOffRunScheme::makeCurrent(agent, agent.zeroZMPWalkFast);
      // The shot waits for a ball that is both behind x = -1 and slower than 0.7; once released it
      // does not go back to waiting.
      if (bx < -1 && ws.ballEstimator.estimatedVelAway(0).length() < 0.7f) kickerStage = 1;
    } else {
      // The loaded offset shifts the aim around (16, 0): an offset of (-1, 0.5) aims at (15, 0.5).
      agent.superKickWithDirection(Vector(16 + ballKickOffset.x, ballKickOffset.y), kickerKick);
    }
    return true;
  }

  // The player at the ball.
  Behavior* c = agent.currentBehavior;
  const bool motion = c != nullptr && (c == static_cast<Behavior*>(agent.omniWalkPrevCtrl) || c == agent.zeroPosition ||
                                       c == agent.zeroWalkPosition || c == static_cast<Behavior*>(agent.ikPose) ||
                                       c == agent.kick20LeftRPF || c == agent.oKick20RightRPF);
  // Only the pass's own motions hold the player here; another unfinished behaviour may be replaced
  // by the steps below.
  if (motion && !c->finished()) return true;
  if (std::fabs(bx) > 9) return false;
  if (passerStage == 0 && T < 0.2f) {
    if (agent.ikPose != nullptr) {
      agent.ikPose->init(Vector3f(0, 0.055f, -0.2f), Vector3f(0, -0.055f, -0.2f), 0.2f, Vector3f(0, 0, 0),
                         Vector3f(0, 0, 0));
      // The stance does not cut off a different behaviour that is still running.
      if (c == nullptr || c->finished()) agent.currentBehavior = agent.ikPose;
    }
    return true;
  }
  if (passerStage == 0) {
    // The offset is added to a pass point 2.9 behind the centre, so (0.4, 0.1) gives an aim of
    // (-2.5, 0.1).
    agent.kickToGoalGermanOpenChallenge(Vector(ballPassOffset.x - 2.9f, ballPassOffset.y), passerKick);
    if (bx < -1) passerStage = 1;
    return true;
  }
  agent.goToStrategicPoint(Vector(9, 3), 0, true, true, true, Circle(Vector(0, 0), 0));
  return true;
}

void KickOffToGoalSetplay::reset() {
  passerStage = 0;
  kickerStage = 0;
  receiverStage = 0;
  secondReceiverStage = 0;
  supportStage = 0;
}

// The beam positions were fixed in the constructor, so this clears the stage counters and moves
// nothing.
void KickOffToGoalSetplay::updateBeamPos() { reset(); }

}  // namespace agent
