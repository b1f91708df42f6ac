// PLACEHOLDER, replaced by "Older ball play and older goalkeeper operations":
// every operation here does nothing and gives a neutral result.
#include <ostream>

#include "agent/TovAgentH.h"

namespace agent {

void TovAgentH::GoalieGotoSBSPPoint(Vector) {}
void TovAgentH::PrepareKickGoalie(Vector, bool) {}
void TovAgentH::PreparePos2(Vector, Vector) {}
void TovAgentH::PrepareKick2(Vector, bool) {}
void TovAgentH::PrepareKick3(Vector, bool) {}
void TovAgentH::PrepareSuperKick(Vector, bool) {}
void TovAgentH::goToShootPoint(Vector, float, bool, bool) {}
void TovAgentH::kickToGoal() {}
void TovAgentH::kickToGoal2() {}
void TovAgentH::kicktoGoalBehaveTest() {}
void TovAgentH::dribbleTheBallToGoal() {}
bool TovAgentH::gotoPoint(Vector, float, float, float, bool, float, float, Vector, float) { return false; }
bool TovAgentH::BehavePassAndKickPlayer() { return false; }

}  // namespace agent
