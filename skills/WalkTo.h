#ifndef SKILLS_WALKTO_H
#define SKILLS_WALKTO_H

// STAND-IN, replaced by "Running walk, oscillator walks and walk wrappers".
// Older walk wrapper. Built by the agent; does nothing yet.

#include "skills/Behavior.h"

class WalkTo : public Behavior {
 public:
  WalkTo();

  void init() override {}
  void execute() override {}
  bool finished() override { return true; }
};

#endif
