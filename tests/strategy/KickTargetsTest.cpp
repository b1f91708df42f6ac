#include <gtest/gtest.h>

#include <cmath>

#include "geometry/Singleton.h"
#include "strategy/Strategy.h"
#include "tests/strategy/StrategyCycleFixture.h"

namespace {

using KickTargets = StrategyCycleFixture;

void expectNear(Vector actual, Vector expected, const char* what = "") {
  EXPECT_NEAR(actual.x, expected.x, 1e-4) << what;
  EXPECT_NEAR(actual.y, expected.y, 1e-4) << what;
}

TEST_F(KickTargets, GoodOrientationZonesAndIntervals) {
  Strategy& s = *strategy;
  // With the ball on the heading line the own orientation is the tested angle,
  // so the bounds can be hit exactly.
  ws().ballInLine = true;
  const struct {
    float x, y, angle;
    bool ok;
  } cases[] = {
      {-10, -5, 0, false},      {-10, -5, 0.1f, true},   {-10, -5, 34.9f, true},  {-10, -5, 35, false},
      {-10, -4.5f, -60, true},  {-10, -4.6f, -60, false}, {-10, 0.29f, 60, false}, {-10, 0.3f, 60, true},
      {-10, 1.5f, -30, false},  {-10, 4.5f, -1, true},    {-9.01f, 0, -60, true},  {-9, 0, -60, false},
      {-9, 0, 49.9f, true},     {-9, 0, -50, false},      {3.99f, -5, 44, true},   {3.99f, 5, -44, true},
      {4, -1.3f, 0, true},      {4, -1.31f, 0, false},    {4, -1.31f, 40, true},   {4, -5, 79, true},
      {4, 1.3f, -21, true},     {4, 4.5f, -30, false},    {10.99f, 0, 0, true},    {11, 0, 0, false},
      {14, 0, 0, false},        {11, -5, 50, false},
  };
  for (const auto& c : cases) {
    ws().myOrientation = c.angle;
    const auto r = s.goodOrientation(Vector(-20, 0), Vector(c.x, c.y), true);
    EXPECT_EQ(r.first, c.ok) << c.x << " " << c.y << " " << c.angle;
    EXPECT_FLOAT_EQ(r.second, c.angle);
  }
  // Without the flag, or without asking for it, the direction of the kick is tested.
  ws().myOrientation = 0;
  auto r = s.goodOrientation(Vector(-1, -1), Vector(0, 0), true);
  ws().ballInLine = false;
  EXPECT_TRUE(r.first);
  EXPECT_NEAR(r.second, 0, 1e-5);
  r = s.goodOrientation(Vector(-1, -1), Vector(0, 0), true);
  EXPECT_NEAR(r.second, 45, 1e-4);
  EXPECT_TRUE(r.first);
  r = s.goodOrientation(Vector(1, 1), Vector(0, 0), false);
  EXPECT_NEAR(r.second, -135, 1e-4);
  EXPECT_FALSE(r.first);
}

TEST_F(KickTargets, LineIsGoalOrOut) {
  Strategy& s = *strategy;
  ASSERT_FLOAT_EQ(s.goalWidth, 2.0f);
  Vector own, opp, cross;
  setPlayMode(GameState::PLAY_ON);
  // Between 0.49 L and the goal line: still inside, yet not a goal.
  EXPECT_EQ(s.LineIsGoalOrOut(Vector(10, 0), Vector(14.85f, 0), own, opp, cross), -2);
  expectNear(cross, Vector(15, 0), "cross");
  expectNear(opp, Vector(15, 0), "opp");
  expectNear(own, Vector(0, 0), "own");
  // Within 0.3 GW of the centre it scores, from however far to the side.
  const Vector a(10, -8), through(15, 0.5f);
  const Vector b = a + (through - a) * 1.2f;
  EXPECT_EQ(s.LineIsGoalOrOut(a, b, own, opp, cross), 3);
  expectNear(opp, through, "crossing");
  setPlayMode(GameState::OUR_FREE_KICK);
  EXPECT_EQ(s.LineIsGoalOrOut(a, b, own, opp, cross), -3);
  setPlayMode(GameState::PLAY_ON);
  // Between 0.3 and 0.4 GW only from in front of the goal.
  EXPECT_EQ(s.LineIsGoalOrOut(Vector(10, 0.7f), Vector(16, 0.7f), own, opp, cross), 3);
  EXPECT_EQ(s.LineIsGoalOrOut(Vector(10, -3), Vector(16, -3 + 3.7f * 1.2f), own, opp, cross), -2);
  // Beyond 0.4 GW: out.
  EXPECT_EQ(s.LineIsGoalOrOut(Vector(10, 0.9f), Vector(16, 0.9f), own, opp, cross), -2);
  // Into our own goal, and past it.
  EXPECT_EQ(s.LineIsGoalOrOut(Vector(-10, 0), Vector(-16, 0.5f), own, opp, cross), -3);
  expectNear(own, Vector(-15, 0.5f * 5 / 6), "own goal");
  expectNear(cross, own, "own cross");
  expectNear(opp, Vector(0, 0), "opp untouched");
  EXPECT_EQ(s.LineIsGoalOrOut(Vector(-10, 0), Vector(-16, 3), own, opp, cross), -2);
  // Over a side line.
  EXPECT_EQ(s.LineIsGoalOrOut(Vector(0, 0), Vector(0, 9.6f), own, opp, cross), -2);
  expectNear(cross, Vector(0, 9.9f), "side");
  EXPECT_EQ(s.LineIsGoalOrOut(Vector(1, -8), Vector(2, -9.6f), own, opp, cross), -2);
  EXPECT_NEAR(cross.y, -9.9f, 1e-4);
  // Inside.
  EXPECT_EQ(s.LineIsGoalOrOut(Vector(0, 0), Vector(14.6f, 9.4f), own, opp, cross), 0);
  expectNear(cross, Vector(0, 0), "inside");
}

TEST_F(KickTargets, SimpleTargetRulesInOrder) {
  Strategy& s = *strategy;
  ws().myOrientation = 30;
  // Our goal kick wins over everything.
  setPlayMode(GameState::OUR_GOAL_KICK);
  ws().ballPosition = Vector(10, 0);
  expectNear(s.simpleCalculateTarget(Vector(9, 0), Vector(10, 0), true, false), Vector(15, 8), "goal kick");
  // A world ball close to the opponent goal line gives the default target.
  setPlayMode(GameState::PLAY_ON);
  expectNear(s.simpleCalculateTarget(Vector(-1, 0), Vector(0, 0), true, false), Vector(15.1f, 0.1f), "ahead");
  ws().ballPosition = Vector(13.5f, 2);
  expectNear(s.simpleCalculateTarget(Vector(-1, 0), Vector(0, 0), true, false), Vector(15.1f, 0.1f), "wide");
  // A good direction in play on: 4 m on along the own orientation.
  ws().ballPosition = Vector(0, 0);
  const Vector along(4 * std::cos(30 * M_PI / 180), 4 * std::sin(30 * M_PI / 180));
  expectNear(s.simpleCalculateTarget(Vector(-1, 0), Vector(0, 0), true, false), along, "orientation");
  // Not in other modes, nor when not asked for.
  setPlayMode(GameState::OUR_FREE_KICK);
  expectNear(s.simpleCalculateTarget(Vector(-1, 0), Vector(0, 0), true, false), Vector(5, -3), "free kick");
  setPlayMode(GameState::PLAY_ON);
  expectNear(s.simpleCalculateTarget(Vector(-1, 0), Vector(0, 0), false, false), Vector(5, -3), "not asked");
  // Pushing straight on scores.
  ws().ballPosition = Vector(14.8f, 0);
  expectNear(s.simpleCalculateTarget(Vector(14, 0.2f), Vector(14.8f, 0), false, false),
             Vector(14.8f, 0) + Vector(0.8f, -0.2f) * (0.5f / std::sqrt(0.68f)), "push");
}

TEST_F(KickTargets, SimpleTargetZones) {
  Strategy& s = *strategy;
  setPlayMode(GameState::OUR_FREE_KICK);
  ws().ballPosition = Vector(0, 0);
  const struct {
    float x, y, tx, ty;
  } cases[] = {
      {-5, 0, 1, -4},       {-5, 0.3f, 1, 4},      {-3.01f, 9, 1, 4},       {-3, 0, 5, -3},
      {1.9f, 0.3f, 5, 3},   {2, 0, 15, 0},         {5, 1.19f, 15.4f, 0},    {5, -1.2f, 15, 0},
      {8, -1.19f, 15.4f, 0}, {8, -1.2f, 14.3f, 0.2f}, {8, -2, 14.3f, 0.2f},  {8, 1.2f, 14.3f, -0.2f},
      {6.9f, 3, 15, 0},
  };
  for (const auto& c : cases) {
    const Vector ball(c.x, c.y);
    const Vector t = s.simpleCalculateTarget(ball - Vector(0.5f, 0), ball, true, false);
    EXPECT_NEAR(t.x, c.tx, 1e-5) << c.x << " " << c.y;
    EXPECT_NEAR(t.y, c.ty, 1e-5) << c.x << " " << c.y;
  }
  // The opponent goal centre of the world state sets the depth of the targets.
  ws().opponentGoalCenter = Vector(10, 0);
  expectNear(s.simpleCalculateTarget(Vector(4.5f, 0), Vector(5, 0), false, false), Vector(10.4f, 0), "small pitch");
}

TEST_F(KickTargets, SafetyReadsTheWorldsPlayers) {
  Strategy& s = *strategy;
  const Vector a(0, 0), b(5, 0);
  EXPECT_FLOAT_EQ(s.evaluateSafe19(a, b), 0.5f);  // everyone far away
  // A team-mate on the target: its term goes below 0 and the score above 1.
  const int mate = someMate();
  ASSERT_GT(mate, 0);
  setMate(mate, b);
  s.teammatePos[mate] = Vector(-10, -10);  // the strategy's own copy does not count
  EXPECT_NEAR(s.evaluateSafe19(a, b), (2 * (1 + 0.2f / 6) + 1 + 1) / 4, 1e-5);
  EXPECT_GT(s.evaluateSafe19(a, b), 1.0f);
  setMate(mate, Vector(100, 100));
  s.teammatePos[mate] = b;
  EXPECT_FLOAT_EQ(s.evaluateSafe19(a, b), 0.5f);
  // An opponent near the kick line between ball and target.
  setOpponent(3, Vector(2.5f, 0.5f));
  s.opponentPos[3] = Vector(-10, -10);
  const float o = (std::sqrt(2.5f * 2.5f + 0.25f) - 0.2f) / 3;
  EXPECT_NEAR(s.evaluateSafe19(a, b), (0 + o + 0.5f) / 4, 1e-5);
  // Behind the kicker it only counts for being near the target... which it is not.
  setOpponent(3, Vector(-2.5f, 0.5f));
  EXPECT_FLOAT_EQ(s.evaluateSafe19(a, b), 0.5f);
  s.numPlayers = 0;
  EXPECT_FLOAT_EQ(s.evaluateSafe19(a, b), 0.5f);
}

TEST_F(KickTargets, FluxScoreOfAKick) {
  Strategy& s = *strategy;
  setPlayMode(GameState::PLAY_ON);
  EXPECT_FLOAT_EQ(s.evaluateFlux19(Vector(10, 0), Vector(16, 0.2f)), 1);
  setPlayMode(GameState::OUR_FREE_KICK);
  // Not scoring: the flux where the line crosses x = 14.5, less weighted.
  const float atCross = s.CalculateFlux(1, Vector(14.5f, 0.2f * 4.5f / 6));
  EXPECT_NEAR(s.evaluateFlux19(Vector(10, 0), Vector(16, 0.2f)), (atCross + 50) / 200, 1e-5);
  EXPECT_FLOAT_EQ(s.evaluateFlux19(Vector(-10, 0), Vector(-16, 0)), 0);
  EXPECT_NEAR(s.evaluateFlux19(Vector(0, 0), Vector(0, 10)),
              (s.CalculateFlux(1, Vector(0, 9.5f)) + 50) / 200, 1e-5);
  EXPECT_NEAR(s.evaluateFlux19(Vector(0, 0), Vector(3, 1)), (s.CalculateFlux(1, Vector(3, 1)) + 100) / 200, 1e-5);
  EXPECT_FLOAT_EQ(s.evaluateFlux19(Vector(0, 0), Vector(0, 0)), (45.0f + 100) / 200);
}

TEST_F(KickTargets, EaseOfAKick) {
  Strategy& s = *strategy;
  EXPECT_NEAR(s.evaluateEasy19(Vector(-1, 0), Vector(0, 0), Vector(5, 0)), (1 + 2.0f / 3) / 2, 1e-5);
  EXPECT_NEAR(s.evaluateEasy19(Vector(-1, 0), Vector(0, 0), Vector(0, 5)), (0 + 2.0f / 3) / 2, 1e-5);
  EXPECT_NEAR(s.evaluateEasy19(Vector(-2, 0), Vector(0, 0), Vector(5, 5)), (1 - 45.0f / 120 + 1.0f / 3) / 2, 1e-5);
  // Standing on the ball: defined, whatever the target.
  for (const Vector target : {Vector(5, 0), Vector(0, 5), Vector(1, 1)}) {
    const float e = s.evaluateEasy19(Vector(1, 1), Vector(1, 1), target);
    EXPECT_FALSE(std::isnan(e));
    EXPECT_FLOAT_EQ(e, 0.5f);
  }
  EXPECT_FLOAT_EQ(s.evaluate19(Vector(1, 1), Vector(1, 1), Vector(4, 0), 0, 0, 1), 0.5f);
  EXPECT_FLOAT_EQ(s.evaluate19(Vector(-1, 0), Vector(0, 0), Vector(4, 0), 0, 0, 0), 0);
  const float mixed = s.evaluate19(Vector(-1, 0), Vector(0, 0), Vector(4, 0), 1, 1, 2);
  EXPECT_NEAR(mixed,
              (s.evaluateFlux19(Vector(0, 0), Vector(4, 0)) + s.evaluateSafe19(Vector(0, 0), Vector(4, 0)) +
               2 * s.evaluateEasy19(Vector(-1, 0), Vector(0, 0), Vector(4, 0))) /
                  4,
              1e-5);
}

TEST_F(KickTargets, GridSearchOfKickTargets) {
  Strategy& s = *strategy;
  ws().ballPosition = Vector(0, 0);
  ASSERT_EQ(ws().ballEstimator.estimatedFinalPosAway().to2d(), Vector(0, 0));
  // No weights: every score is 0, the first grid point in the band wins.
  expectNear(s.evaluateKickTargets19(Vector(-1, 0), 3, 3.2f, 1, -3, 3, -3, 3, 0, 0, 0), Vector(-3, -1), "first");
  // Flux only: the point nearest the opponent goal.
  setPlayMode(GameState::PLAY_ON);
  expectNear(s.evaluateKickTargets19(Vector(-1, 0), 0, 100, 1, 0, 14, -2, 2, 1, 0, 0), Vector(14, 0), "flux");
  // Nothing qualifies, an empty range, or a step that never advances.
  expectNear(s.evaluateKickTargets19(Vector(-1, 0), 50, 60, 1, -3, 3, -3, 3, 1, 1, 1), Vector(0, 0), "none");
  expectNear(s.evaluateKickTargets19(Vector(-1, 0), 0, 100, 1, 3, -3, -3, 3, 1, 1, 1), Vector(0, 0), "empty");
  for (float step : {0.0f, -1.0f, NAN}) {
    expectNear(s.evaluateKickTargets19(Vector(-1, 0), 0, 100, step, -3, 3, -3, 3, 1, 1, 1), Vector(0, 0), "step");
  }
  const Vector far = s.evaluateKickTargets19(Vector(-1, 0), 0, 1e9f, 1e-3f, 1e8f, 1e8f + 1, 0, 0, 0, 0, 0);
  expectNear(far, Vector(1e8f, 0), "tiny step");
}

TEST_F(KickTargets, BestFluxDirection) {
  Strategy& s = *strategy;
  // A field that is high only along our goal line.
  s.fluxType[3] = 1;
  for (auto& column : s.fluxGrid[3]) column.fill(0);
  s.fluxGrid[3][0].fill(100);
  s.flux = 3;
  EXPECT_FLOAT_EQ(s.CalculateFluxDir(Vector(-12, 0)), 180);
  // Nothing above -100: direction 0.
  for (auto& column : s.fluxGrid[3]) column.fill(-101);
  EXPECT_FLOAT_EQ(s.CalculateFluxDir(Vector(-12, 0)), 0);
  for (auto& column : s.fluxGrid[3]) column.fill(-250);
  EXPECT_FLOAT_EQ(s.CalculateFluxDir(Vector(3, 2)), 0);
  // Rising by 10 per column and per row: the gradient (8/30, 6/20) points at 48 degrees.
  for (auto& column : s.fluxGrid[3]) column.fill(0);
  for (int c = 0; c < 9; ++c) {
    for (int r = 0; r < 7; ++r) s.fluxGrid[3][c][r] = 10 * c + 10 * r;
  }
  EXPECT_FLOAT_EQ(s.CalculateFluxDir(Vector(0, 0)), 50);
}

}  // namespace
