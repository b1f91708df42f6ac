#ifndef WORLD_LOCALIZER2FLBALL_H
#define WORLD_LOCALIZER2FLBALL_H

#include "world/Localizer.h"

// "Loc2FlB": axes from a reference pair on one goal line and the seen ball (triad alignment).
class Localizer2FlBall : public Localizer {
 public:
  Localizer2FlBall();
  float confidence() override;
  bool determineRefXXYYZZ() override;

  // The pair search shared with the own-height localiser: the earlier and later landmark of
  // the first two seen ones with the same stored x; false when there is none.
  static bool findReferencePair(LandMark*& earlier, LandMark*& later);
  // Orders the pair: ref1 is the one farther from the centre line of the goal (ties: earlier).
  static void orderPair(LandMark* earlier, LandMark* later, LandMark*& ref1, LandMark*& ref2);
  // Axes from the field pair (k, v) and the head pair (m, b).
  static void alignTriads(const Vector3f& k, const Vector3f& v, Vector3f m, Vector3f b, Vector3f& xx, Vector3f& yy,
                          Vector3f& zz);
};

#endif
