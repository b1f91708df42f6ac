// PLACEHOLDER bodies, replaced by "Per-cycle strategy, strategic positions,
// role exchange and kick targets". They keep the program linking and give the
// start-up beam a sensible place; none of them is the real behaviour.
#include "strategy/Strategy.h"

namespace {

// Before-kick-off places in the own half, by uniform number.
const Vector kKickOffPlaces[12] = {{0, 0},     {-14.5f, 0}, {-11, -1.5f}, {-11, 1.5f}, {-9, -4.5f}, {-9, 4.5f},
                                   {-7, 0},    {-4, -3},    {-4, 3},      {-1.5f, -6}, {-1.5f, 6},  {-0.5f, 0}};

}  // namespace

void Strategy::CallStrategy() {
  deriveTacticOutputs();
  for (int n = 1; n <= MAX_PLAYERS; ++n) strategicPos[n] = kKickOffPlaces[n];
}

void Strategy::DecideTactic(int, int) { deriveTacticOutputs(); }

void Strategy::SetTactic(int t) {
  tactic = t;
  deriveTacticOutputs();
}

int Strategy::GamePace() { return 2; }
void Strategy::SBSPPassChange() {}
void Strategy::DebugStrategy() {}

void Strategy::SBSPCalculate() {}
Vector Strategy::SBSPDelaunayPosition(int, int, Vector ball, int) { return ball; }
Vector Strategy::SBSPPosition(int, int, Vector ball, int) { return ball; }
Vector Strategy::Position3DSpecific(int, int, Vector pos) { return pos; }
Vector Strategy::PositionAreaAtt(int, int, Vector pos, Vector) { return pos; }
Vector Strategy::PositionMaxMin(int, int, Vector pos) { return pos; }
Vector Strategy::AutomaticRefereeCarefulPosition(Vector pos, Vector, int) { return pos; }
Vector Strategy::BallToInsideField(Vector p) { return p; }
Vector Strategy::Position2DSpecific(int, int, Vector pos) { return pos; }
Vector Strategy::PositionMRSpecific(int, int, Vector pos) { return pos; }
void Strategy::Position3DBlockOppAdjustment(Vector) {}
Vector Strategy::SBSPNew(int, int, Vector ball, int) { return ball; }

void Strategy::DPRExchange() {}
void Strategy::ResetPositioning() {}

std::pair<bool, float> Strategy::goodOrientation(Vector, Vector, bool) { return {false, 0.0f}; }
int Strategy::LineIsGoalOrOut(Vector, Vector, Vector& ownGoalPoint, Vector& oppGoalPoint, Vector& crossPoint) {
  ownGoalPoint = oppGoalPoint = crossPoint = Vector(0, 0);
  return 0;
}
Vector Strategy::simpleCalculateTarget(Vector, Vector, bool, bool) { return Vector(15, 0); }
float Strategy::evaluateFlux19(Vector, Vector) { return 0.0f; }
float Strategy::evaluateSafe19(Vector, Vector) { return 0.0f; }
float Strategy::evaluateEasy19(Vector, Vector, Vector) { return 0.0f; }
float Strategy::evaluate19(Vector, Vector, Vector, float, float, float) { return 0.0f; }
Vector Strategy::evaluateKickTargets19(Vector, float, float, float, float, float, float, float, float, float, float) {
  return Vector(0, 0);
}
float Strategy::CalculateFluxDir(Vector) { return 0.0f; }
