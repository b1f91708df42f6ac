// The field player's rule-based kick target. Kept apart from the other kick
// evaluations: the penalty build brings a variant of its own.
#include "strategy/SimpleKickTarget.h"
#include "strategy/Strategy.h"

Vector Strategy::simpleCalculateTarget(Vector me, Vector ball, bool useOrientation, bool useHeading) {
  return simpleKickTarget(*this, me, ball, useOrientation, useHeading, false);
}
