/*
 * Checks the state the pitch model has at program start. A global environment, registered during
 * static initialisation, copies the landmark table and the world state pointer before the first
 * test runs, and the single test examines those copies, so tests that update the pitch earlier in
 * the same process cannot change the outcome.
 */
#include <gtest/gtest.h>

#include "geometry/Singleton.h"
#include "world/Field.h"
#include "world/WorldState.h"

namespace {

// Taken when the test program starts running tests, before any test can run the pitch model.
struct Snapshot : ::testing::Environment {
  sSeenLandmark entries[8];
  WorldState* world = nullptr;
  void SetUp() override {
    for (int i = 0; i < 8; ++i) entries[i] = Field::list_8_landmarks::list[i];
    world = Field::worldState();
  }
};
// GoogleTest takes ownership of the environment, so nothing here may delete it.
Snapshot& beforeMain = *static_cast<Snapshot*>(::testing::AddGlobalTestEnvironment(new Snapshot));

TEST(FieldStartup, TableStartsUnseenAndWorldStateExists) {
  for (const sSeenLandmark& l : beforeMain.entries) {
    EXPECT_FALSE(l.seen);
    EXPECT_EQ(l.polar, Vector3f(0, 0, 0));
    EXPECT_EQ(l.cartesian, Vector3f(0, 0, 0));
  }
  EXPECT_EQ(sizeof(Field::list_8_landmarks::list) / sizeof(sSeenLandmark), 8u);
  ASSERT_NE(beforeMain.world, nullptr);
  EXPECT_EQ(beforeMain.world, Field::worldState());
  EXPECT_EQ(Field::worldState(), &Singleton<WorldState>::getInstance());
  EXPECT_EQ(Field::worldState()->host, "localhost");
  EXPECT_EQ(Field::worldState()->agentPort, 3100);
  EXPECT_EQ(Field::worldState()->monitorPort, 3200);
}

}  // namespace
