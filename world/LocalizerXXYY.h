#ifndef WORLD_LOCALIZERXXYY_H
#define WORLD_LOCALIZERXXYY_H

#include "world/Localizer.h"

// STAND-IN, replaced by "Older localisers": never finds an estimate.
class LocalizerXXYY : public Localizer {
 public:
  LocalizerXXYY() {}
};

#endif
