/*
 * Runs a kick-off with four players, choosing a KickOffRoles routine by shirt number: 11 acts at
 * the ball, 6 shoots, 7 and 8 block. Each kind of role advances its own stage counter, and reset()
 * sets them back to 0 for a new run.
 */
#include "strategy/KickOffDirectSetplay.h"

#include "agent/TovAgentH.h"
#include "geometry/Singleton.h"
#include "strategy/KickOffRoles.h"
#include "world/WorldState.h"
#include "world/GameConditions.h"

namespace agent {

KickOffDirectSetplay::KickOffDirectSetplay() {
  addParticipant(6, -3.6f, 0, 0);
  addParticipant(11, -0.32f, 0.52f, 66);
  addParticipant(7, -2.6f, -0.8f, 0);
  addParticipant(8, -2.6f, 0.8f, 0);
}

// Ends after 25 s, or as soon as the ball is beyond x = 1 or behind x = -6.
bool KickOffDirectSetplay::finished() { return setplayTime() > 25 || ballX() > 1 || ballX() < -6; }

void KickOffDirectSetplay::reset() {
  passerStage = 0;
  kickerStage = 0;
  supportStage = 0;
}

float KickOffDirectSetplay::priority() { return 9; }

bool KickOffDirectSetplay::execute(TovAgentH& agent) {
  using R = KickOffRoles;
  if (R::lying(agent)) return true;
  const int u = Singleton<WorldState>::getInstance().unum;
  // Handled before the busy test, so player 11's routine is called even while a behaviour is still
  // running, unlike the other roles.
  if (u == 11) return R::atBall(agent, passerStage, Vector(-2.9f, 0), Vector(9, 3));
  if (u != 6 && u != 7 && u != 8) return true;
  if (R::busy(agent)) return true;
  if (u == 6) {
    R::shooter(agent, kickerStage, agent.zeroZMPWalkFast, 0.7f, Vector(GameConditions().length / 2, 0), 10);
  } else {
    // The last argument turns true once R::time() passes 10.
    R::blocker(agent, supportStage, R::time() > 10);
  }
  return true;
}

}  // namespace agent
