#ifndef SKILLS_OMNIDIRECTIONALWALK_H
#define SKILLS_OMNIDIRECTIONALWALK_H

// STAND-IN, replaced by "Kicks by inverse kinematics and Bezier paths, path collision avoider, analytic walk".
// Analytic omnidirectional walk. Built by the agent; does nothing yet.

#include "skills/Behavior.h"

class OmniDirectionalWalk : public Behavior {
 public:
  OmniDirectionalWalk();

  void init() override {}
  void execute() override {}
  bool finished() override { return true; }
};

#endif
