/*
 * Places four players for a kick-off, ends the set play after 20 seconds or once the ball's x
 * leaves the range -4 to 1, and passes its pass point to searchPassPoint when beam positions are
 * updated.
 */
#include "strategy/KickOffKelbrica2017v2Setplay.h"

namespace agent {

KickOffKelbrica2017v2Setplay::KickOffKelbrica2017v2Setplay() {
  addParticipant(11, -0.32f, -0.52f, -66);
  addParticipant(10, -3, 10, 0);
  addParticipant(6, -3, 7, 0);
  addParticipant(9, -1, -6, 0);
}

bool KickOffKelbrica2017v2Setplay::finished() { return setplayTime() > 20 || ballX() > 1 || ballX() < -4; }

void KickOffKelbrica2017v2Setplay::reset() {
  passerStage = 0;
  kickerStage = 0;
  receiverStage = 0;
  secondReceiverStage = 0;
}

float KickOffKelbrica2017v2Setplay::priority() { return 5; }

void KickOffKelbrica2017v2Setplay::updateBeamPos() { searchPassPoint(passX, passY, 1.5f); }

}  // namespace agent
