/*
 * Runs a kick-off with a pass to the left wing: player 11 passes ahead of player 10, who shoots,
 * while player 6 moves between the ball and the nearest opponent and player 9 runs up the right.
 * Progress is judged mainly by how far the ball has moved sideways. Players 10, 6 and 9 use the
 * same receiverStage counter, but its values mean different things in each role.
 */
#include "strategy/KickOffKelbrica2017v3Setplay.h"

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

KickOffKelbrica2017v3Setplay::KickOffKelbrica2017v3Setplay() {
  addParticipant(11, -0.32f, -0.52f, -66);
  addParticipant(10, -3, 8.5f, 0);
  addParticipant(6, -3, 7, 0);
  addParticipant(9, -1, -6, 0);
}

bool KickOffKelbrica2017v3Setplay::finished() { return setplayTime() > 20 || ballX() > 1 || ballX() < -4; }

void KickOffKelbrica2017v3Setplay::reset() {
  passerStage = 0;
  kickerStage = 0;
  receiverStage = 0;
  secondReceiverStage = 0;
}

float KickOffKelbrica2017v3Setplay::priority() { return 30; }

void KickOffKelbrica2017v3Setplay::updateBeamPos() { searchPassPoint(passX, passY, 0.5f); }

bool KickOffKelbrica2017v3Setplay::execute(TovAgentH& agent) {
  using R = KickOffRoles;
  if (R::lying(agent)) return true;
  WorldState& ws = Singleton<WorldState>::getInstance();
  const int u = ws.unum;
  if (u == 11) {
    const Player* mate = ws.getTovariansPlayer(10);
    const Vector receiver = mate != nullptr ? mate->position.to2d() : Vector(passX, passY);
    // The pass leads the receiver slightly: seen at (-3, 8.5), it gives an aim of (-2.4, 8.3). The
    // stored pass point stands in when player 10 is not known.
    return R::atBall(agent, passerStage, Vector(receiver.x + 0.6f, receiver.y - 0.2f), Vector(9, 3));
  }
  if (u != 10 && u != 6 && u != 9) return true;
  if (R::busy(agent)) return true;
  const Vector b = R::ball();
  const float by = std::fabs(b.y);
  if (u == 10) {
    if (receiverStage == 0) {
      R::makeCurrent(agent, agent.zeroZMPWalkFast);
      if (by > 1 && R::ballSpeedAway() < 0.8f) receiverStage = 1;
    } else if (receiverStage == 1) {
      R::goTo(agent, Vector(passX + 1, passY), 0, true, true, true);
      // With passY = 8.5 the receiver changes from running to shooting once the ball is more than
      // 5.67 from the middle line.
      if (by > 2 * passY / 3) receiverStage = 2;
    } else {
      agent.kickToTargetChallenge2018(Vector(GameConditions().length / 2, -2.3f), 10, 10);
    }
  } else if (u == 6) {
    // With passY = 8.5 the quotient is about 1.42, so the cap makes it 1; a pass point at y = 3
    // would release player 6 at 0.5.
    const float release = std::min(passY / 6, 1.0f);
    if (receiverStage == 0) {
      R::makeCurrent(agent, agent.zeroZMPWalkFast);
      // Stage 2 is the waiting stage and leads back to 1, so the order here is 0, then 2 if the
      // ball is still near the middle, then 1.
      receiverStage = by > release ? 1 : 2;
    } else if (receiverStage == 2) {
      R::makeCurrent(agent, agent.zeroZMPWalkFast);
      if (by > release) receiverStage = 1;
    } else {
      const Vector F = ws.ballEstimator.estimatedFinalPos5().to2d();
      const Player* o = R::nearestOpponent();
      const float y = o != nullptr ? R::markerY(ws.getMe()->position.to2d(), o->position.to2d(), b) : F.y - 0.3f;
      R::goTo(agent, Vector(F.x + 0.8f, y), 0, false, true, false);
    }
  } else {
    R::runner(agent, receiverStage, agent.zeroZMPWalkFast, by > 3, Vector(10, -6));
  }
  return true;
}

}  // namespace agent
