#include "world/BallMovementPrediction.h"

namespace {
const double kDrag = 1.05;
const float kStep = 0.02f;

// Next step from the previous one only; the given acceleration therefore acts on V1 alone.
void step(Vector& p, Vector& v, Vector& a) {
  const Vector a1(static_cast<float>(-kDrag * v.x), static_cast<float>(-kDrag * v.y), CARTESIAN);
  const Vector v1(v.x + kStep * a.x, v.y + kStep * a.y, CARTESIAN);
  const Vector p1(p.x + kStep * v.x, p.y + kStep * v.y, CARTESIAN);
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
    if ((target - p).length() <= tolerance) return c;
    step(p, v, a);
  }
  return 51;
}
