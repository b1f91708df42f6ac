/*
 * Turns one landmark pair and the ball into three axes: the pair gives XX, and the ball settles
 * how far the frame is rolled about it.
 */
#include "world/LocalizerXXBall.h"

#include <cmath>

#include "geometry/Singleton.h"
#include "world/LandMark.h"
#include "world/WorldState.h"

LocalizerXXBall::LocalizerXXBall() { name = "LocXB"; }

float LocalizerXXBall::confidence() {
  const WorldState& ws = Singleton<WorldState>::getInstance();
  if (std::fabs(ws.ball->position.x) > 8) return 0.15f;
  const float z = position.z;
  if (z >= 0 && static_cast<double>(z) < 0.6) return 1.1f;
  // Outside that range the value falls with the distance from 0.3: z = 0.8 gives 0.3 - 0.05 =
  // 0.25.
  return static_cast<float>(0.3 - 0.1 * std::fabs(static_cast<double>(z) - 0.3));
}

bool LocalizerXXBall::determineRefXXYYZZ() {
  WorldState& ws = Singleton<WorldState>::getInstance();
  LandMark *a, *b, *low, *high;
  if (!findPair(true, a, b)) return false;
  orderAlong(true, a, b, low, high);
  XX = unit(seenOffset(high) - seenOffset(low));
  if (!ws.ball || !ws.ball->seen) return false;
  refLandmark1 = a;
  refLandmark2 = b;
  const Vector3f ballRel = ws.ball->relativePosition;
  const Vector3f v = ballRel - seenOffset(low);
  const float y = a->position.y;
  // The operands swap with the side the pair stands on, so that ZZ points up for a ball on the
  // inner side.
  ZZ = unit(y <= 0 ? XX.crossProduct(v) : v.crossProduct(XX));
  const double d = ballRel.distToLine(seenOffset(a), seenOffset(b));
  float angle = tilt(static_cast<double>(a->position.z) - 0.042, d);
  if (y > 0) angle = -angle;
  ZZ = Matrix4D::rotation(XX, angle) * ZZ;
  YY = XX.crossProduct(ZZ);
  return true;
}
