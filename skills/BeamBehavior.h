#ifndef SKILLS_BEAMBEHAVIOR_H
#define SKILLS_BEAMBEHAVIOR_H

#include <string>

#include "geometry/Vector3f.h"
#include "skills/Behavior.h"

// Places the robot with a beam and drives every joint slowly toward 0.
class BeamBehavior : public Behavior {
 public:
  explicit BeamBehavior(const std::string& name) : Behavior(name) {}

  void setBeamPos(Vector3f p) { beamPosition = p; }  // (x, y, rotation)

  void init() override {}
  void execute() override;
  bool finished() override { return true; }

 private:
  Vector3f beamPosition;
};

#endif
