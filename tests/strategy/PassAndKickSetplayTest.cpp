// The configured pass-and-kick kick-off: participants, beams, aims, reward line.
#include <gtest/gtest.h>

#include <string>

#include "geometry/Singleton.h"
#include "strategy/KickOffToGoalSetplay.h"
#include "strategy/SetplayConfiguration.h"
#include "world/Ball.h"
#include "world/GameState.h"
#include "world/WorldState.h"

namespace {

// The name is static state shared by all configurations, so it must be set before a set play is
// built. Clearing it in the destructor keeps it from reaching later tests, even when an assertion
// leaves the test early.
struct Optimised {
  Optimised() { SetplayConfiguration::setHighLevelSkillToOptimize("passAndKick"); }
  ~Optimised() { SetplayConfiguration::setHighLevelSkillToOptimize(""); }
};

}  // namespace

TEST(PassAndKickSetplay, TenPlayersBeamedFromTheDefinition) {
  agent::KickOffToGoalSetplay s;
  // Asserted first because the beam checks go by position in this list: index 0 is player 6, index
  // 1 player 11 and index 9 player 4.
  ASSERT_EQ(s.participants, (std::vector<int>{6, 11, 8, 10, 7, 9, 5, 3, 2, 4}));
  EXPECT_FLOAT_EQ(s.priority(), 10000);
  EXPECT_NEAR(s.beamPositions[0].x, -5.40f, 0.01f);
  EXPECT_NEAR(s.beamPositions[0].y, -0.54f, 0.01f);
  EXPECT_FLOAT_EQ(s.beamPositions[0].z, 0);
  EXPECT_NEAR(s.beamPositions[1].x, -0.98f, 0.01f);
  EXPECT_NEAR(s.beamPositions[1].y, 0.30f, 0.01f);
  EXPECT_FLOAT_EQ(s.beamPositions[1].z, 66);
  EXPECT_FLOAT_EQ(s.beamPositions[9].y, 5);
  // Pass and shot aims.
  EXPECT_NEAR(s.ballPassOffset.x - 2.9f, -1.21f, 0.01f);
  EXPECT_NEAR(s.ballPassOffset.y, -0.49f, 0.01f);
  // The offset is held relative to x = 16, so about -1.57 is stored: 16 - 1.57 = 14.43.
  EXPECT_NEAR(16 + s.ballKickOffset.x, 14.43f, 0.01f);
  EXPECT_NEAR(s.ballKickOffset.y, 0.12f, 0.01f);
  EXPECT_FLOAT_EQ(s.kickerKick.ballDirTolerance, static_cast<float>(1.9920030203961043));
  EXPECT_FLOAT_EQ(s.passerKick.behindDistance, static_cast<float>(-0.7861737813317902));
}

TEST(PassAndKickSetplay, RewardLineOnEveryCheckOnlyWhenOptimised) {
  WorldState& ws = Singleton<WorldState>::getInstance();
  ws.setplayTime = 1;
  ws.ball->position = Vector3f(0, 0, 0);
  {
    // Built while no name is set, so finished() must print nothing.
    agent::KickOffToGoalSetplay plain;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(plain.finished());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  }
  // Must come before the set play: its constructor then yields two participants and the higher
  // priority.
  Optimised optimised;
  agent::KickOffToGoalSetplay s;
  EXPECT_EQ(s.participants.size(), 2u);
  EXPECT_FLOAT_EQ(s.priority(), 100000);
  testing::internal::CaptureStdout();
  EXPECT_FALSE(s.finished());
  // Moving the ball to 4.5 ends the play; without a goal both calls print 0.
  ws.ball->position = Vector3f(4.5f, 0, 0);
  EXPECT_TRUE(s.finished());  // also printed in the finishing cycle
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "0\n0\n");
  ws.ball->position = Vector3f(0, 0, 0);
}
