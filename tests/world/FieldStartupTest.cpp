#include <gtest/gtest.h>

#include "geometry/Singleton.h"
#include "world/Field.h"
#include "world/WorldState.h"

namespace {

// Taken during static initialisation of this unit, before any test can run the pitch model.
struct Snapshot {
  sSeenLandmark entries[8];
  Snapshot() {
    for (int i = 0; i < 8; ++i) entries[i] = Field::list_8_landmarks::list[i];
  }
};
const Snapshot beforeMain;

TEST(FieldStartup, TableStartsUnseenAndWorldStateExists) {
  for (const sSeenLandmark& l : beforeMain.entries) {
    EXPECT_FALSE(l.seen);
    EXPECT_EQ(l.polar, Vector3f(0, 0, 0));
    EXPECT_EQ(l.cartesian, Vector3f(0, 0, 0));
  }
  EXPECT_EQ(sizeof(Field::list_8_landmarks::list) / sizeof(sSeenLandmark), 8u);
  ASSERT_NE(Field::worldState(), nullptr);
  EXPECT_EQ(Field::worldState(), &Singleton<WorldState>::getInstance());
  EXPECT_EQ(Field::worldState()->host, "localhost");
  EXPECT_EQ(Field::worldState()->agentPort, 3100);
  EXPECT_EQ(Field::worldState()->monitorPort, 3200);
}

}  // namespace
