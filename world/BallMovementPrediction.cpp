/*
 * Rolls a ball forward in fixed time steps: each function takes the state by value, so the
 * caller's vectors stay as they were, and passes it through step().
 */
#include "world/BallMovementPrediction.h"

#include "geometry/SimulationCycle.h"

namespace {
const double kDrag = 1.05;

// Next step from the previous one only; the given acceleration therefore acts on V1 alone.
void step(Vector& p, Vector& v, Vector& a) {
  // Uses the old velocity, so drag lags: from v = 1 and a = 0, v stays 1 after one step and
  // becomes 0.979 after two.
  const Vector a1(static_cast<float>(-kDrag * v.x), static_cast<float>(-kDrag * v.y), CARTESIAN);
  const Vector v1(v.x + kCycleSecondsFloat * a.x, v.y + kCycleSecondsFloat * a.y, CARTESIAN);
  const Vector p1(p.x + kCycleSecondsFloat * v.x, p.y + kCycleSecondsFloat * v.y, CARTESIAN);
  p = p1;
  v = v1;
  a = a1;
}
}  // namespace

Vector BallMovementPrediction::positionInNCycles(Vector p, Vector v, Vector a, unsigned n) {
  for (unsigned i = 1; i <= n; ++i) step(p, v, a);
  return p;
}

unsigned BallMovementPrediction::nCyclesToPosition(Vector p, Vector v, Vector a, Vector target, float tolerance) {
  for (unsigned c = 1; c <= 50; ++c) {
    // Tested before stepping, so a ball already there gives 1.
    if ((target - p).length() <= tolerance) return c;
    step(p, v, a);
  }
  return 51;
}
