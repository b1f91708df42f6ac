#ifndef PHYSICS_BODYPART_H
#define PHYSICS_BODYPART_H

#include <string>
#include <vector>

#include "physics/BodyObject.h"

class Joint;

// A rigid link of the body; the parent of the joints listed in `joints`.
class BodyPart : public BodyObject {
 public:
  std::vector<Joint*> joints;
  float mass;

  BodyPart(int id, const std::string& name, float mass);

  float getMass() const { return mass; }
};

#endif
