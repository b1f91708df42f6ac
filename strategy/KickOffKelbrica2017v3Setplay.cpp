#include "strategy/KickOffKelbrica2017v3Setplay.h"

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

}  // namespace agent
