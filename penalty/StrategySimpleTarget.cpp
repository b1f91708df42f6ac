// The penalty build's kick target: kicks from behind x = -1 go to a wing.
#include "strategy/SimpleKickTarget.h"
#include "strategy/Strategy.h"

Vector Strategy::simpleCalculateTarget(Vector me, Vector ball, bool useOrientation, bool useHeading) {
  return simpleKickTarget(*this, me, ball, useOrientation, useHeading, true);
}
