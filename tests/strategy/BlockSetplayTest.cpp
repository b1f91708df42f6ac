/*
 * Checks how getBeamPos hands the opponents near the centre to the blocking players: it returns
 * the beam position and, as side effects, sets blockTarget and resets supportStage. Opponent
 * positions live in the shared world state, so the fixture parks all eleven away from the centre
 * before a test places its own.
 */
#include <gtest/gtest.h>

#include "geometry/Singleton.h"
#include "strategy/BlockSetplay.h"
#include "world/Player.h"
#include "world/WorldState.h"

namespace {

class BlockBeamTest : public ::testing::Test {
 protected:
  WorldState& ws = Singleton<WorldState>::getInstance();

  void SetUp() override {
    if (ws.getMe() == nullptr) ws.setUnum(10);
    for (int i = 1; i <= 11; ++i) placeOpponent(i, -20.0f - i, -20);
  }
  void placeOpponent(int i, float x, float y) { ws.getOpponentPlayer(i)->position = Vector3f(x, y, 0); }
};

}  // namespace

TEST_F(BlockBeamTest, BlockSetplayAssignsCentreOpponentsByY) {
  agent::BlockSetplay s;
  // Opponent 3 is too far forward; 4 to 11 never count, however central.
  placeOpponent(1, 1, -2);
  placeOpponent(2, 4.9f, 3);
  placeOpponent(3, 5, 0);
  for (int i = 4; i <= 11; ++i) placeOpponent(i, 0, 0.1f * i);
  s.supportStage = 3;
  const struct {
    int unum;
    float x, y;
    Player* target;
  } cases[] = {
      {7, -1, 3, ws.getOpponentPlayer(2)},  // largest y first
      {8, -1, -2, ws.getOpponentPlayer(1)},
      {9, -1, 0.4f, nullptr},
      {10, -1, 1.2f, nullptr},
  };
  for (const auto& c : cases) {
    // Cleared each time because a default beam does not touch blockTarget; the previous target
    // would otherwise show up for 9 and 10.
    s.blockTarget = nullptr;
    const Vector3f p = s.getBeamPos(c.unum);
    EXPECT_FLOAT_EQ(p.x, c.x) << c.unum;
    EXPECT_FLOAT_EQ(p.y, c.y) << c.unum;
    EXPECT_FLOAT_EQ(p.z, 0) << c.unum;
    EXPECT_EQ(s.blockTarget, c.target) << c.unum;
  }
  EXPECT_EQ(s.supportStage, 0);
  // Equal fifths of a metre keep list order; a default beam leaves an earlier target in place.
  placeOpponent(1, 0, 1.05f);
  placeOpponent(2, 0, 1.1f);
  // The comma operator finishes the call before blockTarget is read.
  EXPECT_EQ((s.getBeamPos(7), s.blockTarget), ws.getOpponentPlayer(1));
  EXPECT_EQ((s.getBeamPos(8), s.blockTarget), ws.getOpponentPlayer(2));
  EXPECT_FLOAT_EQ(s.getBeamPos(9).y, 0.4f);
  EXPECT_EQ(s.blockTarget, ws.getOpponentPlayer(2));
  EXPECT_FLOAT_EQ(s.getBeamPos(5).x, 0);
}
