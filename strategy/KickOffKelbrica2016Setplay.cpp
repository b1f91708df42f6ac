#include "strategy/KickOffKelbrica2016Setplay.h"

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

}  // namespace agent
