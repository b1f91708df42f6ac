#ifndef SKILLS_OMNIWALKPREVCTRL_H
#define SKILLS_OMNIWALKPREVCTRL_H

// STAND-IN, replaced by "Kick-approach walk with footstep planners".
// Preview-control walk of the kick approaches. Built by the agent; does nothing yet.

#include "skills/Behavior.h"

class OmniWalkPrevCtrl : public Behavior {
 public:
  OmniWalkPrevCtrl();

  void init() override {}
  void execute() override {}
  bool finished() override { return true; }
};

#endif
