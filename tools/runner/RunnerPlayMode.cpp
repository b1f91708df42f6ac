// The runner links this in place of the player's play-mode step: its own
// decision runs inside the player's unchanged cycle.
#include "agent/TovAgentH.h"
#include "tools/runner/Runner.h"

namespace agent {

void TovAgentH::decideByPlayMode() {
  if (Runner::active != nullptr) Runner::active->decide(*this);
}

}  // namespace agent
