#ifndef SKILLS_NEURALSPRINT_H
#define SKILLS_NEURALSPRINT_H

// STAND-IN, replaced by "Neural sprint, neural run and leg pose by inverse kinematics".
// Learned sprint skill. Built by the agent; does nothing yet.

#include <string>

#include "skills/Behavior.h"

class NeuralSprint : public Behavior {
 public:
  explicit NeuralSprint(const std::string& prefix);

  void init() override {}
  void execute() override {}
  bool finished() override { return true; }
};

#endif
