#ifndef WORLD_LOCALIZERLINES3_H
#define WORLD_LOCALIZERLINES3_H

#include "world/Localizer.h"

// STAND-IN, replaced by "Older localisers": never finds an estimate.
class LocalizerLines3 : public Localizer {
 public:
  LocalizerLines3() {}
};

#endif
