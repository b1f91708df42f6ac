#include "strategy/KickOffKelbrica2018Setplay.h"

#include <algorithm>

namespace agent {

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

}  // namespace agent
