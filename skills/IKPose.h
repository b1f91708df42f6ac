#ifndef SKILLS_IKPOSE_H
#define SKILLS_IKPOSE_H

// STAND-IN, replaced by "Neural sprint, neural run and leg pose by inverse kinematics".
// Leg pose by inverse kinematics. Built by the agent; does nothing yet.

#include "skills/Behavior.h"

class IKPose : public Behavior {
 public:
  IKPose();

  void init() override {}
  void execute() override {}
  bool finished() override { return true; }
};

#endif
