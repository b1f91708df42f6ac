/*
 * Runs a kick-off in which player 11 passes straight back, player 6 shoots once the ball is slow
 * behind x = -1, and players 10 and 8 run forward after 4 and 7.5 seconds. execute picks a role by
 * the player's number and hands it a stage counter that the role advances; reset puts the counters
 * back to 0 for the next run.
 */
#include "strategy/KickOffKelbrica2016Setplay.h"

#include "agent/TovAgentH.h"
#include "geometry/Singleton.h"
#include "strategy/KickOffRoles.h"
#include "world/WorldState.h"

namespace agent {

KickOffKelbrica2016Setplay::KickOffKelbrica2016Setplay() {
  addParticipant(6, -10, 0, 0);
  addParticipant(11, -0.32f, 0.52f, 66);
  addParticipant(8, -1.93f, 1.49f, 0);
  addParticipant(10, -4.39f, 5.84f, 66);
}

bool KickOffKelbrica2016Setplay::finished() { return setplayTime() > 30 || ballX() > 2 || ballX() < -10; }

void KickOffKelbrica2016Setplay::reset() {
  passerStage = 0;
  kickerStage = 0;
  receiverStage = 0;
  secondReceiverStage = 0;
}

float KickOffKelbrica2016Setplay::priority() { return 7; }

bool KickOffKelbrica2016Setplay::execute(TovAgentH& agent) {
  using R = KickOffRoles;
  if (R::lying(agent)) return true;
  const int u = Singleton<WorldState>::getInstance().unum;
  if (u == 11) return R::atBall(agent, passerStage, Vector(-9, 0), Vector(9, 3));
  if (u != 6 && u != 10 && u != 8) return true;
  // Player 11 has already returned, because atBall decides for itself which unfinished motions may
  // be cut.
  if (R::busy(agent)) return true;
  if (u == 6) {
    R::shooter(agent, kickerStage, agent.zeroZMPWalk, 0.2f, Vector(11, 0), 10);
  } else if (u == 10) {
    R::runner(agent, receiverStage, agent.zeroZMPWalk, R::time() > 4, Vector(12, 0));
  } else {
    R::runner(agent, secondReceiverStage, agent.zeroZMPWalk, R::time() > 7.5f, Vector(12, -1));
  }
  return true;
}

}  // namespace agent
