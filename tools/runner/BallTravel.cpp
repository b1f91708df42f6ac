#include "tools/runner/BallTravel.h"

#include <cmath>

void BallTravel::observe(float elapsed, bool seen, float x, float y) {
  if (seen && (elapsed < kSettleSeconds || !started_)) {
    startX_ = x;
    startY_ = y;
    started_ = true;
  }
  distance_ = (started_ && elapsed >= kSettleSeconds) ? std::hypot(x - startX_, y - startY_) : 0.0f;
}
