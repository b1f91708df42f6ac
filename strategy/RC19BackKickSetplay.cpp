// The constructor stands alone here: the penalty build links its own.
#include "strategy/RC19BackKickSetplay.h"

namespace agent {

RC19BackKickSetplay::RC19BackKickSetplay() : passTarget(10, 1.6f) {
  for (Vector& target : receiverTargets) target = passTarget;
  addParticipant(6, -0.6f, -0.2f, -16);
  addParticipant(8, -0.5f, 4, 0);
  addParticipant(9, -1, 5, 0);
  addParticipant(10, -3.5f, 6, 0);
  addParticipant(11, -4.5f, -8, 0);
  addParticipant(7, -6, -3.8f, 0);
}

}  // namespace agent
