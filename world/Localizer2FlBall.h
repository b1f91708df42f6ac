#ifndef WORLD_LOCALIZER2FLBALL_H
#define WORLD_LOCALIZER2FLBALL_H

#include "world/Localizer.h"

// STAND-IN, replaced by "Older localisers": never finds an estimate.
class Localizer2FlBall : public Localizer {
 public:
  Localizer2FlBall() {}
};

#endif
