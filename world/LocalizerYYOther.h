#ifndef WORLD_LOCALIZERYYOTHER_H
#define WORLD_LOCALIZERYYOTHER_H

#include "world/Localizer.h"

// STAND-IN, replaced by "Older localisers": never finds an estimate.
class LocalizerYYOther : public Localizer {
 public:
  LocalizerYYOther() {}
};

#endif
