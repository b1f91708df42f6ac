#ifndef WORLD_LOCALIZERXXYY_H
#define WORLD_LOCALIZERXXYY_H

#include "world/Localizer.h"

// "LocXY": XX and YY from a pair along each axis.
class LocalizerXXYY : public Localizer {
 public:
  LocalizerXXYY();
  float confidence() override;
  bool determineRefXXYYZZ() override;
};

#endif
