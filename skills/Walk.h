#ifndef SKILLS_WALK_H
#define SKILLS_WALK_H

// STAND-IN, replaced by "Running walk, oscillator walks and walk wrappers".
// Older oscillator walk. Built by the agent; does nothing yet.

#include "skills/Behavior.h"

class Walk : public Behavior {
 public:
  Walk();

  void init() override {}
  void execute() override {}
  bool finished() override { return true; }
};

#endif
