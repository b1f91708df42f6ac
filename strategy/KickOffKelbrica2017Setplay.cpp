#include "strategy/KickOffKelbrica2017Setplay.h"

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

}  // namespace agent
