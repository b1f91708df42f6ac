// The penalty build's behaviour step: every player takes the penalty, whatever
// the play mode, uniform number or selected set play.
#include "agent/TovAgentH.h"

namespace agent {

void TovAgentH::decideByPlayMode() { behavePenalty(); }

}  // namespace agent
