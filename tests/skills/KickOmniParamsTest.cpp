// The omnidirectional kick's parameter table: splitting, reading the
// embedded file, and the row chosen for a ball zone and kick direction.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "geometry/Resources.h"
#include "skills/OmniDirectionalKick.h"

namespace {

std::vector<std::string> split(const std::string& text) {
  // The vector starts with a leftover entry, so a splitString that appended without clearing would
  // leave "stale" in the result.
  std::vector<std::string> out{"stale"};
  OmniDirectionalKick::splitString(text, out, ',');
  return out;
}

TEST(OmniKickParams, SplitDropsEmptyPiecesAndTrimsNothing) {
  EXPECT_EQ(split("a,,b"), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(split(",a,"), (std::vector<std::string>{"a"}));
  EXPECT_EQ(split(""), (std::vector<std::string>{}));
  EXPECT_EQ(split(",,"), (std::vector<std::string>{}));
  EXPECT_EQ(split("x, 0.5"), (std::vector<std::string>{"x", " 0.5"}));
}

TEST(OmniKickParams, EmbeddedFileLayout) {
  const std::string text(RESOURCES.at("movs/parametrosOmnikick.txt").content());
  EXPECT_EQ(text.find('\r'), std::string::npos);
  EXPECT_EQ(text.rfind("# ", 0), 0u);
  EXPECT_NE(text.find("\n# \"descricao\", a, b, hP0=0.03, hP1, hP2, hP3, duration, footOffset, footOrient\n\n"
                      "NOTzone1dir1, 0.05, 0.1, 0.03, 0.0, 0.0, 0.0, 1, 0, 0\n"),
            std::string::npos);
  EXPECT_NE(text.find("\nzone4dir3,  0.3, -0.03, 0.08, 0.02, 0.02, 0.05, 0.3, 0.025, 0\n"), std::string::npos);
  EXPECT_NE(text.find("zone2dir8, 0.3, 0.2, 0.01, 0.01, 0.0, 0.0, 0.2, 0.025, 0\n\nzone3dir1, 0.5, 0.2, 0.03, 0.1, 0.00, 0.1"),
            std::string::npos);
  EXPECT_NE(text.find("NOTzone4dir8, 0.1, 0.2, 0.01, 0.01, 0.0, 0.0, 0.3, 0.025, 0\n\n\n\n\n\n\n\n\n#"), std::string::npos);
  EXPECT_EQ(text.back(), '\n');
}

TEST(OmniKickParams, ReadingTheEmbeddedFile) {
  OmniDirectionalKick kick;
  kick.readParamsFromFile("movs/parametrosOmnikick.txt");
  // Later lines index up to 31, so a wrong size has to stop the test here. The rows are 4 zones of
  // 8 directions, and zone z, direction d sits at (z - 1) * 8 + (d - 1): zone4dir3 is 3 * 8 + 2 =
  // 26.
  ASSERT_EQ(kick.paramTable.size(), 32u);
  EXPECT_EQ(kick.paramTable.front().descricao, "NOTzone1dir1");
  EXPECT_EQ(kick.paramTable.back().descricao, "NOTzone4dir8");
  // The flag is set in row 17 alone, which is zone 3, direction 2 by the same formula.
  for (std::size_t i = 0; i < 32; ++i) EXPECT_EQ(kick.paramTable[i].footOrient, i == 17) << i;
  const Params& r = kick.paramTable[26];
  EXPECT_EQ(r.descricao, "zone4dir3");
  EXPECT_FLOAT_EQ(r.a, 0.3f);
  EXPECT_FLOAT_EQ(r.b, -0.03f);
  EXPECT_FLOAT_EQ(r.hP3, 0.05f);
  EXPECT_FLOAT_EQ(r.duration, 0.3f);
  EXPECT_FLOAT_EQ(r.footOffset, 0.025f);
  int five = 0;
  for (const Params& p : kick.paramTable) five += p.duration == 5;
  EXPECT_EQ(five, 15);
  // The reader appends; init() starts from an empty table.
  kick.readParamsFromFile("movs/parametrosOmnikick.txt");
  EXPECT_EQ(kick.paramTable.size(), 64u);
  kick.init();
  kick.init();
  EXPECT_EQ(kick.paramTable.size(), 32u);
}

TEST(OmniKickParams, ShortRowKeepsItsPlaceWithZeros) {
  OmniDirectionalKick kick;
  testing::internal::CaptureStderr();
  kick.readParamsFromFile("omnikick/short_rows.txt");
  // The capture ends before the first ASSERT, because a failing ASSERT returns at once and would
  // leave stderr captured.
  const std::string err = testing::internal::GetCapturedStderr();
  ASSERT_EQ(kick.paramTable.size(), 3u);
  // The incomplete row is kept because the lookup goes by position: dropping it would shift the
  // rows after it by one.
  EXPECT_EQ(kick.paramTable[1].descricao, "short");
  EXPECT_FLOAT_EQ(kick.paramTable[1].a, 0.5f);
  EXPECT_EQ(kick.paramTable[1].b, 0);
  EXPECT_FALSE(kick.paramTable[1].footOrient);
  EXPECT_TRUE(kick.paramTable[2].footOrient);
  EXPECT_FLOAT_EQ(kick.paramTable[2].footOffset, 0.5f);
  EXPECT_NE(err.find("\"short\""), std::string::npos) << err;
  EXPECT_EQ(err.find("\"full"), std::string::npos) << err;
}

TEST(OmniKickParamsDeathTest, AbsentFileEndsTheProgram) {
  // EXPECT_EXIT runs the block in a child process, so the exit does not end the test run. The
  // pattern is a regular expression, hence the escaped brackets.
  EXPECT_EXIT(
      {
        OmniDirectionalKick kick;
        kick.readParamsFromFile("movs/noSuchTable.txt");
      },
      testing::ExitedWithCode(1), "Missing file \\(movs/noSuchTable.txt\\)!");
}

// Row lookup with the positions of the kick's frame set directly.
class OmniKickLookup : public ::testing::Test {
 protected:
  void SetUp() override {
    kick.readParamsFromFile("movs/parametrosOmnikick.txt");
    kick.leftAnkle = Vector3f(0, 0.055f, -0.2f);
    kick.rightAnkle = Vector3f(0, -0.055f, -0.2f);
  }
  // Ball 0.15 m from the kicking ankle at angle a1, target 1 m beyond the ball at a2 (degrees).
  const Params* row(int foot, float a1, float a2) {
    // Foot 1 is the left one, 0 the right one. The ball is placed from the ankle and the target
    // from the ball, so each angle can change without disturbing the other.
    const Vector3f ankle = foot == 1 ? kick.leftAnkle : kick.rightAnkle;
    const double r1 = a1 * M_PI / 180, r2 = a2 * M_PI / 180;
    kick.ballRel = ankle + Vector3f(0.15f * std::cos(r1), 0.15f * std::sin(r1), 0);
    kick.targetRel = kick.ballRel + Vector3f(std::cos(r2), std::sin(r2), 0);
    return kick.paramFromBallZoneDir(foot);
  }
  std::string name(int foot, float a1, float a2) {
    const Params* p = row(foot, a1, a2);
    return p ? p->descricao : "none";
  }
  OmniDirectionalKick kick;
};

TEST_F(OmniKickLookup, BallAheadAndTargetAheadIsZoneThreeDirectionOne) {
  kick.ballRel = Vector3f(0.2f, -0.055f, -0.2f);
  kick.targetRel = Vector3f(1.2f, -0.055f, -0.2f);
  // Zone 3, direction 1 is row 2 * 8 + 0 = 16. The lookup returns the table's own entry, so the
  // pointer is valid only until the vector reallocates or drops that row.
  EXPECT_EQ(kick.paramFromBallZoneDir(0), &kick.paramTable[16]);
  EXPECT_EQ(name(0, 0, 0), "zone3dir1");
}

// Equal sectors of about 40.1 degrees counted from 0 fit all five results: 100 / 40.1 is 2.5, the
// third sector, and 300 / 40.1 is 7.5, the eighth.
TEST_F(OmniKickLookup, SectorsOfTheKickDirection) {
  EXPECT_EQ(name(0, 0, 330), "zone3dir1");  // the ninth sector is the first
  EXPECT_EQ(name(0, 0, 300), "zone3dir8");
  EXPECT_EQ(name(0, 0, 40), "zone3dir1");
  EXPECT_EQ(name(0, 0, 40.2f), "zone3dir2");
  EXPECT_EQ(name(0, 0, 100), "zone3dir3");
}

TEST_F(OmniKickLookup, ZoneBoundaries) {
  struct Case {
    float a1;
    const char* row;
  };
  // The pairs of angles close in on zone edges near -112.5, -67.25, -22, 23.25 and 68.5 degrees,
  // about 45.25 apart. Outside the outer two there is no row. A descricao beginning with NOT does
  // not stop its row from being returned.
  const Case cases[] = {{-112.6f, "none"},     {-112.4f, "NOTzone1dir1"}, {-67.3f, "NOTzone1dir1"},
                        {-67.2f, "zone2dir1"}, {-22.05f, "zone2dir1"},    {-21.95f, "zone3dir1"},
                        {23.2f, "zone3dir1"},  {23.3f, "NOTzone4dir1"},   {68.45f, "NOTzone4dir1"},
                        {68.55f, "none"},      {170, "none"}};
  for (const Case& c : cases) EXPECT_EQ(name(0, c.a1, 0), c.row) << c.a1;
  // The left foot sees the ball mirrored.
  EXPECT_EQ(name(1, 80, 0), "NOTzone1dir1");
  // Mirrored, -40 becomes 40 and falls in the fourth zone, as 80 above becomes -80 and falls in
  // the first.
  EXPECT_EQ(name(1, -40, 0), "NOTzone4dir1");
}

TEST_F(OmniKickLookup, MissingRowsGiveNothing) {
  // Rows 0 to 19 remain. Zone 4, direction 1 would be row 24 and gives null, while zone 3,
  // direction 3 is row 18 and is still found.
  kick.paramTable.resize(20);
  EXPECT_EQ(name(0, 50, 0), "none");
  EXPECT_EQ(name(0, 0, 100), "zone3dir3");
}

}  // namespace
