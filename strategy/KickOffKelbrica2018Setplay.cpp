/*
 * Runs a kick-off with a pass from player 11 to a set point on the left wing, where player 10
 * meets the ball and shoots. Player 6 first moves to the outside of the pass point and then marks
 * the nearest opponent, and player 9 runs up the right once the ball is more than 3 off the middle
 * line. The three roles after the pass share receiverStage with their own meanings for its values.
 */
#include "strategy/KickOffKelbrica2018Setplay.h"

#include <algorithm>
#include <cmath>

#include "agent/TovAgentH.h"
#include "geometry/Singleton.h"
#include "strategy/KickOffRoles.h"
#include "world/Ball.h"
#include "world/Player.h"
#include "world/WorldState.h"
#include "world/GameConditions.h"

namespace agent {

// passX and passY already hold their in-class values here, so the receiver's place works out as
// (-1.3, 5.7). It is computed once, and a later change of the pass point does not move it.
KickOffKelbrica2018Setplay::KickOffKelbrica2018Setplay() {
  addParticipant(11, -0.29f, -0.82f, -86);
  // The receiver waits 1.8 m behind the pass point (at most -0.3 to stay in
  // the own half) and a little to its outside.
  addParticipant(10, std::min(passX - 1.8f, -0.3f), passY + 0.2f, 0);
  addParticipant(6, -0.4f, 9.7f, 70);
  addParticipant(9, -1, -6, 0);
}

bool KickOffKelbrica2018Setplay::finished() { return setplayTime() > 20 || ballX() > 4 || ballX() < -4; }

void KickOffKelbrica2018Setplay::reset() {
  passerStage = 0;
  kickerStage = 0;
  receiverStage = 0;
  secondReceiverStage = 0;
}

float KickOffKelbrica2018Setplay::priority() { return 5; }

bool KickOffKelbrica2018Setplay::execute(TovAgentH& agent) {
  using R = KickOffRoles;
  if (R::lying(agent)) return true;
  WorldState& ws = Singleton<WorldState>::getInstance();
  const int u = ws.unum;
  // The passer stays at the ball until the ball has gone back past x = -1,
  // although it passes sideways.
  if (u == 11) return R::atBall(agent, passerStage, Vector(passX, passY), Vector(9, 3));
  if (u != 10 && u != 6 && u != 9) return true;
  if (R::busy(agent)) return true;
  const Vector b = R::ball();
  const float by = std::fabs(b.y);
  const float T = R::time();
  if (u == 10) {
    if (receiverStage == 0) {
      R::makeCurrent(agent, agent.zeroZMPWalkFast);
      if (T > 0.3f) receiverStage = 1;
    } else if (receiverStage == 1) {
      // With passX = 0.5 the sum -0.1 is replaced by the cap of -0.25, so the receiver waits at
      // (-0.25, 5.7).
      R::goTo(agent, Vector(std::min(passX - 0.6f, -0.25f), passY + 0.2f), -15, true, true, true);
      // Both conditions are needed: a slow ball near the centre has not been passed yet, and a
      // fast one is still on its way.
      if (R::ballSpeedAway() < 0.95f && by > 4) receiverStage = 2;
    } else {
      agent.kickToTargetChallenge(Vector(GameConditions().length / 2, -2.3f), 10);
    }
  } else if (u == 6) {
    if (receiverStage == 0) {
      R::makeCurrent(agent, agent.zeroZMPWalkFast);
      if (T > 0.3f) receiverStage = 2;
    } else if (receiverStage == 2) {
      R::goTo(agent, Vector(-0.4f, passY + 1), -50, false, false, false);
      // With passY = 5.5, marking starts when the ball is more than 3.5 off the middle line.
      if (by > passY - 2) receiverStage = 1;
    } else {
      const Vector F = ws.ballEstimator.estimatedFinalPos5().to2d();
      const Player* o = R::nearestOpponent();
      float y = F.y + 0.5f;
      // The larger y wins, so the marker stays at least 0.5 to the left of the ball's estimated
      // final position, even if the opponent stands further inside.
      if (o != nullptr) y = std::max(R::markerY(ws.getMe()->position.to2d(), o->position.to2d(), b), y);
      R::goTo(agent, Vector(F.x + 0.8f, y), -50, false, false, false);
    }
  } else {
    R::runner(agent, receiverStage, agent.zeroZMPWalkFast, by > 3, Vector(10, -6));
  }
  return true;
}

}  // namespace agent
