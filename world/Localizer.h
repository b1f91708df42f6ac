#ifndef WORLD_LOCALIZER_H
#define WORLD_LOCALIZER_H

#include "geometry/Matrix4D.h"
#include "geometry/Vector3f.h"

// STAND-IN, replaced by "Older localisers".
// Base of the older self-localisers: a subclass finds the field axes in the head frame;
// run() turns a success into the head/field transforms and a position.
class Localizer {
 public:
  Localizer();
  virtual ~Localizer();

  virtual float confidence();
  virtual bool determineRefXXYYZZ();

  void run();
  Matrix4D headToFieldTransf() const { return headToField; }
  Matrix4D fieldToHeadTransf() const { return fieldToHead; }
  Vector3f estimatedPos() const { return position; }

  Vector3f position;
  Matrix4D fieldToHead;
  Matrix4D headToField;
  bool valid;
};

#endif
