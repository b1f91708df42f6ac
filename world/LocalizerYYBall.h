#ifndef WORLD_LOCALIZERYYBALL_H
#define WORLD_LOCALIZERYYBALL_H

#include "world/Localizer.h"

// STAND-IN, replaced by "Older localisers": never finds an estimate.
class LocalizerYYBall : public Localizer {
 public:
  LocalizerYYBall() {}
};

#endif
