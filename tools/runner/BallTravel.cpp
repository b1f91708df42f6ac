/*
 * Measures how far the ball lies from its start; unseen updates use the believed position too.
 */
#include "tools/runner/BallTravel.h"

#include <cmath>

void BallTravel::observe(float elapsed, bool seen, float x, float y) {
  if (seen) {
    // Two sightings 0.1 s apart allow 1.5 + 10 * 0.1 = 2.5 m.
    const bool placed = started_ && std::hypot(x - lastX_, y - lastY_) >
                                        kJumpSlack + kMaxBallSpeed * (elapsed - lastSeenAt_);
    if (elapsed < kSettleSeconds || !started_ || placed) {
      startX_ = x;
      startY_ = y;
      started_ = true;
    }
    lastSeenAt_ = elapsed;
    lastX_ = x;
    lastY_ = y;
  }
  distance_ = (started_ && elapsed >= kSettleSeconds) ? std::hypot(x - startX_, y - startY_) : 0.0f;
}
