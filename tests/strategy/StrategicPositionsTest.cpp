#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>

#include "strategy/Strategy.h"
#include "tests/strategy/StrategyCycleFixture.h"

namespace {

using StrategicPositions = StrategyCycleFixture;

void expectNearPosition(Vector actual, Vector expected, const char* what, int n = 0) {
  EXPECT_NEAR(actual.x, expected.x, 1e-4) << what << " " << n;
  EXPECT_NEAR(actual.y, expected.y, 1e-4) << what << " " << n;
}

TEST_F(StrategicPositions, BeforeKickOffEveryPlayerWaitsInTheOwnHalf) {
  Strategy& s = *strategy;
  s.situation = 3;
  s.ballSmoothed = Vector(7, -3);  // ignored: the kick-off ball is the centre
  s.CallStrategy();
  EXPECT_EQ(s.formation, 3);
  expectNearPosition(s.strategicPos[1], Vector(-14.5f, 0), "keeper");
  std::set<std::pair<float, float>> distinct;
  for (int n = 2; n <= 11; ++n) {
    EXPECT_LE(s.strategicPos[n].x, -0.5f) << n;
    EXPECT_LE(std::fabs(s.strategicPos[n].y), 0.99f * 10) << n;
    distinct.insert({s.strategicPos[n].x, s.strategicPos[n].y});
  }
  EXPECT_EQ(distinct.size(), 10u);
  for (int n = 1; n <= 11; ++n) EXPECT_EQ(s.role[n], n);

  // The same places come out for any ball.
  Strategy other;
  other.situation = 3;
  other.ballSmoothed = Vector(-12, 8);
  other.CallStrategy();
  for (int n = 1; n <= 11; ++n) EXPECT_EQ(other.strategicPos[n], s.strategicPos[n]) << n;
  for (int n = 2; n <= 11; ++n) {
    expectNearPosition(s.SBSPDelaunayPosition(3, n, Vector(0.1f, 0), 0), s.strategicPos[n], "centre ball", n);
  }
}

TEST_F(StrategicPositions, ConfiguredKickOffPlacesPasserAndKicker) {
  Strategy& s = *strategy;
  s.situation = 3;
  s.CallStrategy();
  const Vector formationPasser = s.strategicPos[6];
  setPlayMode(GameState::OUR_KICKOFF);
  s.CallStrategy();  // the file's set play 5 is not the configured one
  EXPECT_EQ(s.strategicPos[6], formationPasser);
  s.selectedSetPlay = 1;
  for (int mode : {GameState::OUR_KICKOFF, GameState::THEIR_GOAL}) {
    setPlayMode(mode);
    s.CallStrategy();
    expectNearPosition(s.strategicPos[6], Vector(-10, 0), "passer", mode);
    expectNearPosition(s.strategicPos[11], Vector(-0.32f, 0.52f), "kicker", mode);
  }
  setPlayMode(GameState::BEFORE_KICKOFF);
  s.CallStrategy();
  EXPECT_EQ(s.strategicPos[6], formationPasser);
}

TEST_F(StrategicPositions, TheirKickOffPushesBackOutOfTheCentreCircle) {
  Strategy& s = *strategy;
  s.situation = 4;
  // Player 5 is a plain field player (no behind-ball rule).
  Vector p = s.Position3DSpecific(4, 5, Vector(1, 0));
  EXPECT_GE(p.getDistanceTo(Vector(0, 0)), 2.4f);
  EXPECT_GT(p.x, -2.4f - 0.1f - 1e-4f);
  EXPECT_FLOAT_EQ(p.y, 0);
  p = s.Position3DSpecific(4, 5, Vector(0.3f, 2.0f));
  EXPECT_GE(p.getDistanceTo(Vector(0, 0)), 2.4f);
  EXPECT_GT(p.x, -std::sqrt(2.4f * 2.4f - 4) - 0.1f - 1e-4f);
  EXPECT_FLOAT_EQ(p.y, 2.0f);
  // Outside the circle only the own-half rule applies.
  expectNearPosition(s.Position3DSpecific(4, 5, Vector(-1, -3)), Vector(-1, -3), "outside");
  expectNearPosition(s.Position3DSpecific(4, 5, Vector(2, -3)), Vector(-0.5f, -3), "own half");

  s.CallStrategy();
  for (int n = 1; n <= 11; ++n) {
    EXPECT_GE(s.strategicPos[n].getDistanceTo(Vector(0, 0)), 2.4f) << n;
    EXPECT_LE(s.strategicPos[n].x, -0.5f) << n;
  }
}

TEST_F(StrategicPositions, BehindBallTypesStayBehindTheBall) {
  Strategy& s = *strategy;
  s.situation = 1;
  s.ballPos = Vector(3, 0);
  // Players 2 and 3 are of a behind-ball type, 5 is not.
  expectNearPosition(s.Position3DSpecific(2, 2, Vector(5, 1)), Vector(2.1f, 1), "behind-ball type");
  expectNearPosition(s.Position3DSpecific(2, 5, Vector(5, 1)), Vector(5, 1), "free type");

  s.ballSmoothed = Vector(3, 0);
  s.ballPos = Vector(3, 0);
  s.CallStrategy();
  EXPECT_LE(s.strategicPos[2].x, 2.1f + 1e-5f);
  EXPECT_LE(s.strategicPos[3].x, 2.1f + 1e-5f);
}

TEST_F(StrategicPositions, PlayOnMovesOneFifthOfTheWayToTheNewTarget) {
  Strategy& s = *strategy;
  s.situation = 1;
  s.ballSmoothed = Vector(4, -2);
  s.CallStrategy();  // before kick-off: no smoothing
  Strategy::Table<Vector, 12> target = s.strategicPos;
  for (int n = 1; n <= 11; ++n) {
    s.strategicPos[n] = target[n] + Vector(1, 0);
    s.teammatePos[n] = target[n] + Vector(0.8f, 0);  // no reason to exchange
  }
  setPlayMode(GameState::PLAY_ON);
  s.CallStrategy();
  for (int n = 1; n <= 11; ++n) {
    expectNearPosition(s.strategicPos[n], target[n] + Vector(0.8f, 0), "smoothed", n);
    EXPECT_EQ(s.role[n], n);
  }
}

TEST_F(StrategicPositions, BallNearTheCentreLinesLosesItsSign) {
  Strategy& s = *strategy;
  s.situation = 1;
  for (int n = 1; n <= 11; ++n) {
    const Vector expected = s.SBSPDelaunayPosition(2, n, Vector(0.05f, 0.05f), 0);
    const auto* triangle = s.lastTriangle;
    EXPECT_EQ(s.SBSPDelaunayPosition(2, n, Vector(0.02f, -0.01f), 0), expected) << n;
    EXPECT_EQ(s.lastTriangle, triangle);
    EXPECT_EQ(s.SBSPDelaunayPosition(2, n, Vector(-0.04f, 0), 0), expected) << n;
  }
  // Beyond 0.05 the sign stays.
  EXPECT_NE(s.SBSPDelaunayPosition(2, 9, Vector(4, -0.06f), 0), s.SBSPDelaunayPosition(2, 9, Vector(4, 0.06f), 0));
}

TEST_F(StrategicPositions, BallOnASamplePointGivesTheRawSample) {
  Strategy& s = *strategy;
  s.situation = 1;
  s.ballPos = Vector(-10, 0);  // would pull the behind-ball players far back
  // Sample 9 of the play-on formation has its ball at (8, 6).
  ASSERT_EQ(s.sampleBall[2][9], Vector(8, 6));
  for (int n = 1; n <= 11; ++n) {
    EXPECT_EQ(s.SBSPDelaunayPosition(2, n, Vector(8, 6), 0), s.samplePlayer[2][9][n]) << n;
  }
  EXPECT_EQ(s.SBSPDelaunayPosition(2, 2, Vector(8, 6), 0), Vector(-8.2f, -0.3f));
  // Off the sample the same player is interpolated and kept behind the ball.
  EXPECT_LE(s.SBSPDelaunayPosition(2, 2, Vector(8, 5.9f), 0).x, -10.9f + 1e-4f);
  // Exchanged roles read the sample of the role.
  s.role[4] = 7;
  s.role[7] = 4;
  EXPECT_EQ(s.SBSPDelaunayPosition(2, 4, Vector(8, 6), 0), s.samplePlayer[2][9][7]);
}

TEST_F(StrategicPositions, PlayerWithBallSamplesReplaceTheSample) {
  Strategy& s = *strategy;
  s.situation = 1;
  rcsc::formation::SampleData record;
  record.playerWithBall = 9;
  record.sampleNumber = 9;
  record.points = {rcsc::Vector2D(1, 1), rcsc::Vector2D(-3, 2)};
  record.playerNumbers = {7, 8};
  s.ballHolderSamples[2].push_back(record);
  EXPECT_EQ(s.SBSPDelaunayPosition(2, 7, Vector(8, 6), 9), Vector(1, 1));
  EXPECT_EQ(s.SBSPDelaunayPosition(2, 8, Vector(8, 6), 9), Vector(-3, 2));
  EXPECT_EQ(s.SBSPDelaunayPosition(2, 7, Vector(8, 6), 0), Vector(2.8f, 0));
  EXPECT_EQ(s.SBSPDelaunayPosition(2, 7, Vector(8, 6), 10), Vector(2.8f, 0));
  // Near the sample the replaced point is interpolated in.
  const Vector near = s.SBSPDelaunayPosition(2, 7, Vector(7.9f, 5.95f), 9);
  EXPECT_LT(near.getDistanceTo(Vector(1, 1)), 0.5f);
}

TEST_F(StrategicPositions, InterpolationOverDegenerateTrianglesStaysFinite) {
  Strategy& s = *strategy;
  const Vector va(10, 0), vb(20, 0), vc(30, 0);
  // Inside a proper triangle the corners are reproduced.
  expectNearPosition(s.interpolate_2009(Vector(0, 0), Vector(0, 0), Vector(4, 0), Vector(0, 4), va, vb, vc), va,
                     "corner");
  // Two corners on one spot: the crossing is that spot and weighs nothing.
  expectNearPosition(s.interpolate_2009(Vector(0.5f, 0), Vector(0, 0), Vector(1, 0), Vector(1, 0), va, vb, vc),
             Vector(15, 0), "two corners");
  // All three on one spot and the point on it as well.
  const Vector r = s.interpolate_2009(Vector(2, 2), Vector(2, 2), Vector(2, 2), Vector(2, 2), va, vb, vc);
  EXPECT_FALSE(std::isnan(r.x) || std::isnan(r.y));
  expectNearPosition(r, va, "one spot");
}

TEST_F(StrategicPositions, FormationWithoutTriangulationKeepsThePosition) {
  Strategy& s = *strategy;
  s.situation = 1;
  s.strategicPos[4] = Vector(-2, 3);
  // Formation 1 is a home-position formation: it has no triangulation.
  EXPECT_EQ(s.SBSPDelaunayPosition(1, 4, Vector(5, 5), 0), Vector(-2, 3));
  EXPECT_EQ(s.lastTriangle, nullptr);
  // An unknown formation type leaves every position where it was.
  s.tacSituationFormation[1][1] = 0;
  s.CallStrategy();
  EXPECT_EQ(s.strategicPos[4], Vector(-2, 3));
}

TEST_F(StrategicPositions, KeepsOffTheBallOutsideKickOffs) {
  Strategy& s = *strategy;
  s.situation = 1;
  // Ball 0.05 m from where player 11 of formation 1 would be sent.
  const Vector home = s.SBSPPosition(1, 11, Vector(-4, 1), 0);
  const Vector ball = home + Vector(0.05f, 0);
  const Vector p = s.AutomaticRefereeCarefulPosition(home, ball, 0);
  EXPECT_NEAR(p.getDistanceTo(ball), 0.1f, 1e-5);
  EXPECT_LT(p.x, ball.x);
  expectNearPosition(s.AutomaticRefereeCarefulPosition(Vector(20, -12), Vector(0, 0), 0), Vector(15.1f, -10.2f),
                     "clamp");
  expectNearPosition(s.BallToInsideField(Vector(-16, 11)), Vector(-15, 10), "inside field");
  expectNearPosition(s.PositionMaxMin(1, 2, Vector(-15, -10)), Vector(-14.85f, -9.9f), "max min");
}

TEST_F(StrategicPositions, HomePositionFormationCompressesSidesAndWidthByDepth) {
  Strategy& s = *strategy;
  s.situation = 1;
  // Player 11: home (0, 2.5), attraction (0.75, 0.7). Raw (9, 8.1); the side
  // compression takes it to 7.325, the depth factor 1 - 0.1 - 0.06 to 6.153.
  expectNearPosition(s.SBSPPosition(1, 11, Vector(12, 8), 0), Vector(9, 6.153f), "attack");
  // Player 2: home (-10, -2.8), attraction (0.7, 0.7). Raw (-15.6, -7); side
  // compression -6.5; depth factor 1 - 0.432 - 0.12; x clamped to -14.85.
  s.ballPos = Vector(-8, -6);
  expectNearPosition(s.SBSPPosition(1, 2, Vector(-8, -6), 0), Vector(-14.85f, -2.912f), "defence");
  // At kick-offs the ball counts as the centre spot.
  s.situation = 3;
  s.ballPos = Vector(0, 0);
  expectNearPosition(s.SBSPPosition(1, 9, Vector(12, 8), 0), Vector(-0.5f, 0), "kick-off");
  expectNearPosition(s.PositionAreaAtt(1, 11, Vector(9, 8.1f), Vector(12, 8)), Vector(9, 6.153f), "area");
}

TEST_F(StrategicPositions, TacticWithoutSituationFormationsUsesTheSecondBall) {
  Strategy& s = *strategy;
  s.situation = 1;
  for (int o = 0; o <= Strategy::MAX_OPPONENT; ++o) s.tacticTable[1][o][3] = 2;
  s.ballSmoothed = Vector(-12, 8);
  s.ballSmoothedAlt = Vector(12, 8);
  s.CallStrategy();
  ASSERT_EQ(s.formation, 1);
  expectNearPosition(s.strategicPos[11], s.SBSPPosition(1, 11, Vector(12, 8), 0), "second ball");
}

TEST_F(StrategicPositions, OfferedPositionRules) {
  Strategy& s = *strategy;
  EXPECT_EQ(s.PositionMRSpecific(2, 4, Vector(3, -2)), Vector(3, -2));

  // Offside line: second-highest opponent, at least 0.
  for (int n = 1; n <= 11; ++n) s.opponentPos[n] = Vector(-5, 0);
  s.opponentPos[3] = Vector(9, 0);
  s.opponentPos[7] = Vector(6, 0);
  s.situation = 1;
  s.ballPos = Vector(2, 0);
  expectNearPosition(s.Position2DSpecific(2, 9, Vector(12, 1)), Vector(5.5f, 1), "offside");
  s.opponentPos[7] = Vector(-1, 0);
  expectNearPosition(s.Position2DSpecific(2, 9, Vector(12, 1)), Vector(1.5f, 1), "ball ahead of the line");
  s.situation = 4;
  s.ballPos = Vector(0, 0);
  const Vector p = s.Position2DSpecific(2, 9, Vector(-1, 0));
  EXPECT_GE(p.getDistanceTo(Vector(0, 0)), 9.1f);
  EXPECT_LT(p.x, -9.0f);

  // Distance to the nearest world team-mate minus the nearest opponent.
  s.opponentPos[2] = Vector(1, 1);
  setMate(someMate(), Vector(4, 1));
  s.Position3DBlockOppAdjustment(Vector(1, 2));
  EXPECT_NEAR(s.mateOppDistanceDiff, std::sqrt(10.0f) - 1, 1e-5);
  s.Position3DBlockOppAdjustment(Vector(100, 100));  // a mate 1 m away, no opponent within 100
  EXPECT_FLOAT_EQ(s.mateOppDistanceDiff, -10);
}

TEST_F(StrategicPositions, RuleBasedPlacesAroundTheWorldBall) {
  Strategy& s = *strategy;
  ws().ballPosition = Vector(0, 0);
  expectNearPosition(s.SBSPNew(2, 1, Vector(0, 0), 0), Vector(-14.5f, 0), "keeper");
  expectNearPosition(s.SBSPNew(2, 4, Vector(0, 0), 0), Vector(-1.5f, 0), "role 4");
  expectNearPosition(s.SBSPNew(2, 7, Vector(0, 0), 0), Vector(-0.5f, 0), "role 7");
  expectNearPosition(s.SBSPNew(2, 8, Vector(0, 0), 0), Vector(-0.8f, 0), "role 8");
  expectNearPosition(s.SBSPNew(2, 11, Vector(3, 4), 0), Vector(6, -1), "role 11");
  // Near the opponent goal the forward stops short of the goal mouth.
  ws().ballPosition = Vector(14.8f, 0);
  expectNearPosition(s.SBSPNew(2, 8, Vector(0, 0), 0), Vector(13, 0), "goal mouth");
  // In our goal area a field player moves to the nearer border.
  ws().ballPosition = Vector(-14.5f, 0.5f);
  const Vector inArea = s.SBSPNew(2, 4, Vector(0, 0), 0);
  EXPECT_TRUE(inArea.x >= -13 || std::fabs(inArea.y) >= 3.2f) << inArea;
  // Markers take the opponents nearest to our goal.
  ws().ballPosition = Vector(10, 0);
  setOpponent(5, Vector(-11, 2));
  setOpponent(6, Vector(-11, -2));
  const Vector m2 = s.SBSPNew(2, 2, Vector(10, 0), 0);
  const Vector m3 = s.SBSPNew(2, 3, Vector(10, 0), 0);
  // w = 0.8: D1 = (-5, 1) pairs with (-11, 2), D2 = (-3.33, -1) with (-11, -2).
  expectNearPosition(m2, Vector(-5, 1) * 0.2f + Vector(-12, 2) * 0.8f, "marker 2");
  expectNearPosition(m3, Vector(10 / 1.5f - 10, -1) * 0.2f + Vector(-12, -2) * 0.8f, "marker 3");
}

}  // namespace
