#ifndef SKILLS_KICKTOTARGET_H
#define SKILLS_KICKTOTARGET_H

// STAND-IN, replaced by "Kicks by inverse kinematics and Bezier paths, path collision avoider, analytic walk".
// Kick toward a target. Built by the agent; does nothing yet.

#include "skills/Behavior.h"

class kickToTarget : public Behavior {
 public:
  kickToTarget();

  void init() override {}
  void execute() override {}
  bool finished() override { return true; }
};

#endif
