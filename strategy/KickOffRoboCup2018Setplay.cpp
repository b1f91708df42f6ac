/*
 * Runs a kick-off in which player 11 passes back to about x = -2.9 and player 6 shoots at the goal
 * centre, while the six other participants hold their places near the centre and crouch once the
 * ball has passed behind x = -1. The shooter keeps its progress in kickerStage and the blockers
 * keep theirs in supportStage.
 */
#include "strategy/KickOffRoboCup2018Setplay.h"

#include "agent/TovAgentH.h"
#include "geometry/Singleton.h"
#include "strategy/KickOffRoles.h"
#include "world/WorldState.h"

namespace agent {

KickOffRoboCup2018Setplay::KickOffRoboCup2018Setplay() {
  addParticipant(6, -5.5f, 0, 0);
  addParticipant(11, -0.32f, 0.52f, 66);
  addParticipant(8, -2.25f, -1.3f, 45);
  addParticipant(10, -2, -0.55f, 0);
  addParticipant(7, -2, 0.55f, 0);
  addParticipant(9, -2.25f, 1.3f, -45);
  addParticipant(5, -2.75f, 1.9f, -65);
  addParticipant(4, -2.75f, -1.9f, 65);
}

bool KickOffRoboCup2018Setplay::finished() { return setplayTime() > 20 || ballX() > 4 || ballX() < -4; }

void KickOffRoboCup2018Setplay::reset() {
  passerStage = 0;
  kickerStage = 0;
  receiverStage = 0;
  secondReceiverStage = 0;
  supportStage = 0;
}

float KickOffRoboCup2018Setplay::priority() { return 45; }

bool KickOffRoboCup2018Setplay::execute(TovAgentH& agent) {
  using R = KickOffRoles;
  if (R::lying(agent)) return true;
  WorldState& ws = Singleton<WorldState>::getInstance();
  const int u = ws.unum;
  if (u == 11) return R::atBall(agent, passerStage, Vector(-2.9f, 0), Vector(9, 3));
  // Player 11 has returned above, so besides player 6 just the blockers get past this check.
  if (!isParticipant(u)) return true;
  if (R::busy(agent)) return true;
  if (u == 6) {
    R::shooter(agent, kickerStage, agent.zeroZMPWalkFast, 0.7f, ws.getFrontCenterGoal().to2d(), 3);
  } else {
    R::blocker(agent, supportStage, ws.ballPosition.x < -1);
  }
  return true;
}

}  // namespace agent
