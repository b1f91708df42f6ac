#ifndef WORLD_MOBILEOBJECT_H
#define WORLD_MOBILEOBJECT_H

#include "world/WorldObject.h"

// Something that moves: players, their body parts and the ball.
class MobileObject : public WorldObject {
 public:
  MobileObject();
  ~MobileObject() override;

  Vector3f velocity;
  Vector3f acceleration;
  float confidence;  // 0..1
  int lastUpdateCycle;
  Vector3f previousRelativePosition;
  Vector3f previousPosition;
};

#endif
