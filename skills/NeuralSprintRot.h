#ifndef SKILLS_NEURALSPRINTROT_H
#define SKILLS_NEURALSPRINTROT_H

// STAND-IN, replaced by "Type-4 learned skills and goalkeeper save".
// Learned sprint with rotation of robot type 4. Built by the agent; does nothing yet.

#include "skills/Behavior.h"

class NeuralSprintRot : public Behavior {
 public:
  NeuralSprintRot();

  void init() override {}
  void execute() override {}
  bool finished() override { return true; }
};

#endif
