#ifndef WORLD_LOCALIZERXXBALL_H
#define WORLD_LOCALIZERXXBALL_H

#include "world/Localizer.h"

// STAND-IN, replaced by "Older localisers": never finds an estimate.
class LocalizerXXBall : public Localizer {
 public:
  LocalizerXXBall() {}
};

#endif
