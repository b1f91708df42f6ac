/*
 * Checks the one-dimensional radial basis features, the kick table evaluated over distance, and
 * the multi-dimensional variant with its matrix helpers, against fixed expected values.
 * getFeatures and getExpectation leave their result in a member that the next call overwrites, so
 * each test reads it before asking again. Loading problems are expected as text on stderr rather
 * than as exceptions, which is why the tests capture that stream to judge a load.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>
#include <stdexcept>

#include "geometry/LinearFunctionApproximator.h"
#include "geometry/RBFgenerator.h"
#include "geometry/RBFgeneratorMulti.h"

namespace {

const double kInf = std::numeric_limits<double>::infinity();

// The centres are (12.5 - 2.5) / 15 = 0.6667 apart and centre i lies at 2.5 + (i + 1) * 0.6667.
// The lower bound is therefore not a centre, while the upper bound is the last one.
RBFgenerator KickFeatures() {
  RBFgenerator g(15, 2.5, 12.5, 0.45);
  g.computeCenters();
  return g;
}

TEST(RBFgenerator, CentresAndFeatures) {
  RBFgenerator g = KickFeatures();
  EXPECT_NEAR(g.centres[0], 3.1667, 1e-4);
  EXPECT_NEAR(g.centres[1], 3.8333, 1e-4);
  EXPECT_NEAR(g.centres[13], 11.8333, 1e-4);
  EXPECT_DOUBLE_EQ(g.centres[14], 12.5);
  // Each feature is a Gaussian of width 0.45 divided by the sum of them all. One step from the
  // centre gives exp(-0.4444 / 0.405) = 0.334, two steps 0.012, so the sum is 1.346 and the first
  // feature 1 / 1.346 = 0.7428.
  g.getFeatures(12.5);
  EXPECT_NEAR(g.features.Get(0, 14), 0.7428, 1e-4);
  EXPECT_NEAR(g.features.Get(0, 13), 0.2479, 1e-4);
  EXPECT_NEAR(g.features.Get(0, 12), 0.0092, 1e-4);
  for (int i = 0; i < 12; ++i) EXPECT_LT(g.features.Get(0, i), 1e-4);
  g.getFeatures((g.centres[5] + g.centres[6]) / 2);
  EXPECT_FLOAT_EQ(g.features.Get(0, 5), g.features.Get(0, 6));
  EXPECT_NEAR(g.getRBF(1, 1), 1, 1e-12);
}

// Far from the centres the Gaussians underflow, and at infinity a plain division by their sum
// would be 0 / 0. The whole weight is then expected on the nearest end feature, exactly 1 with
// exact zeros beside it; NaN is expected on feature 0.
TEST(RBFgenerator, FeaturesAlwaysSumToOne) {
  RBFgenerator g = KickFeatures();
  struct Case {
    double x;
    int onlyFeature;  // -1 when several may be non-zero
  } cases[] = {{-10, 0}, {0, -1}, {5, -1}, {12.5, -1}, {19, -1}, {25, 14}, {100, 14},
               {kInf, 14}, {-kInf, 0}, {std::nan(""), 0}};
  for (const auto& c : cases) {
    g.getFeatures(c.x);
    double sum = 0;
    for (int i = 0; i < 15; ++i) {
      float f = g.features.Get(0, i);
      EXPECT_TRUE(std::isfinite(f)) << c.x;
      sum += f;
      if (c.onlyFeature >= 0) {
        EXPECT_EQ(f, i == c.onlyFeature ? 1.0f : 0.0f) << c.x << " " << i;
      }
    }
    EXPECT_NEAR(sum, 1, 1e-5) << c.x;
  }
}

TEST(LinearFunctionApproximator, EmbeddedKickTable) {
  // Capturing starts before construction because the constructor itself loads the table; a message
  // there would mean an unreadable or incomplete table.
  testing::internal::CaptureStderr();
  LinearFunctionApproximator a;
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  // Joint ranges of joints 2..13, twice (two slots).
  const float lo[12] = {-90, -90, -25, -45, -25, -25, -130, -130, -45, -45, -45, -25};
  const float hi[12] = {1, 1, 45, 25, 100, 100, 1, 1, 75, 75, 25, 45};
  // A step of 0.25 is exact in binary, so the loop really reaches 40.
  for (double x = 0; x <= 40; x += 0.25) {
    a.getExpectation(x);
    ASSERT_EQ(a.output.rows, 1);
    ASSERT_EQ(a.output.cols, 25);
    for (int j = 0; j < 25; ++j) ASSERT_TRUE(std::isfinite(a.output.Get(0, j))) << x << " " << j;
    EXPECT_GT(a.output.Get(0, 0), 0) << x;
    // Column 0 stands apart from the joints; columns 1 to 12 and 13 to 24 are the two slots, so
    // column 13 maps back to index 0 of the ranges.
    for (int j = 1; j < 25; ++j) {
      EXPECT_GE(a.output.Get(0, j), lo[(j - 1) % 12]) << x << " " << j;
      EXPECT_LE(a.output.Get(0, j), hi[(j - 1) % 12]) << x << " " << j;
    }
  }
  // Long kicks are faster than short ones.
  a.getExpectation(3);
  // Copied out because the next getExpectation replaces the output.
  float shortKick = a.output.Get(0, 0);
  a.getExpectation(12.5);
  EXPECT_LT(a.output.Get(0, 0), shortKick);
}

TEST(LinearFunctionApproximator, ShortLinesAndMissingLinesLeaveZeros) {
  std::ostringstream text;
  // Every number on line i + 1 is i + 1, so a value in the matrix tells which line it came from.
  // Only 14 lines are written for 15 rows.
  for (int i = 0; i < 14; ++i) {
    int count = i == 3 ? 20 : 27;  // one short line, others with extra numbers
    for (int j = 0; j < count; ++j) text << (j ? " " : "") << i + 1;
    text << "\n";
  }
  std::istringstream in(text.str());
  MatrixMxN m(15, 25);
  testing::internal::CaptureStderr();
  LinearFunctionApproximator::readRows(in, m, "fixture/weights.txt");
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(m.Get(0, 24), 1);
  EXPECT_EQ(m.Get(3, 19), 4);
  EXPECT_EQ(m.Get(3, 20), 0);
  EXPECT_EQ(m.Get(3, 24), 0);
  EXPECT_EQ(m.Get(4, 0), 5);  // not taken from the short line's neighbour
  EXPECT_EQ(m.Get(13, 24), 14);
  EXPECT_EQ(m.Get(14, 0), 0);
  EXPECT_NE(err.find("fixture/weights.txt: line 4 "), std::string::npos) << err;
  EXPECT_NE(err.find("fixture/weights.txt: line 15 "), std::string::npos) << err;
  // One message for the short line and one for the missing line; the two surplus numbers on the
  // other lines are dropped without a message.
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 2) << err;

  // Tabs must separate numbers as spaces do, and the carriage return must not spoil the last one.
  std::istringstream tabs("1\t2\t3\r\n");
  MatrixMxN b(1, 3);
  LinearFunctionApproximator::readRows(tabs, b, "bias");
  EXPECT_EQ(b.Get(0, 2), 3);
}

TEST(LinearFunctionApproximator, MissingFilesGiveZeros) {
  LinearFunctionApproximator a;
  // Zeros replace the table loaded by the constructor, so any non-zero output below could only
  // come from the failed loads.
  a.weights = MatrixMxN::Zeros(15, 25);
  a.bias = MatrixMxN::Zeros(1, 25);
  testing::internal::CaptureStderr();
  a.loadWeights("movs/type4/kick/absent_weights.txt");
  a.loadBias("movs/type4/kick/absent_bias.txt");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Can not load file <movs/type4/kick/absent_weights.txt> for reading!\n"
            "Can not load file <movs/type4/kick/absent_bias.txt> for reading!\n");
  for (double x : {-5.0, 3.0, 8.0, 30.0}) {
    a.getExpectation(x);
    for (int j = 0; j < 25; ++j) EXPECT_EQ(a.output.Get(0, j), 0);
  }
}

TEST(RBFgeneratorMulti, GridCovarianceAndDensity) {
  std::vector<int> counts = {2, 3};
  std::vector<double> mins = {0, 0}, maxs = {3, 4}, sigmas = {1, 1};
  // Here both bounds are left out: the steps are 3 / (2 + 1) = 1 and 4 / (3 + 1) = 1. The last
  // dimension varies fastest, so centre 4 is (2, 2).
  RBFgeneratorMulti g(2, counts, mins, maxs, sigmas);
  ASSERT_EQ(g.centres.size(), 6u);
  const double want[6][2] = {{1, 1}, {1, 2}, {1, 3}, {2, 1}, {2, 2}, {2, 3}};
  for (int i = 0; i < 6; ++i) {
    EXPECT_DOUBLE_EQ(g.centres[i][0], want[i][0]);
    EXPECT_DOUBLE_EQ(g.centres[i][1], want[i][1]);
  }
  EXPECT_EQ(g.covariance, (std::vector<double>{1, 0, 0, 1}));
  // The point lies midway between centre 1 at (1, 2) and centre 4 at (2, 2), so these two must
  // weigh the same.
  g.getFeatures({1.5, 2});
  double sum = 0;
  for (double f : g.features) sum += f;
  EXPECT_NEAR(sum, 1, 1e-12);
  EXPECT_NEAR(g.features[1], g.features[4], 1e-12);

  const double id[4] = {1, 0, 0, 1}, b[2] = {3, -4};
  EXPECT_EQ(r8mat_utsol(2, id, b), (std::vector<double>{3, -4}));
  const double one = 1, mu = 0.5;
  // At the mean, with unit variance, the density is 1 / sqrt(2 * pi).
  EXPECT_NEAR(r8vec_multinormal_pdf(1, &mu, &one, 1, &mu), 0.398942, 1e-6);
  const double spd[4] = {4, 2, 2, 3};  // column by column
  // The factor is upper triangular, also stored by columns: 2, then 2 / 2 = 1, then sqrt(3 - 1 *
  // 1). The determinant is the squared product of the diagonal, (2 * sqrt(2))^2 = 8.
  std::vector<double> r = r8mat_pofac(2, spd);
  EXPECT_DOUBLE_EQ(r[0], 2);
  EXPECT_DOUBLE_EQ(r[1], 0);
  EXPECT_DOUBLE_EQ(r[2], 1);
  EXPECT_NEAR(r[3], std::sqrt(2.0), 1e-12);
  EXPECT_NEAR(r8mat_podet(2, r.data()), 8, 1e-12);
  EXPECT_DOUBLE_EQ(r8vec_dot_product(2, b, b), 25);
  // After the first pivot 1 - 2 * 2 = -3 remains, so the matrix is not positive definite and has
  // no such factor.
  const double negative[4] = {1, 2, 2, 1};
  EXPECT_THROW(r8mat_pofac(2, negative), std::domain_error);
  std::vector<int> none = {0, 3};
  EXPECT_TRUE(RBFgeneratorMulti(2, none, mins, maxs, sigmas).centres.empty());
}

}  // namespace
