#ifndef PHYSICS_BODYOBJECT_H
#define PHYSICS_BODYOBJECT_H

#include <string>

#include "geometry/Matrix4D.h"
#include "geometry/Vector3f.h"

// A node of the body tree: a body part, a joint or a sensor.
class BodyObject {
 public:
  int id;
  std::string name;
  float value;           // only sensor nodes set it
  Matrix4D pose;         // node frame -> head frame
  Vector3f position;     // origin in field coordinates
  Vector3f velocity;     // change of position per second over the last cycle
  Vector3f relPosition;  // origin in the head frame
  int kind;              // 1 for a joint, 0 otherwise

  BodyObject();
  BodyObject(int id, const std::string& name);

  int getId() const { return id; }
  std::string getName() const { return name; }
  Vector3f getPosition() const { return position; }
  Vector3f getRelPosition() const { return relPosition; }
  void setPosition(Vector3f p) { position = p; }
};

#endif
