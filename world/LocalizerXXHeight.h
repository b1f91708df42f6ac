#ifndef WORLD_LOCALIZERXXHEIGHT_H
#define WORLD_LOCALIZERXXHEIGHT_H

#include "world/Localizer.h"

// "LocXMe": XX from two seen landmarks along stored x, the up axis from the own head at 0.52 m.
class LocalizerXXHeight : public Localizer {
 public:
  LocalizerXXHeight();
  float confidence() override;
  bool determineRefXXYYZZ() override;
};

#endif
