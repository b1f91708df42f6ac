// PLACEHOLDER, replaced by "Older movement: dribbling planner, walk-to-point controllers, older walking calls, optimisation harness":
// every operation here does nothing and gives a neutral result.
#include <ostream>

#include "agent/TovAgentH.h"

namespace agent {

void TovAgentH::OptConstruct() {}
void TovAgentH::OptDefaultParametersValues() {}
void TovAgentH::OptLinkParameters() {}
void TovAgentH::OptInitParameters() {}
void TovAgentH::OptSubstParameters() {}
void TovAgentH::OptBeam() {}
void TovAgentH::OptInit() {}
void TovAgentH::OptEvalInit() {}
double TovAgentH::OptEval() { return 0; }
bool TovAgentH::OptFinished() { return false; }
void TovAgentH::OptChangeParameters() {}
std::ostream& TovAgentH::OptResults(std::ostream& out, bool) { return out; }
void TovAgentH::OptHC() {}
void TovAgentH::OptBehaviour() {}
void TovAgentH::OptBehaviourKick() {}
void TovAgentH::OptBehaviourGetup() {}
void TovAgentH::OptBehaviourWalk() {}
void TovAgentH::OptFinish() {}
void TovAgentH::OptEvalPrint() {}
void TovAgentH::GotoPoint(Vector, float, float, float, bool) {}
void TovAgentH::GotoPointAvoidBall(Vector, float) {}
bool TovAgentH::GotoBall(Vector, float, float, float) { return false; }
bool TovAgentH::GotoBehind(Vector, Vector, float, float, float, bool) { return false; }
bool TovAgentH::GotoBallDirect(Vector, Vector, float, bool) { return false; }
bool TovAgentH::GotoBallDirect2(Vector, Vector, float, bool) { return false; }
bool TovAgentH::GotoBallFinalApproach(Vector, Vector, float, bool) { return false; }
void TovAgentH::runWithBall() {}
void TovAgentH::runWithBallTarget(Vector) {}

double ParChange(double, double) { return 0; }
std::string FileDateTime() { return std::string(); }

}  // namespace agent
