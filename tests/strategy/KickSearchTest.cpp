#include <gtest/gtest.h>

#include <cmath>

#include "strategy/Strategy.h"
#include "tests/strategy/StrategyCycleFixture.h"

namespace {

using KickSearch = StrategyCycleFixture;

Vector atAngle(Vector origin, float deg, float dist) {
  const float r = deg * static_cast<float>(M_PI) / 180;
  return origin + Vector(std::cos(r), std::sin(r)) * dist;
}

// Places every team-mate and opponent of the strategy far away, except the ones a test sets.
void clearPlayers(Strategy& s) {
  s.numPlayers = 11;
  for (int n = 1; n <= 11; ++n) {
    s.teammatePos[n] = Vector(-100.0f - n, 100);
    s.opponentPos[n] = Vector(100.0f + n, -100);
  }
}

TEST_F(KickSearch, EaseTableAtItsBounds) {
  Strategy& s = *strategy;
  const Vector me(0, 0);
  const struct {
    float d, turn, score;
  } cases[] = {
      {0.4f, 15.0f, 5}, {0.4f, 45.0f, 2}, {0.4f, 45.2f, 0}, {0.7f, 60.0f, 2}, {0.7f, 60.2f, 0},
      {1.5f, 89.9f, 3}, {1.5f, 120.2f, 0}, {3.0f, 89.0f, 4}, {3.0f, 89.5f, 3}, {3.0f, 150.0f, 2},
      {3.0f, 150.2f, 0}, {3.0f, -44.9f, 5},
  };
  for (const auto& c : cases) {
    const Vector ball(c.d, 0);
    EXPECT_EQ(s.evaluateEasy(me, ball, atAngle(ball, c.turn, 5)), c.score) << c.d << " " << c.turn;
  }
}

TEST_F(KickSearch, SafetyReceiverAndOpponentCost) {
  Strategy& s = *strategy;
  clearPlayers(s);
  s.myNumber = 5;
  const Vector a(0, 0), b(5, 0);
  int receiver = -1;
  // Alone and more than 3.1 m from the target: nobody receives.
  s.teammatePos[5] = Vector(0, 0);
  s.calculateSafety(a, b, receiver);
  EXPECT_EQ(receiver, 0);
  // Standing near the target the kicker counts itself.
  s.teammatePos[5] = Vector(3, 0);
  s.calculateSafety(a, b, receiver);
  EXPECT_EQ(receiver, 5);
  // A team-mate at the target, an opponent on the line: S drops to 0, e = 5 capped.
  s.teammatePos[7] = b;
  s.opponentPos[2] = Vector(2.5f, 0.1f);
  EXPECT_NEAR(s.calculateSafety(a, b, receiver), (0 + std::min(5.0f, Vector(2.5f, 0.1f).getDistanceTo(b))) / 2,
              1e-4);
  EXPECT_EQ(receiver, 7);
  // An opponent beyond the target (further than the kick) costs nothing.
  s.opponentPos[2] = Vector(11, 0);
  EXPECT_NEAR(s.calculateSafety(a, b, receiver), (5 + 5) / 2.0f, 1e-4);
  // Kicks from outside the pitch.
  s.opponentPos[2] = Vector(100, -100);
  EXPECT_NEAR(s.calculateSafety(Vector(16, 0), b, receiver), (5 - 1) / 2.0f, 1e-4);
  EXPECT_NEAR(s.calculateSafety(Vector(0, 11), b, receiver), (5 - 2) / 2.0f, 1e-4);
  s.numPlayers = 0;
  EXPECT_NEAR(s.calculateSafety(a, b, receiver), 2.5f, 1e-5);
  EXPECT_EQ(receiver, 0);
}

TEST_F(KickSearch, FluxScoreByLineOutcome) {
  Strategy& s = *strategy;
  setPlayMode(GameState::PLAY_ON);
  const Vector a(5, 0);
  const float fa = s.CalculateFlux(s.flux, a) / 5;
  const Vector inside(6, 2);
  EXPECT_NEAR(s.evaluateFlux(Vector(), a, inside), s.CalculateFlux(s.flux, inside) / 5 + 2 - fa, 1e-4);
  const Vector goal(16, 0), side(5, 12);
  EXPECT_NEAR(s.evaluateFlux(Vector(), a, goal), s.CalculateFlux(s.flux, Vector(15, 0) * 0.99f) / 5 + 6 + 2 - fa,
              1e-4);
  setPlayMode(GameState::OUR_FREE_KICK);
  EXPECT_NEAR(s.evaluateFlux(Vector(), a, goal), s.CalculateFlux(s.flux, Vector(15, 0) * 0.99f) / 5 - 6 + 2 - fa,
              1e-4);
  Vector own, opp, cross;
  s.LineIsGoalOrOut(a, side, own, opp, cross);
  EXPECT_NEAR(s.evaluateFlux(Vector(), a, side), s.CalculateFlux(s.flux, cross * 0.99f) / 5 - 4 + 2 - fa, 1e-4);
}

TEST_F(KickSearch, FirstCallTakesBestAndPublishes) {
  Strategy& s = *strategy;
  clearPlayers(s);
  setPlayMode(GameState::PLAY_ON);
  ASSERT_FLOAT_EQ(s.bestKickScore, -10);
  const Vector result = s.calculateTarget(Vector(-0.2f, 0), Vector(0, 0));
  // Every filtered score is at least -1, above -5 + 1: the best is taken at once.
  float best = -100;
  Vector bestPoint;
  for (int j = 0; j < 36; ++j) {
    for (int k = 0; k < 4; ++k) {
      if (s.candidateScore[j][k] > best) {
        best = s.candidateScore[j][k];
        bestPoint = s.candidatePoint[j][k];
      }
    }
  }
  EXPECT_FLOAT_EQ(s.bestKickScore, best);
  EXPECT_FLOAT_EQ(s.chosenKickScore, best);
  EXPECT_NEAR(result.x, bestPoint.x, 1e-5);
  EXPECT_NEAR(result.y, bestPoint.y, 1e-5);
  EXPECT_EQ(s.lastKickTarget, result);
  EXPECT_EQ(s.passPoint, result);
  EXPECT_EQ(ws().passPosition, result);
  EXPECT_EQ(ws().passPlayer, s.passReceiver);
  // The rows past 35 and the rings past 3 are never touched.
  EXPECT_EQ(s.candidateScore[36][0], 0);
  EXPECT_EQ(s.candidateScore[0][4], 0);
}

TEST_F(KickSearch, LeavingLineDriftsTowardMinusFiveAndBallIsClamped) {
  Strategy& s = *strategy;
  clearPlayers(s);
  setPlayMode(GameState::PLAY_ON);
  const int unum = ws().unum;
  const float far = unum <= 2 ? 18.0f : unum <= 4 ? 19.0f : 20.0f;
  // From far outside the pitch the ball is taken at (14.99, -9.99); the far ring at 90 degrees
  // crosses the side line.
  s.calculateTarget(Vector(0, 0), Vector(30, -40));
  EXPECT_FLOAT_EQ(s.candidateScore[9][3], -1);
  const Vector expected = Vector(14.99f, -9.99f + far) * 0.2f;
  EXPECT_NEAR(s.candidatePoint[9][3].x, expected.x, 1e-4);
  EXPECT_NEAR(s.candidatePoint[9][3].y, expected.y, 1e-4);
  s.calculateTarget(Vector(0, 0), Vector(30, -40));
  EXPECT_FLOAT_EQ(s.candidateScore[9][3], -1.8f);
  for (int i = 0; i < 40; ++i) s.calculateTarget(Vector(0, 0), Vector(30, -40));
  EXPECT_NEAR(s.candidateScore[9][3], -5, 0.01);
  EXPECT_GT(s.candidateScore[9][3], -5);
}

TEST_F(KickSearch, HeldTargetIsDrawnSlowly) {
  Strategy& s = *strategy;
  clearPlayers(s);
  setPlayMode(GameState::PLAY_ON);
  const Vector first = s.calculateTarget(Vector(-0.2f, 0), Vector(0, 0));
  // A held score no candidate can beat by more than 1: the target only moves by the weight.
  s.bestKickScore = 9.5f;
  const Vector second = s.calculateTarget(Vector(-0.2f, 0), Vector(0, 0));
  float best = -100;
  Vector bestPoint;
  for (int j = 0; j < 36; ++j) {
    for (int k = 0; k < 4; ++k) {
      if (s.candidateScore[j][k] > best) {
        best = s.candidateScore[j][k];
        bestPoint = s.candidatePoint[j][k];
      }
    }
  }
  ASSERT_LT(best, 10.5f);
  const Vector expected = first * 0.995f + bestPoint * 0.005f;  // kicker 0.2 m from the ball
  EXPECT_NEAR(second.x, expected.x, 1e-4);
  EXPECT_NEAR(second.y, expected.y, 1e-4);
  EXPECT_FLOAT_EQ(s.bestKickScore, 9.5f);
  // Scores above 10 are reset to -5 before the search.
  s.bestKickScore = 11;
  s.calculateTarget(Vector(-0.2f, 0), Vector(0, 0));
  EXPECT_LE(s.bestKickScore, 10);
}

}  // namespace
