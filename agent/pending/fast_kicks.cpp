// PLACEHOLDER, replaced by "Older set plays, fast kicks and the scored kick-target search":
// every operation here does nothing and gives a neutral result.
#include <ostream>

#include "agent/TovAgentH.h"

namespace agent {

void TovAgentH::fastKickWithDirection(Vector) {}
void TovAgentH::fastKickToTarget(Vector, float) {}

}  // namespace agent
