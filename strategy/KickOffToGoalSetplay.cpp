#include "strategy/KickOffToGoalSetplay.h"

namespace agent {

void KickOffToGoalSetplay::reset() {
  passerStage = 0;
  kickerStage = 0;
  receiverStage = 0;
  secondReceiverStage = 0;
  supportStage = 0;
}

void KickOffToGoalSetplay::updateBeamPos() { reset(); }

}  // namespace agent
