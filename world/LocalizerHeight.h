#ifndef WORLD_LOCALIZERHEIGHT_H
#define WORLD_LOCALIZERHEIGHT_H

#include "world/Localizer2FlBall.h"

// "LocMe": like the two-flags-and-ball localiser with the own head, at an assumed height, as
// the third point of the triangle.
class LocalizerHeight : public Localizer {
 public:
  LocalizerHeight();
  float confidence() override { return 0.1f; }
  bool determineRefXXYYZZ() override;
};

#endif
