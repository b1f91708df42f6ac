// The penalty build's own bodies: kick target, set-play list, back kick-off
// data and the keeper's ellipse point.
#include <gtest/gtest.h>

#include <cmath>
#include <typeinfo>
#include <vector>

#include "agent/TovAgentH.h"
#include "geometry/Singleton.h"
#include "strategy/BlockSetplay.h"
#include "strategy/KickOffDirectSetplay.h"
#include "strategy/KickOffKelbrica2016Setplay.h"
#include "strategy/KickOffKelbrica2016VSetplay.h"
#include "strategy/KickOffKelbrica2017Setplay.h"
#include "strategy/KickOffKelbrica2017v2Setplay.h"
#include "strategy/KickOffKelbrica2017v3Setplay.h"
#include "strategy/KickOffKelbrica2018Setplay.h"
#include "strategy/KickOffRoboCup2018Setplay.h"
#include "strategy/KickOffToGoalSetplay.h"
#include "strategy/RC19BackKickSetplay.h"
#include "strategy/RC19FrontKickSetplay.h"
#include "strategy/Setplay.h"
#include "strategy/Strategy.h"
#include "tests/strategy/StrategyCycleFixture.h"
#include "world/GameState.h"
#include "world/WorldState.h"

namespace {

using PenaltyKickTarget = StrategyCycleFixture;

// For a ball at x = -5 in open play the target is (2, -6.5) or (2, 6.5), depending on the ball's
// y. The split is at 0.5, which itself counts as left: 0.49 goes right and 0.5 goes left. A goal
// kick from the same area goes to (15, 8), so that rule comes before the wings.
TEST_F(PenaltyKickTarget, KicksFromBehindMinusOneGoToAWing) {
  Strategy& s = *strategy;
  // Taken from the world, so the expected target near the goal follows the goal position in use.
  const float G = ws().opponentGoalCenter.x;
  const struct {
    int mode;
    Vector worldBall;
    Vector want;
    const char* what;
  } cases[] = {
      {GameState::PLAY_ON, Vector(-5, 0.2f), Vector(2, -6.5f), "wing right"},
      {GameState::PLAY_ON, Vector(-5, 0.49f), Vector(2, -6.5f), "just below the split"},
      {GameState::PLAY_ON, Vector(-5, 0.5f), Vector(2, 6.5f), "wing left"},
      {GameState::OUR_GOAL_KICK, Vector(-5, 0.2f), Vector(15, 8), "goal kick first"},
      {GameState::PLAY_ON, Vector(10, 0), Vector(G + 0.1f, 0.1f), "near the goal"},
  };
  for (const auto& c : cases) {
    setPlayMode(c.mode);
    // The world ball and the passed ball agree here; the next test sets them apart to show which
    // rule reads which.
    ws().ballPosition = c.worldBall;
    const Vector got = s.simpleCalculateTarget(Vector(-20, 0), c.worldBall, false, false);
    EXPECT_NEAR(got.x, c.want.x, 1e-4) << c.what;
    EXPECT_NEAR(got.y, c.want.y, 1e-4) << c.what;
  }
}

// Fixes the edge of the wing rule: x = -1 itself is outside it, so only balls strictly behind that
// line are sent to a wing.
TEST_F(PenaltyKickTarget, AtMinusOneTheTeamRulesApply) {
  setPlayMode(GameState::PLAY_ON);
  ws().ballPosition = Vector(-1, 0);
  // The team rule for -3 <= x < 2 picks (5, -3), not a wing.
  const Vector got = strategy->simpleCalculateTarget(Vector(-20, 0), Vector(-1, 0), false, false);
  EXPECT_NEAR(got.x, 5, 1e-4);
  EXPECT_NEAR(got.y, -3, 1e-4);
  // The wing rule reads the world ball; the passed ball still decides the rest.
  ws().ballPosition = Vector(-0.5f, 0);
  // The passed ball is at -5, where the wing rule would give (2, -6.5), but the world ball at -0.5
  // switches that rule off and the result is (1, -4).
  const Vector far = strategy->simpleCalculateTarget(Vector(-20, 0), Vector(-5, 0), false, false);
  EXPECT_NEAR(far.x, 1, 1e-4);
  EXPECT_NEAR(far.y, -4, 1e-4);
}

// Checks both membership and order, as a set play is identified by its place in the list; the
// failure message counts from 1.
TEST(PenaltySetplays, TwelveClassesInOrderWithoutThe2021Plays) {
  std::vector<agent::Setplay*> list;
  agent::Setplay::push_all_setplays(&list);
  const std::vector<const std::type_info*> want = {
      &typeid(agent::KickOffDirectSetplay),       &typeid(agent::KickOffKelbrica2016Setplay),
      &typeid(agent::KickOffKelbrica2016VSetplay), &typeid(agent::KickOffKelbrica2017Setplay),
      &typeid(agent::KickOffKelbrica2017v2Setplay), &typeid(agent::KickOffKelbrica2017v3Setplay),
      &typeid(agent::KickOffKelbrica2018Setplay), &typeid(agent::KickOffRoboCup2018Setplay),
      &typeid(agent::KickOffToGoalSetplay),       &typeid(agent::RC19FrontKickSetplay),
      &typeid(agent::BlockSetplay),               &typeid(agent::RC19BackKickSetplay)};
  ASSERT_EQ(list.size(), want.size());
  // Dereferencing inside typeid yields the class of the object itself and not of the base pointer.
  for (std::size_t i = 0; i < list.size(); ++i) EXPECT_EQ(typeid(*list[i]), *want[i]) << "position " << i + 1;
  // push_all_setplays hands over heap objects through raw pointers, and here the test owns them
  // and must delete them.
  for (agent::Setplay* s : list) delete s;
}

// Compares the back kick-off's data with a table: who takes part, where each one beams to and
// where the pass goes.
TEST(PenaltySetplays, BackKickReceiversStandWiderAndAimShorter) {
  agent::RC19BackKickSetplay s;
  const struct {
    // Rows follow the order of the participants list, not the uniform numbers, because entry i of
    // participants belongs to entry i of beamPositions.
    int unum;
    float x, y, o;
  } beams[] = {{6, -0.6f, -0.2f, -16}, {8, -0.5f, 5, 0}, {9, -1, 6, 0},
               {10, -3.5f, 7, 0},      {11, -4.5f, -8, 0}, {7, -6, -3.8f, 0}};
  // Stops the test on a wrong count, as the loop below indexes six entries.
  ASSERT_EQ(s.participants.size(), 6u);
  for (std::size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(s.participants[i], beams[i].unum);
    EXPECT_FLOAT_EQ(s.beamPositions[i].getX(), beams[i].x) << beams[i].unum;
    EXPECT_FLOAT_EQ(s.beamPositions[i].getY(), beams[i].y) << beams[i].unum;
    // The third beam value is carried in the z component; only number 6 has one other than 0.
    EXPECT_FLOAT_EQ(s.beamPositions[i].getZ(), beams[i].o) << beams[i].unum;
  }
  EXPECT_FLOAT_EQ(s.passTarget.x, 7.0f);
  EXPECT_FLOAT_EQ(s.passTarget.y, 1.8f);
  // All receivers share the pass target, so whichever one gets to the ball was heading for the
  // same point.
  for (const Vector& t : s.receiverTargets) EXPECT_EQ(t, s.passTarget);
}

}  // namespace
