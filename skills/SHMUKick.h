#ifndef SKILLS_SHMUKICK_H
#define SKILLS_SHMUKICK_H

// STAND-IN, replaced by "Kicks by inverse kinematics and Bezier paths, path collision avoider, analytic walk".
// Kick planned from ball and body position. Built by the agent; does nothing yet.

#include "skills/Behavior.h"

class SHMUKick : public Behavior {
 public:
  SHMUKick();

  void init() override {}
  void execute() override {}
  bool finished() override { return true; }
};

#endif
