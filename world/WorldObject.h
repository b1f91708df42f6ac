#ifndef WORLD_WORLDOBJECT_H
#define WORLD_WORLDOBJECT_H

#include "geometry/Vector3f.h"

// Anything on the pitch with a position.
class WorldObject {
 public:
  WorldObject();
  virtual ~WorldObject();

  Vector3f position;          // field frame
  Vector3f relativePosition;  // head (camera) frame
  bool seen;                  // reported in the current perception
};

#endif
