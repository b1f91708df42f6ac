#ifndef TESTS_SUPPORT_FAKEBEHAVIOR_H
#define TESTS_SUPPORT_FAKEBEHAVIOR_H

#include <string>

#include "skills/Behavior.h"

// A behaviour whose end is set by the test and which counts its calls. The
// agent switches by pointer identity, so a fake can take any member's place.
class FakeBehavior : public Behavior {
 public:
  explicit FakeBehavior(const std::string& name = "Fake", bool done = true) : Behavior(name), done(done) {}

  void init() override { ++inits; }
  void execute() override { ++executes; }
  bool finished() override { return done; }

  bool done;
  int inits = 0;
  int executes = 0;
};

#endif
