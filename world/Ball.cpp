/*
 * Keeps the ball's last four positions and derives velocity and acceleration from them by
 * differences, each with a running mean. The time step is a constant 0.2, not measured, so the
 * derived values fit only if setPosition is called at that interval.
 */
#include "world/Ball.h"

namespace {
const int kHistory = 4;
const float kHistoryStep = 0.2f;

Vector3f mean(const std::deque<Vector3f>& h) {
  Vector3f sum(0, 0, 0);
  for (const Vector3f& v : h) sum += v;
  // The histories start with four entries and each pop is matched by a push, so the size is never
  // zero here.
  return sum / static_cast<float>(h.size());
}
}  // namespace

Ball::Ball()
    : MobileObject(),
      averagePosition(0, 0, 0),
      averageVelocity(0, 0, 0),
      averageAcceleration(0, 0, 0),
      finalPosition(0, 0, 0),
      positionHistory(kHistory, Vector3f(0, 0, 0)),
      velocityHistory(kHistory, Vector3f(0, 0, 0)),
      accelerationHistory(kHistory, Vector3f(0, 0, 0)) {}

Ball::~Ball() {}

void Ball::updateKalmanFilter() { filter.NewMeasure(position.x, -position.y); }

void Ball::setPosition(Vector3f p) {
  position = p;

  positionHistory.pop_front();
  // Read before the push, while back() is still the previous position. A move from x = 1 to x =
  // 1.5 gives a velocity of 0.5 / 0.2 = 2.5.
  const Vector3f prev = positionHistory.back();
  positionHistory.push_back(p);
  averagePosition = mean(positionHistory);

  const Vector3f v = (p - prev) / kHistoryStep;
  const Vector3f prevV = velocityHistory.back();
  velocityHistory.pop_front();
  velocityHistory.push_back(v);
  averageVelocity = mean(velocityHistory);

  const Vector3f a = (v - prevV) / kHistoryStep;
  accelerationHistory.pop_front();
  accelerationHistory.push_back(a);
  // The starting zeros count in the means until four calls have replaced them.
  averageAcceleration = mean(accelerationHistory);
}
