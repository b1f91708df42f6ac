#include "strategy/BlockSetplay.h"

namespace agent {

BlockSetplay::BlockSetplay() {
  addParticipant(7, -1, -1.2f, 0);
  addParticipant(8, -1, -0.4f, 0);
  addParticipant(9, -1, 0.4f, 0);
  addParticipant(10, -1, 1.2f, 0);
}

bool BlockSetplay::finished() { return false; }

void BlockSetplay::reset() {
  passerStage = 0;
  kickerStage = 0;
  receiverStage = 0;
  secondReceiverStage = 0;
  supportStage = 0;
}

float BlockSetplay::priority() { return 1; }

void BlockSetplay::updateBeamPos() { reset(); }

}  // namespace agent
