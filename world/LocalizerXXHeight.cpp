/*
 * Builds the axes from one landmark pair and an assumed head height, so it needs no ball, and
 * reports a constant confidence.
 */
#include "world/LocalizerXXHeight.h"

#include "world/LandMark.h"

LocalizerXXHeight::LocalizerXXHeight() { name = "LocXMe"; }

float LocalizerXXHeight::confidence() { return 0.12f; }

bool LocalizerXXHeight::determineRefXXYYZZ() {
  LandMark *a, *b, *low, *high;
  if (!findPair(true, a, b)) return false;
  orderAlong(true, a, b, low, high);
  XX = unit(seenOffset(high) - seenOffset(low));
  refLandmark1 = a;
  refLandmark2 = b;
  const Vector3f v = -seenOffset(low);
  const float y = a->position.y;
  ZZ = unit(y <= 0 ? XX.crossProduct(v) : v.crossProduct(XX));
  // Seen offsets start at the head, so the zero vector stands for the head itself here.
  const double d = Vector3f(0, 0, 0).distToLine(seenOffset(a), seenOffset(b));
  float angle = tilt(static_cast<double>(a->position.z) - 0.52, d);
  if (y > 0) angle = -angle;
  ZZ = Matrix4D::rotation(XX, angle) * ZZ;
  YY = XX.crossProduct(ZZ);
  return true;
}
