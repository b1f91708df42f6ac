// PLACEHOLDER, replaced by "Older movement: dribbling planner, walk-to-point controllers, older walking calls, optimisation harness":
// every operation here does nothing and gives a neutral result.
#include <ostream>

#include "agent/TovAgentH.h"

namespace agent {

void TovAgentH::GotoPoint(Vector, float, float, float, bool) {}
void TovAgentH::GotoPointAvoidBall(Vector, float) {}
bool TovAgentH::GotoBall(Vector, float, float, float) { return false; }
bool TovAgentH::GotoBehind(Vector, Vector, float, float, float, bool) { return false; }
bool TovAgentH::GotoBallDirect(Vector, Vector, float, bool) { return false; }
bool TovAgentH::GotoBallDirect2(Vector, Vector, float, bool) { return false; }
bool TovAgentH::GotoBallFinalApproach(Vector, Vector, float, bool) { return false; }
void TovAgentH::runWithBall() {}
void TovAgentH::runWithBallTarget(Vector) {}

}  // namespace agent
