#ifndef WORLD_LOCALIZERLINES_H
#define WORLD_LOCALIZERLINES_H

#include "world/Localizer.h"

// "LocLines": XX and YY straight from seen lines at known distances from named landmarks.
// Writes its diagnostics to standard error.
class LocalizerLines : public Localizer {
 public:
  LocalizerLines();
  float confidence() override { return -1; }
  bool determineRefXXYYZZ() override;
};

#endif
