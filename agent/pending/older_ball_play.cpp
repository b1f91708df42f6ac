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
bool TovAgentH::doActiveBehavior(int) { return false; }
bool TovAgentH::decideDribbleToTarget(Vector) { return false; }
void TovAgentH::Dribble(Vector, Vector, float) {}
bool TovAgentH::KickPossible(Vector) { return false; }
bool TovAgentH::KickDirPossible(Vector) { return false; }
bool TovAgentH::BallNear(Vector, Vector) { return false; }
bool TovAgentH::WellAligned(Vector, Vector, float) { return false; }
bool TovAgentH::AnalyseApproach(Vector, Vector, float) { return false; }
bool TovAgentH::withinTheTrajectory(Vector, Vector, Vector) { return false; }
bool TovAgentH::allyWithinTriangle(Vector, Vector) { return false; }
int TovAgentH::whatregion(float) { return 0; }
void TovAgentH::KickLeft() {}
void TovAgentH::KickRight() {}
void TovAgentH::KickBall() {}
void TovAgentH::DoKick(Vector, int) {}
void TovAgentH::PrepareKick(Vector, float, float) {}
void TovAgentH::Getup2() {}
void TovAgentH::GetupForZMPWalk() {}
bool TovAgentH::doActiveBehavior2(int) { return false; }
Vector TovAgentH::findSupportPoint() { return Vector(); }
Vector TovAgentH::findSupportPointGoalie() { return Vector(); }
bool TovAgentH::doSupporterBehavior(int) { return false; }
bool TovAgentH::PlanExecute(int, float, float, float, float, float, float) { return false; }
bool TovAgentH::goodTarget(int) { return false; }
bool TovAgentH::IntelligentStop(int) { return false; }
void TovAgentH::IntelligentRotate(int, float, float) {}
void TovAgentH::IntelligentSide(int, float, float) {}
void TovAgentH::IntelligentWalk(int, float, float) {}
int TovAgentH::ConvertBehaviorToOperator(Behavior*) { return 0; }
Behavior* TovAgentH::ConvertOperatorToBehavior(int) { return nullptr; }
void TovAgentH::fallBehave() {}
void TovAgentH::FallBack() {}
void TovAgentH::FallFront() {}
bool TovAgentH::isFallingGettingUp() { return false; }
bool TovAgentH::opponentsNearBall(int) { return false; }
void TovAgentH::sortourPlayersBasedonDistancetoMe() {}
void TovAgentH::sortTheirPlayersBasedonDistancetoMe() {}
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
