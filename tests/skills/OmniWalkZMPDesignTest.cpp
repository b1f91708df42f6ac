// The main walk's controller data: the embedded matrix file, its reader, the
// preview gains against an independent design, and the preview controller.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "support/CartTableRiccati.h"
#include "support/RobotSetup.h"
#include "geometry/Resources.h"
#include "geometry/Singleton.h"
#include "skills/OmniWalkZMP.h"
#include "world/WorldState.h"

namespace {

// Checks the walk's controller matrices from three sides: the embedded text they come from, the
// values the reader stores, and an independently solved design that must give the same numbers.
// The preview gains are derived from these matrices by a recursion that overwrites Xp, so tests
// that need the original Xp call load() again first. The last two tests feed the reader absent or
// broken text and check that stored values survive, and that a walk with zero gains still runs.
void expectRelative(double actual, double expected, double rel, const std::string& what) {
  EXPECT_LE(std::fabs(actual - expected), rel * std::fabs(expected)) << what << ": " << actual << " vs " << expected;
}

// Loads the robot and resets the clock before a test builds its walk. There is no TearDown(), so a
// test that runs execute() has to take the command text itself.
class OmniWalkZMPDesign : public testing::Test {
 protected:
  void SetUp() override {
    testing_support::loadRobot(0);
    WorldState& ws = Singleton<WorldState>::getInstance();
    ws.clockTime = 0;
    ws.deltaTime = 0.02f;
  }
};

TEST_F(OmniWalkZMPDesign, EmbeddedFileIsByteExact) {
  const ResourceData& file = RESOURCES.at("movs/matrices.txt");
  std::string_view text = file.content();
  EXPECT_EQ(text.size(), 1077u);
  int lines = 0;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (text[i] == '\n') {
      ++lines;
      // Keeps the look at text[i - 1] inside the text if the first byte is a line feed.
      ASSERT_GT(i, 0u);
      EXPECT_EQ(text[i - 1], '\r') << "line " << lines;
    }
  EXPECT_EQ(lines, 29);
  EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
}

TEST_F(OmniWalkZMPDesign, FileParsesIntoItsValues) {
  OmniWalkZMP walk;
  // Every element, spot-checked per matrix at full double precision.
  EXPECT_EQ(walk.A[0][0], 1);
  EXPECT_EQ(walk.A[0][1], 0.00200000000000000004163336);
  EXPECT_EQ(walk.A[0][2], 1.99999999999999990949622e-06);
  EXPECT_EQ(walk.A[1][0], 0);
  EXPECT_EQ(walk.A[1][2], 0.00200000000000000004163336);
  EXPECT_EQ(walk.A[2][2], 1);
  EXPECT_EQ(walk.B[0], 1.33333333333333348530717e-09);
  EXPECT_EQ(walk.B[2], 0.00200000000000000004163336);
  EXPECT_EQ(walk.C[0], 1);
  EXPECT_EQ(walk.C[1], 0);
  EXPECT_EQ(walk.C[2], -0.0224489795918367332494547);
  EXPECT_EQ(walk.Kp[0], 849.454659181923034338979);
  EXPECT_EQ(walk.Kp[3], 160.070988582169064784466);
  EXPECT_EQ(walk.Ac[0][1], 6.96972083248786145048825);
  EXPECT_EQ(walk.Ac[3][1], -265.931825362000381574035);
  EXPECT_EQ(walk.Ac[3][3], 0.679858022835661879312852);
  EXPECT_EQ(walk.Bp[0], -4.48966258503401312719532e-05);
  EXPECT_EQ(walk.Bp[3], 0.00200000000000000004163336);
  EXPECT_EQ(walk.cl, 721573.217986739473417401);
  EXPECT_EQ(walk.previewHorizon, 500);

  // The recursion overwrote Xp; a fresh read restores it.
  EXPECT_TRUE(walk.load("movs/matrices.txt"));
  EXPECT_EQ(walk.Xp[0], -155.530912208866539003793);
  EXPECT_EQ(walk.Xp[3], -2.25548245025720417444859);

  // Gain 0 is the negated Kp[0]. Gain 1 is cl times the dot product of Bp and the Xp from the
  // file; with the Xp left over from the recursion, g1 below would be a different number.
  EXPECT_EQ(walk.previewGains[0], -849.454659181923034338979);
  const double g1 = walk.cl * (walk.Bp[0] * walk.Xp[0] + walk.Bp[1] * walk.Xp[1] + walk.Bp[2] * walk.Xp[2] +
                               walk.Bp[3] * walk.Xp[3]);
  EXPECT_DOUBLE_EQ(walk.previewGains[1], g1);
  EXPECT_NEAR(walk.previewGains[1], -881.8508620, 1e-6);
}

TEST_F(OmniWalkZMPDesign, IndependentDesignReproducesTheFile) {
  // The arguments are the sample time, the COM height and gravity, the same figures that A, B and
  // C contain.
  const testing_support::CartTableDesign d = testing_support::solveCartTableDesign(0.002, 0.22, 9.8);
  OmniWalkZMP walk;
  // Restores Xp, which is compared with the solved one below.
  walk.load("movs/matrices.txt");
  for (int i = 0; i < 4; ++i) {
    expectRelative(d.Kp[i], walk.Kp[i], 1e-8, "Kp" + std::to_string(i));
    expectRelative(d.Bp[i], walk.Bp[i], 1e-8, "Bp" + std::to_string(i));
    expectRelative(d.Xp[i], walk.Xp[i], 1e-8, "Xp" + std::to_string(i));
    for (int j = 0; j < 4; ++j)
      expectRelative(d.Ac[i][j], walk.Ac[i][j], 1e-8, "Ac" + std::to_string(i) + std::to_string(j));
  }
  expectRelative(d.cl, walk.cl, 1e-8, "cl");

  // Runs only after the Xp comparison because it uses up Xp. Starting from the freshly loaded
  // value, it yields the gains again.
  walk.initZmpPreviewController();
  // Gains 0 to 500 are compared, which makes 501.
  const std::vector<double> g = d.previewGains(501);
  for (int j = 0; j <= 500; ++j) {
    // The late gains are tiny; compare them against the size of the first.
    EXPECT_NEAR(g[j], walk.previewGains[j], 1e-8 * std::fabs(walk.previewGains[0])) << "G" << j;
  }
  // Shows that the solver iterated for a while and did not stop near its starting guess.
  EXPECT_GT(d.iterations, 100);
}

TEST_F(OmniWalkZMPDesign, ReaderErrors) {
  OmniWalkZMP walk;
  ResourceMap files;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(walk.load("movs/none.txt", files));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Can not load file <movs/none.txt> for reading!\n");
  EXPECT_EQ(walk.Kp[0], 849.454659181923034338979);  // untouched

  // Short and malformed text: found values are stored, the rest keep theirs.
  static const char shortText[] = "A\r\n9,8\r\n";
  files["short"] = ResourceData{shortText, sizeof shortText};
  // Two numbers are too few for A, so load() reports failure, yet A[0][0] and A[0][1] have already
  // been replaced.
  EXPECT_FALSE(walk.load("short", files));
  EXPECT_EQ(walk.A[0][0], 9);
  EXPECT_EQ(walk.A[0][1], 8);
  EXPECT_EQ(walk.A[0][2], 1.99999999999999990949622e-06);
  static const char junk[] = "A\r\nx,y,z\r\nB";
  files["junk"] = ResourceData{junk, sizeof junk};
  EXPECT_FALSE(walk.load("junk", files));
  // The 9 is from the short text above: a field that is not a number leaves the element as it was.
  EXPECT_EQ(walk.A[0][0], 9);
}

// A walk whose matrix file is missing keeps zero gains and its COM at rest.
TEST_F(OmniWalkZMPDesign, MissingFileGivesZeroGainsAndTheWalkRunsOn) {
  OmniWalkZMP walk;
  const ResourceMap empty;
  walk.matrixFiles = &empty;
  // A failed load keeps the old values, and this walk already holds those of the embedded file.
  // They have to be cleared by hand to get the state of a walk that never had a file.
  for (double& v : walk.Kp) v = 0;
  for (auto& row : walk.Ac)
    for (double& v : row) v = 0;
  for (double& v : walk.Bp) v = 0;
  for (double& v : walk.Xp) v = 0;
  walk.cl = 0;
  testing::internal::CaptureStderr();
  // init() tries the load again, now from the empty map, and derives the preview gains from the
  // zeros.
  walk.init();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Can not load file <movs/matrices.txt> for reading!\n");
  for (double g : walk.previewGains) ASSERT_EQ(g, 0);

  WorldState& ws = Singleton<WorldState>::getInstance();
  walk.setWalkParameter(0.14, 0.02, 0, 0, true);
  for (int k = 0; k < 30; ++k) {
    ws.clockTime = 0.02f * k;
    walk.execute();
    // With zero gains the control input is 0, so a COM that starts at rest stays exactly at 0
    // although the commanded steps move the reference forward.
    EXPECT_EQ(walk.comState.xState.x, 0);
    EXPECT_EQ(walk.comState.yState.x, 0);
  }
  testing_support::takeCycleText();
}

}  // namespace
