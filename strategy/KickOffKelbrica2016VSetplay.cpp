/*
 * Runs a back-pass kick-off: player 11 passes back, player 6 shoots, and players 10 and 8 run up
 * the left side after 4 and 7.5 seconds. The shooter's wait is written out in execute instead of
 * using the shared shooter role, since it has a second release condition that looks at the
 * opponents. The stage counters carry progress from cycle to cycle until reset clears them.
 */
#include "strategy/KickOffKelbrica2016VSetplay.h"

#include "agent/TovAgentH.h"
#include "geometry/Singleton.h"
#include "strategy/KickOffRoles.h"
#include "world/Player.h"
#include "world/WorldState.h"
#include "world/GameConditions.h"

namespace agent {

KickOffKelbrica2016VSetplay::KickOffKelbrica2016VSetplay() {
  addParticipant(6, -10, 0, 0);
  addParticipant(11, -1.32f, 0.52f, 66);
  addParticipant(8, -1.93f, 1.49f, 0);
  addParticipant(10, -4.39f, 5.84f, 66);
  addParticipant(3, -6, -5, 0);
}

bool KickOffKelbrica2016VSetplay::finished() { return setplayTime() > 30 || ballX() > 2 || ballX() < -10; }

void KickOffKelbrica2016VSetplay::reset() {
  passerStage = 0;
  kickerStage = 0;
  receiverStage = 0;
  secondReceiverStage = 0;
}

float KickOffKelbrica2016VSetplay::priority() { return 8; }

bool KickOffKelbrica2016VSetplay::execute(TovAgentH& agent) {
  using R = KickOffRoles;
  if (R::lying(agent)) return true;
  WorldState& ws = Singleton<WorldState>::getInstance();
  const int u = ws.unum;
  if (u == 11) return R::atBall(agent, passerStage, Vector(-9, 0), Vector(11, 0));
  // Participant 3 only keeps its place out of normal play.
  if (u != 6 && u != 10 && u != 8) return true;
  if (R::busy(agent)) return true;
  if (u == 6) {
    if (kickerStage == 0) {
      R::makeCurrent(agent, agent.zeroZMPWalkFast);
      // An opponent deep in our half also releases the shot.
      float deepest = GameConditions().length / 2;
      // Null entries are skipped, so with no opponent known deepest keeps its starting value and
      // cannot release the shot.
      for (int i = 1; i <= 11; ++i) {
        const Player* o = ws.getOpponentPlayer(i);
        if (o != nullptr && o->position.x < deepest) deepest = o->position.x;
      }
      // Opponents at x = 3 and x = -6 give deepest = -6, which is below -5, so player 6 goes on to
      // shoot even if the ball is still rolling.
      if ((R::ball().x < -1 && R::ballSpeedAway() < 0.4f) || deepest < -5) kickerStage = 1;
    } else {
      agent.kickToTargetChallenge(Vector(16, 10), 10);
    }
  } else if (u == 10) {
    R::runner(agent, receiverStage, agent.zeroZMPWalk, R::time() > 4, Vector(10, 8));
  } else {
    R::runner(agent, secondReceiverStage, agent.zeroZMPWalk, R::time() > 7.5f, Vector(8, 6));
  }
  return true;
}

}  // namespace agent
