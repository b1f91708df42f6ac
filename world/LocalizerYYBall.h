#ifndef WORLD_LOCALIZERYYBALL_H
#define WORLD_LOCALIZERYYBALL_H

#include "world/Localizer.h"

// "LocYB": YY from two seen landmarks along stored y, the up axis from the seen ball.
class LocalizerYYBall : public Localizer {
 public:
  LocalizerYYBall();
  float confidence() override;
  bool determineRefXXYYZZ() override;
};

#endif
