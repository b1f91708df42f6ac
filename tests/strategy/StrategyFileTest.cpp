/*
 * Checks what a Strategy holds right after construction: the tables read from its embedded file,
 * the values derived from them and the initial kick and pass state. It also checks the grid flux
 * lookup that works on those tables. A single instance is built for the whole suite while stderr
 * is captured, and the tests share it. They must leave it unchanged, because the checks of the
 * construction state may run after other tests have used it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "strategy/Strategy.h"

namespace {

class EmbeddedStrategy : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Capturing has to start before the constructor runs, since the file is read there; anything
    // it prints ends up in diagnostics_ and fails LoadsWithoutDiagnostics.
    testing::internal::CaptureStderr();
    strategy_ = new Strategy();
    diagnostics_ = new std::string(testing::internal::GetCapturedStderr());
  }
  static void TearDownTestSuite() {
    delete strategy_;
    delete diagnostics_;
  }
  // Both pointers are owned by the suite and are valid only between SetUpTestSuite and
  // TearDownTestSuite.
  static Strategy* strategy_;
  static std::string* diagnostics_;
};
Strategy* EmbeddedStrategy::strategy_ = nullptr;
std::string* EmbeddedStrategy::diagnostics_ = nullptr;

TEST_F(EmbeddedStrategy, LoadsWithoutDiagnostics) { EXPECT_EQ(*diagnostics_, ""); }

TEST_F(EmbeddedStrategy, EveryTableOfTheFile) {
  const Strategy& s = *strategy_;
  EXPECT_EQ(s.strategyType, 2);
  EXPECT_EQ(s.numTactics, 2);
  EXPECT_EQ(s.numPlayers, 11);
  EXPECT_EQ(s.numFormations, 11);
  EXPECT_EQ(s.numPlayerTypes, 6);
  EXPECT_EQ(s.numFluxes, 2);
  EXPECT_EQ(s.numSets, 3);
  EXPECT_EQ(s.opponent, 0);
  EXPECT_EQ(s.numPeriods, 2);
  EXPECT_EQ(s.numOpponents, 2);

  EXPECT_EQ(s.periodStart[1], 0);
  EXPECT_EQ(s.periodEnd[1], 399);
  EXPECT_EQ(s.periodStart[2], 400);
  EXPECT_EQ(s.periodEnd[2], 600);
  // Each entry names tactic 1, also in period 2, so the table leads to tactic 2 only after a test
  // has overwritten entries.
  for (int p = 1; p <= 2; ++p) {
    for (int o = 0; o <= Strategy::MAX_OPPONENT; ++o) {
      for (int r = 1; r <= 5; ++r) EXPECT_EQ(s.tacticTable[p][o][r], 1) << p << " " << o << " " << r;
    }
  }

  EXPECT_EQ(s.tacFormation[1], 2);
  EXPECT_EQ(s.tacFlux[1], 1);
  EXPECT_EQ(s.tacSetPlans[1], 1);
  EXPECT_FLOAT_EQ(s.tacWFlux[1], 0.6f);
  EXPECT_FLOAT_EQ(s.tacWSafe[1], 0.2f);
  EXPECT_FLOAT_EQ(s.tacWEasy[1], 0.2f);
  EXPECT_FLOAT_EQ(s.tacWPass[1], 0.5f);
  EXPECT_FLOAT_EQ(s.tacWDrib[1], 0.5f);
  EXPECT_TRUE(s.tacSituationForms[1]);
  // Slot 0 is padding, as situations count from 1. Situations 5 and 6 map crosswise to formations
  // 6 and 5.
  const int situationForms[17] = {0, 2, 2, 3, 4, 6, 5, 9, 10, 2, 2, 2, 2, 2, 2, 6, 2};
  for (int k = 1; k <= 16; ++k) EXPECT_EQ(s.tacSituationFormation[1][k], situationForms[k]) << k;
  EXPECT_EQ(s.tacFormation[2], 1);
  EXPECT_FLOAT_EQ(s.tacWFlux[2], 0.4f);
  EXPECT_FLOAT_EQ(s.tacWSafe[2], 0.4f);
  EXPECT_FALSE(s.tacSituationForms[2]);
  // Tactic 2 has no formations per situation, but its row is filled with its general formation 1,
  // so a lookup by situation gives a usable formation for this tactic too.
  for (int k = 1; k <= 16; ++k) EXPECT_EQ(s.tacSituationFormation[2][k], 1) << k;

  const float ax[7] = {0, 0.0f, 0.7f, 0.75f, 0.6f, 0.6f, 0.6f};
  const float ay[7] = {0, 0.3f, 0.7f, 0.7f, 0.4f, 0.4f, 0.4f};
  for (int k = 1; k <= 6; ++k) {
    EXPECT_FLOAT_EQ(s.attraction[k].x, ax[k]) << k;
    EXPECT_FLOAT_EQ(s.attraction[k].y, ay[k]) << k;
    EXPECT_FLOAT_EQ(s.areaAttrAttack[k], k == 1 ? 0.0f : 0.2f);
    EXPECT_FLOAT_EQ(s.areaAttrDefense[k], k == 1 ? 0.0f : 0.2f);
    EXPECT_EQ(s.behindBall[k], k <= 2 ? 1 : 0);
    EXPECT_FLOAT_EQ(s.minX[k], -14.7f);
    EXPECT_FLOAT_EQ(s.maxX[k], k == 1 ? -5.0f : 14.0f);
    EXPECT_FLOAT_EQ(s.minY[k], k == 1 ? -2.0f : -10.0f);
    EXPECT_FLOAT_EQ(s.maxY[k], k == 1 ? 2.0f : 10.0f);
    EXPECT_EQ(s.decisionAlgorithm[k], k == 1 ? 1 : 2);
  }

  EXPECT_EQ(s.formationType[1], 1);
  const float hx[12] = {0, -13.7f, -10, -10, -10, -10, -7, -5, -5, 0, 0, 0};
  const float hy[12] = {0, 0, -2.8f, -1, 1, 2.8f, 0, -2, 2, 0, -2.5f, 2.5f};
  // The keeper is type 1, players 2 and 3 are type 2 and the others type 3. Types 4 to 6 are
  // defined in the file, but no formation uses them.
  const int types[12] = {0, 1, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3};
  for (int i = 1; i <= 11; ++i) {
    EXPECT_FLOAT_EQ(s.formationHome[1][i].x, hx[i]) << i;
    EXPECT_FLOAT_EQ(s.formationHome[1][i].y, hy[i]) << i;
  }
  // Sample counts by formation number. The 0 for formation 1 is not compared, because the loop
  // leaves that formation after the player types: it works with home positions instead of samples.
  const int counts[12] = {0, 0, 14, 26, 26, 26, 27, 17, 17, 24, 26, 20};
  for (int f = 1; f <= 11; ++f) {
    for (int i = 1; i <= 11; ++i) EXPECT_EQ(s.formationPlayerType[f][i], types[i]) << f << " " << i;
    if (f == 1) continue;
    EXPECT_EQ(s.formationType[f], 2) << f;
    EXPECT_EQ(s.numSamples[f], counts[f]) << f;
    // This has to be an ASSERT, as the next line dereferences the pointer.
    ASSERT_TRUE(s.triangulation[f]) << f;
    // Each sample ball must become a vertex of its own; a dropped or merged sample would make this
    // count smaller.
    EXPECT_EQ(s.triangulation[f]->getVertices().size(), static_cast<std::size_t>(counts[f])) << f;
    EXPECT_TRUE(s.ballHolderSamples[f].empty()) << f;
  }
  EXPECT_FALSE(s.triangulation[1]);
  // One file read twice gives two triangulations of the same samples.
  EXPECT_NE(s.triangulation[7].get(), s.triangulation[8].get());
  EXPECT_EQ(s.triangulation[7]->getTriangles().size(), s.triangulation[8]->getTriangles().size());
  // 17 is the sample count of formations 7 and 8, so this compares all their sample balls.
  for (int k = 1; k <= 17; ++k) EXPECT_EQ(s.sampleBall[7][k], s.sampleBall[8][k]) << k;

  // The literals are laid out as 7 rows across the field width by 9 columns along its length,
  // while fluxGrid is indexed by column first. Flux 1 mirrors around its middle row, so rows read
  // in reverse order would show up only in flux 2.
  const int flux1[7][9] = {{22, 27, 35, 43, 51, 58, 63, 65, 65}, {15, 22, 29, 36, 45, 54, 63, 72, 75},
                           {5, 16, 23, 33, 43, 52, 62, 80, 90},  {0, 5, 20, 33, 45, 52, 62, 82, 100},
                           {5, 16, 23, 33, 43, 52, 62, 80, 90},  {15, 22, 29, 36, 45, 54, 63, 72, 75},
                           {22, 27, 35, 43, 51, 58, 63, 65, 65}};
  const int flux2[7][9] = {{100, 90, 80, 70, 50, 40, 30, 20, 0}, {90, 80, 70, 60, 40, 30, 20, 10, 0},
                           {80, 60, 50, 40, 30, 20, 10, 0, 0},   {70, 60, 40, 30, 20, 10, 10, 0, 0},
                           {60, 40, 20, 20, 10, 10, 0, 0, 0},    {20, 20, 10, 10, 10, 0, 0, 0, 0},
                           {10, 0, 0, 0, 0, 0, 0, 0, 0}};
  EXPECT_EQ(s.fluxType[1], 1);
  EXPECT_EQ(s.fluxType[2], 1);
  for (int r = 0; r < 7; ++r) {
    for (int c = 0; c < 9; ++c) {
      EXPECT_EQ(s.fluxGrid[1][c][r], flux1[r][c]) << r << " " << c;
      EXPECT_EQ(s.fluxGrid[2][c][r], flux2[r][c]) << r << " " << c;
    }
  }

  // Slot 0 and the set plays a plan does not list must read 0, so the whole range is checked and
  // not just the listed ones.
  for (int k = 0; k <= Strategy::MAX_SETPLAYS; ++k) {
    EXPECT_EQ(s.setFlags[1][k], k >= 1 && k <= 8 ? 1 : 0) << k;
    EXPECT_EQ(s.setFlags[2][k], k >= 1 && k <= 4 ? 1 : 0) << k;
    EXPECT_EQ(s.setFlags[3][k], k == 1 || k == 2 || k == 8 ? 1 : 0) << k;
  }

  EXPECT_EQ(s.gameDuration, 600);
  EXPECT_EQ(s.extraTime, 300);
  EXPECT_EQ(s.fieldSize, Vector(30, 20));
  EXPECT_FLOAT_EQ(s.penaltyAreaSize.x, 1.8f);
  EXPECT_FLOAT_EQ(s.penaltyAreaSize.y, 3.9f);
  EXPECT_FLOAT_EQ(s.goalWidth, 2.0f);
  EXPECT_FLOAT_EQ(s.maxKickDistance, 15.0f);
  EXPECT_FLOAT_EQ(s.runSpeed, 0.8f);
  EXPECT_FLOAT_EQ(s.agentSize, 0.4f);

  EXPECT_EQ(s.selectedSetPlay, 5);
  EXPECT_EQ(s.passerNumber, 6);
  EXPECT_FLOAT_EQ(s.passerBeam[0], -10.0f);
  EXPECT_EQ(s.passerBeam[1], 0.0f);
  // -0.0 compares equal to 0.0, so the check above cannot see the sign and signbit has to.
  EXPECT_TRUE(std::signbit(s.passerBeam[1]));  // the file's "-0.0"
  EXPECT_EQ(s.passerBeam[2], 0.0f);
  EXPECT_EQ(s.kickerNumber, 11);
  EXPECT_FLOAT_EQ(s.kickerBeam[0], -0.32f);
  EXPECT_FLOAT_EQ(s.kickerBeam[1], 0.52f);
  EXPECT_FLOAT_EQ(s.kickerBeam[2], 66.0f);
  const float kick[6] = {0.3f, 0.0f, 0.0f, 0.01f, -0.25f, 0.0f};
  for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(s.kickParams[i], kick[i]) << i;
}

TEST_F(EmbeddedStrategy, ConstructionState) {
  const Strategy& s = *strategy_;
  // Derived once at the end of reading: period 1, default opponent, draw.
  EXPECT_EQ(s.tactic, 1);
  EXPECT_EQ(s.formationSituation, 1);
  EXPECT_EQ(s.formation, 2);
  EXPECT_EQ(s.flux, 1);
  EXPECT_EQ(s.setPlans, 1);
  EXPECT_FLOAT_EQ(s.wFlux, 0.6f);
  EXPECT_FLOAT_EQ(s.wSafe, 0.2f);
  EXPECT_FLOAT_EQ(s.wEasy, 0.2f);
  EXPECT_FLOAT_EQ(s.wPass, 0.5f);
  EXPECT_FLOAT_EQ(s.wDrib, 0.5f);
  EXPECT_EQ(s.situation, 1);
  for (int n = 1; n <= 11; ++n) {
    EXPECT_EQ(s.role[n], n);
    // Construction picks a tactic but computes no positions, so they are all still at the origin.
    EXPECT_EQ(s.strategicPos[n], Vector(0, 0));
  }
  EXPECT_EQ(s.lastKickTarget, Vector(2, 0));
  EXPECT_EQ(s.bestKickScore, -10.0f);
  EXPECT_EQ(s.chosenKickScore, 0.0f);
  EXPECT_EQ(s.passPoint, Vector(11.5f, 0));
  EXPECT_EQ(s.passReceiver, 0);
  // In each of the 72 rows the first three slots start with the point (10.5, 0) and receiver 9;
  // the other seven are zero.
  for (int j = 0; j < 72; ++j) {
    for (int k = 0; k < 10; ++k) {
      EXPECT_EQ(s.candidateScore[j][k], 0.0f);
      EXPECT_EQ(s.candidatePoint[j][k], k < 3 ? Vector(10.5f, 0) : Vector(0, 0));
      EXPECT_EQ(s.candidateReceiver[j][k], k < 3 ? 9 : 0);
    }
  }
}

TEST_F(EmbeddedStrategy, GridFluxValues) {
  Strategy& s = *strategy_;
  // Nine columns over 30 m lie 3.75 m apart and seven rows over 20 m lie 3.33 m apart. So x = 7.5
  // falls on column 6 of the middle row, 62, and x = 1.875 halfway between columns 4 and 5, (45 +
  // 52) / 2 = 48.5. The border still belongs to the grid, 100 at x = 15, while a point just beyond
  // it gives 0.
  struct Case {
    Vector p;
    float value;
  } cases[] = {
      {{15, 0}, 100}, {{-15, 0}, 0}, {{0, 0}, 45}, {{15.01f, 0}, 0}, {{0, -10.01f}, 0},
      {{7.5f, 0}, 62}, {{1.875f, 0}, 48.5f}, {{-15, -10}, 22}, {{15, 10}, 65},
  };
  for (const auto& c : cases) {
    EXPECT_FLOAT_EQ(s.Flux9x7Value(1, c.p), c.value) << c.p.x << "," << c.p.y;
    EXPECT_FLOAT_EQ(s.CalculateFlux(1, c.p), c.value) << c.p.x << "," << c.p.y;
  }
  // Halfway between two rows and two columns: the mean of four grid values.
  Vector g = s.fieldToFlux(Vector(1.875f, 1.6666666f));
  EXPECT_FLOAT_EQ(g.x, 4.5f);
  EXPECT_NEAR(g.y, 3.5f, 1e-5);
  // Columns 4 and 5 of flux 2 hold 20 and 10 in row 3, and 10 and 10 in row 4, which gives 12.5.
  EXPECT_NEAR(s.Flux9x7Value(2, s.fluxToField(Vector(4.5f, 3.5f))), (20 + 10 + 10 + 10) / 4.0f, 1e-4);
  // The two conversions must undo each other, up to float rounding, also for points that lie
  // between grid nodes.
  for (Vector p : {Vector(3.3f, -7.1f), Vector(-14.9f, 9.9f), Vector(0, 0)}) {
    Vector back = s.fluxToField(s.fieldToFlux(p));
    EXPECT_NEAR(back.x, p.x, 1e-5);
    EXPECT_NEAR(back.y, p.y, 1e-5);
  }
}

}  // namespace
