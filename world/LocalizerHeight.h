#ifndef WORLD_LOCALIZERHEIGHT_H
#define WORLD_LOCALIZERHEIGHT_H

#include "world/Localizer.h"

// STAND-IN, replaced by "Older localisers": never finds an estimate.
class LocalizerHeight : public Localizer {
 public:
  LocalizerHeight() {}
};

#endif
