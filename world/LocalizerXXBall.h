#ifndef WORLD_LOCALIZERXXBALL_H
#define WORLD_LOCALIZERXXBALL_H

#include "world/Localizer.h"

// "LocXB": XX from two seen landmarks along stored x, the up axis from the seen ball.
class LocalizerXXBall : public Localizer {
 public:
  LocalizerXXBall();
  float confidence() override;
  bool determineRefXXYYZZ() override;
};

#endif
