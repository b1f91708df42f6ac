// PLACEHOLDER bodies, replaced by "Older set plays, fast kicks and the scored
// kick-target search".
#include "strategy/Strategy.h"

Vector Strategy::calculate_pos_goal(int, Vector) { return Vector(13.5f, 0); }
Vector Strategy::calculate_pos_player(int) { return Vector(0, 0); }
float Strategy::evaluateFlux(Vector, Vector, Vector) { return 0.0f; }
float Strategy::calculateSafety(Vector, Vector, int& receiver) {
  receiver = 0;
  return 0.0f;
}
float Strategy::evaluateSafe(Vector, Vector a, Vector b, int& receiver) { return calculateSafety(a, b, receiver); }
float Strategy::evaluateEasy(Vector, Vector, Vector) { return 0.0f; }
float Strategy::evaluate(Vector, Vector, Vector, int& receiver) {
  receiver = 0;
  return 0.0f;
}
Vector Strategy::calculateTarget(Vector, Vector) { return lastKickTarget; }
