/*
 * Exercises the variable store, the name and the start time of Behavior through a minimal
 * subclass. Variables are set and read by name with a caller-supplied default, and the tests check
 * that reading leaves the store unchanged.
 */
#include <gtest/gtest.h>

#include "skills/Behavior.h"

namespace {

// Supplies the overrides needed to create a Behavior and makes varCount() and startTime readable
// to the tests.
class InitCountingBehavior : public Behavior {
 public:
  InitCountingBehavior() : Behavior("Counting") {}
  void init() override { ++inits; }
  void execute() override {}
  bool finished() override { return true; }
  using Behavior::varCount;
  float start() const { return startTime; }
  int inits = 0;
};

TEST(Behavior, GetVarReturnsDefaultWithoutCreatingAndIsCaseSensitive) {
  InitCountingBehavior b;
  EXPECT_EQ(b.start(), 0.0f);
  EXPECT_EQ(b.getVar("x", 5), 5);
  EXPECT_EQ(b.varCount(), 0u);
  b.setVar("x", 1);
  EXPECT_EQ(b.getVar("x", 5), 1);
  // The lookup of "X" falls back to its default and must not add an entry, so the count stays 1.
  EXPECT_EQ(b.getVar("X", 5), 5);
  EXPECT_EQ(b.varCount(), 1u);
}

TEST(Behavior, SetVarOverwritesAndClearVarsEmpties) {
  InitCountingBehavior b;
  b.setVar("stop", 1);
  b.setVar("stop", 0);
  EXPECT_EQ(b.varCount(), 1u);
  EXPECT_EQ(b.getVar("stop", -1), 0);
  b.clearVars();
  EXPECT_EQ(b.getVar("stop", -1), -1);
  EXPECT_EQ(b.varCount(), 0u);
}

TEST(Behavior, NameIsReturnedByCopyAndVariablesSurviveInit) {
  InitCountingBehavior b;
  std::string n = b.getName();
  n = "Other";
  EXPECT_EQ(b.getName(), "Counting");
  b.setName("Kick");
  EXPECT_EQ(b.getName(), "Kick");

  b.setVar("AmpMod", 0.5f);
  // Calls go through the base reference, so the count of 2 also proves that init() is dispatched
  // virtually.
  Behavior& base = b;
  base.init();
  base.init();
  base.parse("anything");
  EXPECT_EQ(b.inits, 2);
  EXPECT_EQ(b.getVar("AmpMod", 1), 0.5f);
}

}  // namespace
