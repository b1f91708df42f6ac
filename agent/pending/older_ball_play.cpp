// PLACEHOLDER, replaced by "Older ball play and older goalkeeper operations":
// every operation here does nothing and gives a neutral result.
#include <ostream>

#include "agent/TovAgentH.h"

namespace agent {

void TovAgentH::GoalieGotoSBSPPoint(Vector) {}
bool TovAgentH::ShouldBehaveAsGoalie() { return false; }
void TovAgentH::goalieGoToBall() {}
void TovAgentH::Accel() {}
void TovAgentH::Brake() {}
void TovAgentH::PrepareKickGoalie(Vector, bool) {}
void TovAgentH::DoKickGoalie(Vector, int) {}
bool TovAgentH::doActiveBehavior2(int) { return false; }
Vector TovAgentH::findSupportPoint() { return Vector(); }
void TovAgentH::PreparePos2(Vector, Vector) {}
void TovAgentH::PrepareKick2(Vector, bool) {}
void TovAgentH::PrepareKick3(Vector, bool) {}
void TovAgentH::PrepareSuperKick(Vector, bool) {}
bool TovAgentH::decideUseShoot(Vector, Vector) { return false; }
void TovAgentH::goToShootPoint(Vector, float, bool, bool) {}
void TovAgentH::kickToGoal() {}
void TovAgentH::kickToGoal2() {}
void TovAgentH::kicktoGoalBehaveTest() {}
void TovAgentH::dribbleTheBallToGoal() {}
void TovAgentH::dribbleBalltoTarget(Vector, bool, bool) {}
void TovAgentH::dribbleToTargetOmni(Vector) {}
void TovAgentH::gobehindtheballforkick(float, float) {}
void TovAgentH::gotoPointOmni(Vector, float) {}
bool TovAgentH::gotoPoint(Vector, float, float, float, bool, float, float, Vector, float) { return false; }
bool TovAgentH::BehavePassAndKickPlayer() { return false; }

}  // namespace agent
