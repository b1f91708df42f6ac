// The penalty build's back kick-off: receivers one metre wider, a shorter pass.
#include "strategy/RC19BackKickSetplay.h"

namespace agent {

RC19BackKickSetplay::RC19BackKickSetplay() : passTarget(7.0f, 1.8f) {
  for (Vector& target : receiverTargets) target = passTarget;
  addParticipant(6, -0.6f, -0.2f, -16);
  addParticipant(8, -0.5f, 5, 0);
  addParticipant(9, -1, 6, 0);
  addParticipant(10, -3.5f, 7, 0);
  addParticipant(11, -4.5f, -8, 0);
  addParticipant(7, -6, -3.8f, 0);
}

}  // namespace agent
