/*
 * Runs a back-pass kick-off in which player 11 plays the ball back, player 6 shoots toward the
 * left, and players 10 and 8 leave their wide starting places after 4 and 7 seconds. execute maps
 * the player's number to a shared role, and the stage counters remember how far that role has come
 * until reset.
 */
#include "strategy/KickOffKelbrica2017Setplay.h"

#include "agent/TovAgentH.h"
#include "geometry/Singleton.h"
#include "strategy/KickOffRoles.h"
#include "world/WorldState.h"

namespace agent {

KickOffKelbrica2017Setplay::KickOffKelbrica2017Setplay() {
  addParticipant(6, -10, 0, 0);
  addParticipant(11, -0.32f, 0.52f, 66);
  addParticipant(8, -5, 8, 0);
  addParticipant(10, -6, 10, 0);
}

bool KickOffKelbrica2017Setplay::finished() { return setplayTime() > 30 || ballX() > 2 || ballX() < -10; }

void KickOffKelbrica2017Setplay::reset() {
  passerStage = 0;
  kickerStage = 0;
  receiverStage = 0;
  secondReceiverStage = 0;
}

float KickOffKelbrica2017Setplay::priority() { return 0; }

bool KickOffKelbrica2017Setplay::execute(TovAgentH& agent) {
  using R = KickOffRoles;
  if (R::lying(agent)) return true;
  const int u = Singleton<WorldState>::getInstance().unum;
  if (u == 11) return R::atBall(agent, passerStage, Vector(-9, 0), Vector(9, 3));
  if (u != 6 && u != 10 && u != 8) return true;
  if (R::busy(agent)) return true;
  if (u == 6) {
    // The speed limit of 0.2 matters just for the release: once kickerStage is 1, the shooter
    // keeps shooting even if the ball speeds up.
    R::shooter(agent, kickerStage, agent.zeroZMPWalk, 0.2f, Vector(11, 6), 10);
  } else if (u == 10) {
    R::runner(agent, receiverStage, agent.zeroZMPWalk, R::time() > 4, Vector(12, 9));
  } else {
    R::runner(agent, secondReceiverStage, agent.zeroZMPWalk, R::time() > 7, Vector(12, 6));
  }
  return true;
}

}  // namespace agent
