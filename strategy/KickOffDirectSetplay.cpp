#include "strategy/KickOffDirectSetplay.h"

namespace agent {

KickOffDirectSetplay::KickOffDirectSetplay() {
  addParticipant(6, -3.6f, 0, 0);
  addParticipant(11, -0.32f, 0.52f, 66);
  addParticipant(7, -2.6f, -0.8f, 0);
  addParticipant(8, -2.6f, 0.8f, 0);
}

bool KickOffDirectSetplay::finished() { return setplayTime() > 25 || ballX() > 1 || ballX() < -6; }

void KickOffDirectSetplay::reset() {
  passerStage = 0;
  kickerStage = 0;
  supportStage = 0;
}

float KickOffDirectSetplay::priority() { return 9; }

}  // namespace agent
