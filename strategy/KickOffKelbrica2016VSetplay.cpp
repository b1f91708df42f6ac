#include "strategy/KickOffKelbrica2016VSetplay.h"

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

}  // namespace agent
