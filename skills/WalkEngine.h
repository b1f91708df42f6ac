#ifndef SKILLS_WALKENGINE_H
#define SKILLS_WALKENGINE_H

// STAND-IN, replaced by "Walk engine with its footstep planners".
// Preview-control walk engine for one robot type. Built by the agent; does nothing yet.

#include "skills/Behavior.h"

class WalkEngine : public Behavior {
 public:
  explicit WalkEngine(unsigned robotType);

  void init() override {}
  void execute() override {}
  bool finished() override { return true; }
};

#endif
