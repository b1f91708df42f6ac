#ifndef WORLD_LOCALIZERYYOTHER_H
#define WORLD_LOCALIZERYYOTHER_H

#include "world/Localizer.h"

// "LocYO": YY from a pair on one goal line, XX from a third landmark of another height there.
class LocalizerYYOther : public Localizer {
 public:
  LocalizerYYOther();
  float confidence() override;
  bool determineRefXXYYZZ() override;
};

#endif
