#ifndef WORLD_LOCALIZERXXHEIGHT_H
#define WORLD_LOCALIZERXXHEIGHT_H

#include "world/Localizer.h"

// STAND-IN, replaced by "Older localisers": never finds an estimate.
class LocalizerXXHeight : public Localizer {
 public:
  LocalizerXXHeight() {}
};

#endif
