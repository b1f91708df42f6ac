/*
 * Takes XX and YY straight from two landmark pairs and ZZ from their cross product, failing unless
 * both pairs are found.
 */
#include "world/LocalizerXXYY.h"

#include "world/LandMark.h"

LocalizerXXYY::LocalizerXXYY() { name = "LocXY"; }

float LocalizerXXYY::confidence() { return 0.6f; }

bool LocalizerXXYY::determineRefXXYYZZ() {
  LandMark *a, *b, *low, *high;
  const bool alongX = findPair(true, a, b);
  if (alongX) {
    orderAlong(true, a, b, low, high);
    XX = unit(seenOffset(high) - seenOffset(low));
  }
  LandMark *c, *d;
  if (!findPair(false, c, d)) return false;
  orderAlong(false, c, d, low, high);
  YY = unit(seenOffset(low) - seenOffset(high));
  // YY is already set here, so a false return can still have changed it.
  if (!alongX) return false;
  ZZ = YY.crossProduct(XX);
  refLandmark1 = c;
  refLandmark2 = d;
  return true;
}
