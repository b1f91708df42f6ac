#ifndef PHYSICS_PERCEPTOR_H
#define PHYSICS_PERCEPTOR_H

#include "physics/BodyObject.h"

// A sensor node of the body tree.
class Perceptor : public BodyObject {
 public:
  Perceptor();
};

#endif
