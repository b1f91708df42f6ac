/*
 * Needs landmarks alone: a pair gives YY, a third one in the same plane of constant x gives XX,
 * and ZZ follows from both.
 */
#include "world/LocalizerYYOther.h"

#include "geometry/Singleton.h"
#include "world/LandMark.h"
#include "world/WorldState.h"

LocalizerYYOther::LocalizerYYOther() { name = "LocYO"; }

float LocalizerYYOther::confidence() {
  const float z = position.z;
  if (z > -1 && z < 2) return 0.45f;
  return 0.1f;
}

bool LocalizerYYOther::determineRefXXYYZZ() {
  WorldState& ws = Singleton<WorldState>::getInstance();
  LandMark *c, *d, *low, *high;
  if (!findPair(false, c, d)) return false;
  // The third landmark: the last seen one before c, else the first seen after c other than d.
  LandMark* t = nullptr;
  // The search has no bound of its own; it relies on c being one of the entries of ws.landmarks.
  int ci = 0;
  while (ws.landmarks[ci] != c) ++ci;
  for (int i = 0; i < ci; ++i)
    if (ws.landmarks[i]->seen) t = ws.landmarks[i];
  for (int i = ci + 1; !t && i < 8; ++i)
    if (ws.landmarks[i]->seen && ws.landmarks[i] != d) t = ws.landmarks[i];

  orderAlong(false, c, d, low, high);
  YY = unit(seenOffset(low) - seenOffset(high));
  if (!t || t->position.x != c->position.x) return false;
  const Vector3f v = seenOffset(t) - seenOffset(high);
  // Both vectors lie in the plane of constant x, so their product is its normal; the height test
  // picks the order that keeps its sign.
  XX = high->position.z > t->position.z ? YY.crossProduct(v) : v.crossProduct(YY);
  refLandmark1 = c;
  refLandmark2 = d;
  XX = unit(XX);
  ZZ = YY.crossProduct(XX);
  return true;
}
