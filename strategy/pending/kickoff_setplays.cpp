// PLACEHOLDER, replaced by "Kick-off set plays in play, set-play configuration
// and reward": the configured set play has no participants yet, and the
// per-cycle roles of the forward-kick set plays do nothing.
#include "strategy/KickOffToGoalSetplay.h"
#include "strategy/RC19BackKickSetplay.h"
#include "strategy/RC19FrontKickSetplay.h"
#include "strategy/RC21DynamicKickSetplay.h"
#include "strategy/RC21FrontKickSetplay.h"

namespace agent {

KickOffToGoalSetplay::KickOffToGoalSetplay() {}
float KickOffToGoalSetplay::priority() { return 10000; }
bool KickOffToGoalSetplay::finished() { return setplayTime() > 20 || ballX() > 4 || ballX() < -4; }
bool KickOffToGoalSetplay::execute(TovAgentH& /*agent*/) { return false; }

bool RC19FrontKickSetplay::execute(TovAgentH& /*agent*/) { return false; }

}  // namespace agent
