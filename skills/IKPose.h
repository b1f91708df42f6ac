#ifndef SKILLS_IKPOSE_H
#define SKILLS_IKPOSE_H

// STAND-IN, replaced by "Neural sprint, neural run and leg pose by inverse kinematics".
// Leg pose by inverse kinematics. Built by the agent; does nothing yet.

#include "geometry/Vector3f.h"
#include "skills/Behavior.h"

class IKPose : public Behavior {
 public:
  IKPose();

  void init() override {}
  // Starts a move of both feet; the stand-in moves nothing and is finished at once.
  void init(Vector3f /*leftPos*/, Vector3f /*rightPos*/, float /*duration*/, Vector3f /*leftOri*/,
            Vector3f /*rightOri*/) {}
  void execute() override {}
  bool finished() override { return true; }
};

#endif
