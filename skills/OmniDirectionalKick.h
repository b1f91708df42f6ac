#ifndef SKILLS_OMNIDIRECTIONALKICK_H
#define SKILLS_OMNIDIRECTIONALKICK_H

// STAND-IN, replaced by "Kicks by inverse kinematics and Bezier paths, path collision avoider, analytic walk".
// Omnidirectional kick. Built by the agent; does nothing yet.

#include "skills/Behavior.h"

class OmniDirectionalKick : public Behavior {
 public:
  OmniDirectionalKick();

  void init() override {}
  void execute() override {}
  bool finished() override { return true; }
};

#endif
