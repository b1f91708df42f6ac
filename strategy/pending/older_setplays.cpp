// PLACEHOLDER, replaced by "Older set plays, fast kicks and the scored
// kick-target search": the kick-off set plays' per-cycle roles do nothing yet.
#include "strategy/KickOffDirectSetplay.h"
#include "strategy/KickOffKelbrica2016Setplay.h"
#include "strategy/KickOffKelbrica2016VSetplay.h"
#include "strategy/KickOffKelbrica2017Setplay.h"
#include "strategy/KickOffKelbrica2017v2Setplay.h"
#include "strategy/KickOffKelbrica2017v3Setplay.h"
#include "strategy/KickOffKelbrica2018Setplay.h"
#include "strategy/KickOffRoboCup2018Setplay.h"

namespace agent {

bool KickOffDirectSetplay::execute(TovAgentH& /*agent*/) { return false; }
bool KickOffKelbrica2016Setplay::execute(TovAgentH& /*agent*/) { return false; }
bool KickOffKelbrica2016VSetplay::execute(TovAgentH& /*agent*/) { return false; }
bool KickOffKelbrica2017Setplay::execute(TovAgentH& /*agent*/) { return false; }
bool KickOffKelbrica2017v2Setplay::execute(TovAgentH& /*agent*/) { return false; }
bool KickOffKelbrica2017v3Setplay::execute(TovAgentH& /*agent*/) { return false; }
bool KickOffKelbrica2018Setplay::execute(TovAgentH& /*agent*/) { return false; }
bool KickOffRoboCup2018Setplay::execute(TovAgentH& /*agent*/) { return false; }


}  // namespace agent
