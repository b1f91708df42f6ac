#ifndef SKILLS_GOALIESAVE_H
#define SKILLS_GOALIESAVE_H

// STAND-IN, replaced by "Type-4 learned skills and goalkeeper save".
// Learned goalkeeper save. Built by the agent; does nothing yet.

#include "skills/Behavior.h"

class goalieSave : public Behavior {
 public:
  goalieSave();

  void init() override {}
  void execute() override {}
  bool finished() override { return true; }
};

#endif
