#ifndef SKILLS_DOVIK_H
#define SKILLS_DOVIK_H

// STAND-IN, replaced by "Type-4 learned skills and goalkeeper save".
// Learned kick of robot type 4. Built by the agent; does nothing yet.

#include "skills/Behavior.h"

class Dovik : public Behavior {
 public:
  Dovik();

  void init() override {}
  void execute() override {}
  bool finished() override { return true; }
};

#endif
