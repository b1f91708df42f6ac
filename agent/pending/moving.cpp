// PLACEHOLDER, replaced by "Moving: obstacle-avoiding path planner, walking to a target, strategic running, sprinting":
// every operation here does nothing and gives a neutral result.
#include <ostream>

#include "agent/TovAgentH.h"

namespace agent {

void TovAgentH::goToTarget(Vector, float, float, float, bool, float, float, bool, bool, bool, Circle) {}
void TovAgentH::goToTargetChallenge(Vector, float, float, float, bool, float, float, bool, bool, bool, Circle) {}
void TovAgentH::pathController(Vector, float, Vector, float, bool, float, float) {}
void TovAgentH::ZMPWalkOmniCall(double, double, double, double, double, double) {}
Vector TovAgentH::thetaToSpeed(float, float, float, float, float) { return Vector(); }
void TovAgentH::goToStrategicPoint(Vector, float, bool, bool, bool, Circle) {}
void TovAgentH::goToTargetUsingSprintRun(Vector) {}
bool TovAgentH::decideToRun(Vector, Vector) { return false; }
bool TovAgentH::checkIfWeShouldStartSprinting(Vector) { return false; }
bool TovAgentH::checkIfWeShouldStopSprinting(Vector) { return false; }
bool TovAgentH::checkIfWeShouldStopSprinting() { return false; }
void TovAgentH::sprintToTarget(Vector) {}
void TovAgentH::sprint_and_kick(bool, float) {}
Player* TovAgentH::fastestOpponentRelBall() { return nullptr; }
float TovAgentH::computeTheCurve() { return 0; }

}  // namespace agent
