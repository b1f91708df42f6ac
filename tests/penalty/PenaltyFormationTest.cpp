// The penalty build's play-on formation through its own data map.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "form/delaunay_triangulation.h"
#include "geometry/Resources.h"
#include "strategy/Strategy.h"

namespace {

// Key into the resource map, not a path on disk; the content checks and the generator comparison
// both read the data through it.
const char* const kFile = "formations/RoboCup2017_PlayOn.conf";

// One training sample of the formation: a ball position and where the players stand for it. Slot 0
// is unused, so a uniform number is also its index.
struct Sample {
  double bx = 0, by = 0;
  std::vector<std::pair<double, double>> players;  // [1..11]
};

// Reads the sample section of a formation file. A dashed line opens a new sample, and the Ball and
// player lines after it fill the latest one. A dashed line must therefore come before the first of
// them, as back() on an empty vector is undefined.
std::vector<Sample> parseSamples(const std::string& text) {
  std::istringstream in(text);
  std::string line;
  std::vector<Sample> out;
  // The empty body skips the header and leaves the stream just after the "Begin Samples" line;
  // rfind with position 0 is a prefix test.
  while (std::getline(in, line) && line.rfind("Begin Samples", 0) != 0) {
  }
  while (std::getline(in, line) && line != "End Samples") {
    if (line.rfind("-----", 0) == 0) {
      out.emplace_back();
      out.back().players.resize(12);
    } else if (line.rfind("Ball ", 0) == 0) {
      std::istringstream l(line.substr(5));
      l >> out.back().bx >> out.back().by;
    } else {
      std::istringstream l(line);
      int n = 0;
      double x = 0, y = 0;
      l >> n >> x >> y;
      // A line that does not start with a number leaves n at 0 and is dropped here, which also
      // keeps the index inside the 12 slots.
      if (n >= 1 && n <= 11) out.back().players[n] = {x, y};
    }
  }
  return out;
}

TEST(PenaltyFormation, TwentySixSamplesTwoGivenTenMirrorPairs) {
  const std::string text(RESOURCES.at(kFile).content());
  const std::vector<Sample> s = parseSamples(text);
  ASSERT_EQ(s.size(), 26u);
  // Row 0 is filler, so the tables use the same 1 to 11 indexing as Sample::players.
  const double given0[12][2] = {{0, 0},          {-13.7, 0},     {-13.36, -0.54}, {-12.16, 0.07},
                                {-11.65, -1.21}, {-11.65, 1.21}, {-10.53, 0},     {-10.01, -0.65},
                                {2.14, 1.02},    {-9.1, -0.27},  {-9.6, 0.52},    {-8.68, -0.02}};
  const double given19[12][2] = {{0, 0},        {-13.7, 0},     {-6.64, -0.69}, {-1.28, 0.36},
                                 {4.31, -4.24}, {4.31, 4.24},   {14.37, -0.07}, {13.83, -0.7},
                                 {13.9, 0.74},  {15.17, -0.23}, {14.6, 0.6},    {15.5, -0.03}};
  EXPECT_DOUBLE_EQ(s[0].bx, -8.74);
  EXPECT_DOUBLE_EQ(s[19].bx, 15.5);
  for (int n = 1; n <= 11; ++n) {
    EXPECT_DOUBLE_EQ(s[0].players[n].first, given0[n][0]) << n;
    EXPECT_DOUBLE_EQ(s[0].players[n].second, given0[n][1]) << n;
    EXPECT_DOUBLE_EQ(s[19].players[n].first, given19[n][0]) << n;
    EXPECT_DOUBLE_EQ(s[19].players[n].second, given19[n][1]) << n;
  }
  // Player who takes over each role when the pitch is mirrored across its long axis: 2 and 3, 4
  // and 5, 7 and 8, 9 and 10 swap, while 1, 6 and 11 keep their own.
  const int partner[12] = {0, 1, 3, 2, 5, 4, 6, 8, 7, 10, 9, 11};
  // Sample indices whose balls mirror each other. With samples 0 and 19 checked above, the ten
  // pairs cover 22 of the 26; samples 5, 12, 13 and 14 are only checked for player 1.
  const int pairs[10][2] = {{1, 4}, {2, 3}, {6, 25}, {7, 8}, {9, 24}, {10, 11}, {15, 18}, {16, 17}, {20, 21}, {22, 23}};
  for (const auto& p : pairs) {
    const Sample& a = s[p[0]];
    const Sample& b = s[p[1]];
    // Exact equality is enough, since mirrored numbers parse from the same digits and 0 equals -0.
    EXPECT_EQ(b.bx, a.bx) << p[0];
    EXPECT_EQ(b.by, -a.by) << p[0];
    for (int n = 1; n <= 11; ++n) {
      EXPECT_EQ(b.players[n].first, a.players[partner[n]].first) << p[0] << " player " << n;
      EXPECT_EQ(b.players[n].second, -a.players[partner[n]].second) << p[0] << " player " << n;
    }
  }
  for (const Sample& x : s) {
    EXPECT_DOUBLE_EQ(x.players[1].first, -13.7);
    EXPECT_DOUBLE_EQ(x.players[1].second, 0);
  }
}

TEST(PenaltyFormation, StrategyReadsAndTriangulatesIt) {
  auto s = std::make_unique<Strategy>();
  EXPECT_EQ(s->numSamples[2], 26);
  const DelaunayTriangulation& dt = *s->triangulation[2];
  EXPECT_FALSE(dt.stoppedEarly());
  // Steps over 31 by 21 = 651 ball positions, border included; each must fall inside some
  // triangle, as a null result would mean a hole in the cover.
  for (double x = -15; x <= 15; x += 1) {
    for (double y = -10; y <= 10; y += 1) {
      EXPECT_NE(dt.findTriangleContains(rcsc::Vector2D(x, y)), nullptr) << x << "," << y;
    }
  }
}

TEST(PenaltyFormation, GeneratorReproducesTheFile) {
  // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not a
  // pointer to a literal.
  char dir[] = "/tmp/formation_gen_penalty_XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string command = std::string(FORMATION_GEN) + " --penalty " + dir;
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  const std::string path = std::string(dir) + "/RoboCup2017_PlayOn.conf";
  std::ifstream in(path, std::ios::binary);
  std::stringstream got;
  got << in.rdbuf();
  EXPECT_EQ(got.str(), std::string(RESOURCES.at(kFile).content()));
  // rmdir removes only an empty directory, so the file has to go first.
  std::remove(path.c_str());
  rmdir(dir);
}

}  // namespace
