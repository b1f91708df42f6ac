#ifndef SKILLS_NEURALRUN_H
#define SKILLS_NEURALRUN_H

// STAND-IN, replaced by "Neural sprint, neural run and leg pose by inverse kinematics".
// Learned run skill. Built by the agent; does nothing yet.

#include <string>

#include "skills/Behavior.h"

class NeuralRun : public Behavior {
 public:
  explicit NeuralRun(const std::string& prefix);

  void init() override {}
  void execute() override {}
  bool finished() override { return true; }
};

#endif
