/*
 * Checks how Strategy lets teammates swap their target positions. DPRExchange works on situation,
 * numPlayers, teammatePos and strategicPos, and changes role and strategicPos together, so the
 * tests write these members directly, run it and read both tables. ResetPositioning undoes the
 * swaps, whether called directly or reached from DPRExchange in certain situations. The last test
 * goes through CallStrategy, which fills the targets itself and exchanges in the same cycle.
 */
#include <gtest/gtest.h>

#include "strategy/Strategy.h"
#include "tests/strategy/StrategyCycleFixture.h"

namespace {

class RoleExchange : public StrategyCycleFixture {
 protected:
  // Every player stands on its own target, well apart from the others.
  void SetUp() override {
    StrategyCycleFixture::SetUp();
    Strategy& s = *strategy;
    // Situation 1 lets the exchange run; it is not one of the reset situations tested below.
    s.situation = 1;
    for (int n = 1; n <= 11; ++n) {
      // x runs from -9.5 for player 1 to 15.5 for player 11 and y alternates between 8 and -8. The
      // closest targets are 5 apart, so no swap pays until a test moves someone.
      s.strategicPos[n] = Vector(-12.0f + 2.5f * n, n % 2 ? 8.0f : -8.0f);
      s.teammatePos[n] = s.strategicPos[n];
    }
    original = s.strategicPos;
  }
  // Targets before any exchange, indexed by shirt number; twelve entries let 1 to 11 be used
  // directly.
  Strategy::Table<Vector, 12> original;
};

TEST_F(RoleExchange, PlayersOnEachOthersTargetsSwapOnce) {
  Strategy& s = *strategy;
  s.teammatePos[5] = original[7];
  s.teammatePos[7] = original[5];
  s.DPRExchange();
  // role[n] names the player whose target n now holds, so strategicPos[n] equals
  // original[role[n]].
  EXPECT_EQ(s.strategicPos[5], original[7]);
  EXPECT_EQ(s.strategicPos[7], original[5]);
  EXPECT_EQ(s.role[5], 7);
  EXPECT_EQ(s.role[7], 5);
  for (int n : {1, 2, 3, 4, 6, 8, 9, 10, 11}) {
    EXPECT_EQ(s.role[n], n);
    EXPECT_EQ(s.strategicPos[n], original[n]);
  }
  // Swapping back would lengthen their ways: the next cycles keep the exchange.
  s.DPRExchange();
  s.DPRExchange();
  EXPECT_EQ(s.role[5], 7);
  EXPECT_EQ(s.strategicPos[5], original[7]);
}

TEST_F(RoleExchange, SwapsOnlyForAGainAboveOneHalf) {
  // Players 2 and 3 on a line: the gain of a swap is 2 * x3 * (t2 - t3).
  const struct {
    float x3;
    bool swaps;
  } cases[] = {{0.25f, false}, {0.2f, false}, {0.26f, true}, {0.5f, true}};
  for (const auto& c : cases) {
    Strategy& s = *strategy;
    // One Strategy serves all cases, so the roles and both targets must be put back after a case
    // that swapped.
    for (int n = 1; n <= 11; ++n) s.role[n] = n;
    s.strategicPos[2] = Vector(1, 0);
    s.strategicPos[3] = Vector(0, 0);
    s.teammatePos[2] = Vector(0, 0);
    s.teammatePos[3] = Vector(c.x3, 0);
    // With targets at 1 and 0, the ways add up to 1 + x3 before and 1 - x3 after a swap, a gain of
    // 2 * x3. So 0.25 gives exactly 0.5 and stays, while 0.26 gives 0.52 and swaps.
    s.DPRExchange();
    EXPECT_EQ(s.role[2], c.swaps ? 3 : 2) << c.x3;
    EXPECT_EQ(s.strategicPos[2], c.swaps ? Vector(0, 0) : Vector(1, 0)) << c.x3;
  }
}

TEST_F(RoleExchange, TheGoalkeeperNeverTakesPart) {
  Strategy& s = *strategy;
  s.teammatePos[1] = original[2];
  s.teammatePos[2] = original[1];
  s.DPRExchange();
  EXPECT_EQ(s.role[1], 1);
  EXPECT_EQ(s.strategicPos[1], original[1]);
  EXPECT_EQ(s.role[2], 2);
}

TEST_F(RoleExchange, OnlyPlayersUpToTheTeamSizeTakePart) {
  Strategy& s = *strategy;
  // Player 7 is beyond a team of six, which also leaves player 5 without a partner.
  s.numPlayers = 6;
  s.teammatePos[5] = original[7];
  s.teammatePos[7] = original[5];
  s.DPRExchange();
  EXPECT_EQ(s.role[5], 5);
  EXPECT_EQ(s.role[7], 7);
}

TEST_F(RoleExchange, ResetRestoresTheFormationsOwnAssignment) {
  Strategy& s = *strategy;
  s.ResetPositioning();  // identity: nothing moves
  EXPECT_EQ(s.strategicPos, original);
  // Two separate pairs, 4 with 7 and 5 with 9, so the reset has to undo more than one swap.
  s.teammatePos[4] = original[7];
  s.teammatePos[7] = original[4];
  s.teammatePos[5] = original[9];
  s.teammatePos[9] = original[5];
  s.DPRExchange();
  ASSERT_EQ(s.role[4], 7);
  ASSERT_EQ(s.role[5], 9);
  s.ResetPositioning();
  EXPECT_EQ(s.strategicPos, original);
  for (int n = 1; n <= 11; ++n) EXPECT_EQ(s.role[n], n);

  // The reset situations run it from the exchange itself; the others exchange.
  for (int situation : {3, 4, 5, 7, 9, 11, 13, 15}) {
    // Swaps again first, as the teammates still stand on exchanged targets; otherwise the reset
    // would have nothing to undo.
    s.situation = 1;
    s.DPRExchange();
    ASSERT_EQ(s.role[4], 7);
    s.situation = situation;
    s.DPRExchange();
    EXPECT_EQ(s.role[4], 4) << situation;
    EXPECT_EQ(s.strategicPos, original) << situation;
  }
  // With 1 and the list above, these cover 1 to 16; 0 and 17 lie just outside and exchange too.
  for (int situation : {2, 6, 8, 10, 12, 14, 16, 0, 17}) {
    s.ResetPositioning();
    s.situation = situation;
    s.DPRExchange();
    EXPECT_EQ(s.role[4], 7) << situation;
  }
}

TEST_F(RoleExchange, RestartOfOursRestoresTargetsInTheSameCycle) {
  for (int restart : {5, 3}) {
    Strategy& s = *strategy;
    for (int n = 1; n <= 11; ++n) {
      s.role[n] = n;
      s.teammatePos[n] = Vector(0, 0);  // all on one spot: no exchange
    }
    s.situation = 1;
    s.ballSmoothed = Vector(-3, 2);
    s.CallStrategy();
    // Players 4 and 9 stand on each other's new targets and exchange.
    const Strategy::Table<Vector, 12> targets = s.strategicPos;
    s.teammatePos = targets;
    s.teammatePos[4] = targets[9];
    s.teammatePos[9] = targets[4];
    s.CallStrategy();
    ASSERT_EQ(s.role[4], 9);
    ASSERT_EQ(s.strategicPos[4], targets[9]);

    s.situation = restart;
    s.CallStrategy();
    // A Strategy that never exchanged, given the same situation and ball, supplies the expected
    // targets.
    Strategy fresh;
    fresh.situation = restart;
    fresh.ballSmoothed = s.ballSmoothed;
    fresh.CallStrategy();
    for (int n = 1; n <= 11; ++n) {
      EXPECT_EQ(s.role[n], n) << restart;
      EXPECT_EQ(s.strategicPos[n], fresh.strategicPos[n]) << restart << " " << n;
    }
  }
}

}  // namespace
