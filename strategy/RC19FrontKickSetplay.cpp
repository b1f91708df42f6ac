#include "strategy/RC19FrontKickSetplay.h"

namespace agent {

RC19FrontKickSetplay::RC19FrontKickSetplay() {
  addParticipant(6, -0.32f, -0.52f, -66);
  addParticipant(8, -1, 3, 0);
  addParticipant(9, -1, 5, 0);
  addParticipant(10, -1, 7, 0);
  addParticipant(11, -1, 9, 0);
}

bool RC19FrontKickSetplay::finished() { return setplayTime() > 30 || ballX() > 12 || ballX() < -1; }

void RC19FrontKickSetplay::reset() {
  passerStage = 0;
  supportStage = 0;
}

float RC19FrontKickSetplay::priority() { return 20000; }

void RC19FrontKickSetplay::updateBeamPos() { reset(); }

}  // namespace agent
