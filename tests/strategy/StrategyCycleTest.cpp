/*
 * Puts a freshly read strategy through its decision steps and checks which tactic, formation, flux
 * and weights come out. Each test writes inputs such as goal difference, situation or game time
 * straight into the object, calls a decision method and checks what it yields. Cases in a loop
 * share that object, so each runs on the state the one before left behind.
 */
#include <gtest/gtest.h>

#include "strategy/Strategy.h"
#include "tests/strategy/StrategyCycleFixture.h"

namespace {

using StrategyCycle = StrategyCycleFixture;

TEST_F(StrategyCycle, GoalDifferenceSelectsTheResultClass) {
  Strategy& s = *strategy;
  // Tactics 11..15 mark the five result classes of period 1.
  for (int r = 1; r <= 5; ++r) s.tacticTable[1][0][r] = 10 + r;
  // Three goals or more give the outer classes 5 and 1, one or two goals 4 and 2, a draw 3. A lead
  // of 2 thus has to read tacticTable[1][0][4], which is 14.
  const struct {
    int goalDiff, resultClass;
  } cases[] = {{3, 5}, {9, 5}, {2, 4}, {1, 4}, {0, 3}, {-1, 2}, {-2, 2}, {-3, 1}, {-7, 1}};
  for (const auto& c : cases) {
    s.goalDiff = c.goalDiff;
    s.CallStrategy();
    EXPECT_EQ(s.tactic, 10 + c.resultClass) << "goal difference " << c.goalDiff;
  }
}

TEST_F(StrategyCycle, EmbeddedSituationsMapToTheirFormations) {
  Strategy& s = *strategy;
  const struct {
    int situation, formation;
  } cases[] = {{1, 2}, {3, 3}, {4, 4}, {5, 6}, {6, 5}, {7, 9}, {8, 10}, {15, 6}, {16, 2}};
  for (const auto& c : cases) {
    s.situation = c.situation;
    s.CallStrategy();
    EXPECT_EQ(s.tactic, 1);
    EXPECT_EQ(s.formation, c.formation) << "situation " << c.situation;
    EXPECT_EQ(s.formationSituation, c.situation);
    EXPECT_EQ(s.flux, 1);
    EXPECT_FLOAT_EQ(s.wFlux, 0.6f);
  }
}

TEST_F(StrategyCycle, SituationOutsideTheTableCountsAsOne) {
  Strategy& s = *strategy;
  for (int situation : {0, 17, -4}) {
    s.situation = situation;
    // Clearing the formation keeps a 2 left over from the previous pass from satisfying the check
    // below.
    s.formation = 0;
    s.CallStrategy();
    EXPECT_EQ(s.formation, 2) << situation;
    EXPECT_EQ(s.formationSituation, 1) << situation;
    EXPECT_EQ(s.situation, situation);
  }
}

TEST_F(StrategyCycle, GameTimeFallsInTheLastMatchingPeriod) {
  Strategy& s = *strategy;
  // Period 2 of the file (400..600) plays tactic 2, which has formation 1 everywhere.
  for (int o = 0; o <= Strategy::MAX_OPPONENT; ++o) s.tacticTable[2][o][3] = 2;
  // Period 1 ends at 399 and period 2 at 600, yet 399.9 and 600.5 still belong to them, while 601
  // matches no period and falls back to tactic 1.
  const struct {
    float time;
    int tactic;
  } cases[] = {{0.0f, 1}, {399.9f, 1}, {400.0f, 2}, {600.0f, 2}, {600.5f, 2}, {601.0f, 1}, {650.0f, 1}, {-3.0f, 1}};
  for (const auto& c : cases) {
    s.gameTime = c.time;
    s.CallStrategy();
    EXPECT_EQ(s.tactic, c.tactic) << "time " << c.time;
  }
  s.gameTime = 350;
  s.CallStrategy();
  EXPECT_EQ(s.tactic, 1);
  s.periodStart[2] = 300;  // overlapping windows: the later one wins
  s.CallStrategy();
  EXPECT_EQ(s.tactic, 2);
  EXPECT_EQ(s.formation, 1);
  EXPECT_FLOAT_EQ(s.wFlux, 0.4f);
}

TEST_F(StrategyCycle, DecideAndSetTacticDeriveTheOutputs) {
  Strategy& s = *strategy;
  for (int o = 0; o <= Strategy::MAX_OPPONENT; ++o) s.tacticTable[2][o][1] = 2;
  s.situation = 5;
  s.DecideTactic(450, -3);
  EXPECT_EQ(s.tactic, 2);
  EXPECT_EQ(s.formation, 1);
  // A draw reads result class 3, which still holds tactic 1 because only class 1 was changed
  // above; situation 5 then gives formation 6.
  s.DecideTactic(450, 0);
  EXPECT_EQ(s.tactic, 1);
  EXPECT_EQ(s.formation, 6);
  s.SetTactic(2);
  EXPECT_EQ(s.tactic, 2);
  EXPECT_EQ(s.formation, 1);
  EXPECT_FLOAT_EQ(s.wSafe, 0.4f);
  EXPECT_EQ(s.formationSituation, 5);
}

TEST_F(StrategyCycle, GamePaceTable) {
  Strategy& s = *strategy;
  ASSERT_EQ(s.gameDuration, 600);
  // The late phase starts strictly after 540, 60 before the end. In a draw it turns pace 2 into 4
  // with the ball at x = 1 and into 1 at x = -1; a one-goal lead drops from 1 to 0.
  const struct {
    int goalDiff;
    float time, ballX;
    int pace;
  } cases[] = {
      {2, 100, 1, 2},     {2, 590, 1, 2},      {-2, 590, -1, 2},    {-5, 100, 1, 2},
      {-1, 100, 1, 2},    {-1, 540.1f, 1, 4},  {-1, 540.1f, 0, 3},  {0, 540, 1, 2},
      {0, 540.1f, 1, 4},  {0, 540.1f, -1, 1},  {1, 540, 0, 1},      {1, 540.1f, 0, 0},
      {3, 100, 0, 3},     {4, 590, 5, 3},
  };
  for (const auto& c : cases) {
    s.goalDiff = c.goalDiff;
    s.gameTime = c.time;
    s.ballPos = Vector(c.ballX, 0);
    EXPECT_EQ(s.GamePace(), c.pace) << c.goalDiff << " " << c.time << " " << c.ballX;
  }
}

}  // namespace
