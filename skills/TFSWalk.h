#ifndef SKILLS_TFSWALK_H
#define SKILLS_TFSWALK_H

// STAND-IN, replaced by "Running walk, oscillator walks and walk wrappers".
// Fourier-series walk. Built by the agent; does nothing yet.

#include "skills/Behavior.h"

class TFSWalk : public Behavior {
 public:
  TFSWalk();

  void init() override {}
  void execute() override {}
  bool finished() override { return true; }
};

#endif
