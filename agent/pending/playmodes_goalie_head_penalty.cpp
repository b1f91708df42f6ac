// PLACEHOLDER, replaced by "Play-mode handlers, goalkeeper, head direction, team messages and penalty behaviour":
// every operation here does nothing and gives a neutral result.
#include <ostream>

#include "agent/TovAgentH.h"

namespace agent {

void TovAgentH::BehavePlayOn() {}
void TovAgentH::BehavePlayOff() {}
void TovAgentH::BehaveBeforeKickOff() {}
void TovAgentH::BehaveTestPlayer() {}
void TovAgentH::communicationStep() {}
void TovAgentH::BuildAndSendMessageToOtherAgents(int, Vector) {}
void TovAgentH::DecideLookingDirection() {}
void TovAgentH::DecideLookingDirectionTest() {}
void TovAgentH::behavePenalty() {}
void TovAgentH::BehaveGoalie() {}
Vector TovAgentH::GoalieSBSPPos(Vector) { return Vector(); }
void TovAgentH::GoalieGotoSBSPPoint2(Vector) {}

}  // namespace agent
