#ifndef SKILLS_RUNNINGZMP_H
#define SKILLS_RUNNINGZMP_H

// STAND-IN, replaced by "Running walk, oscillator walks and walk wrappers".
// Running walk. Built by the agent; does nothing yet.

#include "skills/Behavior.h"

class RunningZMP : public Behavior {
 public:
  RunningZMP();

  void init() override {}
  void execute() override {}
  bool finished() override { return true; }
};

#endif
