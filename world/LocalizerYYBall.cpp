/*
 * Builds the axes from a pair that differs in y, with the ball settling the roll about YY; XX
 * comes last, from the other two.
 */
#include "world/LocalizerYYBall.h"

#include <cmath>

#include "geometry/Singleton.h"
#include "world/LandMark.h"
#include "world/WorldState.h"

LocalizerYYBall::LocalizerYYBall() { name = "LocYB"; }

float LocalizerYYBall::confidence() {
  const WorldState& ws = Singleton<WorldState>::getInstance();
  if (std::fabs(ws.ball->position.y) > 13) return 0.12f;
  const float z = position.z;
  if (z >= 0 && static_cast<double>(z) < 0.6) return 0.55f;
  return 0.15f;
}

bool LocalizerYYBall::determineRefXXYYZZ() {
  WorldState& ws = Singleton<WorldState>::getInstance();
  LandMark *a, *b, *low, *high;
  if (!findPair(false, a, b)) return false;
  orderAlong(false, a, b, low, high);
  // Low minus high makes YY point towards falling y, which is why ZZ x YY below points along
  // growing x.
  YY = unit(seenOffset(low) - seenOffset(high));
  if (!ws.ball || !ws.ball->seen) return false;
  refLandmark1 = a;
  refLandmark2 = b;
  const Vector3f ballRel = ws.ball->relativePosition;
  const Vector3f v = ballRel - seenOffset(high);
  const float x = a->position.x;
  ZZ = unit(x <= 0 ? YY.crossProduct(v) : v.crossProduct(YY));
  const double d = ballRel.distToLine(seenOffset(a), seenOffset(b));
  float angle = tilt(static_cast<double>(a->position.z) - 0.042, d);
  if (x >= 0) angle = -angle;
  ZZ = Matrix4D::rotation(YY, angle) * ZZ;
  // ZZ is at right angles to YY and the turn about YY keeps it so, hence XX needs no unit().
  XX = ZZ.crossProduct(YY);
  return true;
}
