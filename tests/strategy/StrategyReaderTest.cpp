/*
 * Builds Strategy objects from an in-memory resource map and checks the fields they fill, the flux
 * values they interpolate and the messages they print. Files copies RESOURCES and swaps in another
 * strategy text, while miniWith edits a single place in the mini fixture, so a rejected text
 * differs from the accepted one just there. Accepted inputs are read inside the test process.
 * Fatal ones are built in a child through EXPECT_EXIT, because the reader then ends its process
 * with status 1.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "strategy/Strategy.h"

namespace {

std::string fixture(const char* key) { return std::string(RESOURCES.at(key).content()); }

// The test data map with "strategy.conf.3D" replaced by the given text.
struct Files {
  // The map entry is built from text's own buffer, so text is declared before map and must stay
  // unchanged while the map is in use. The size passed counts the NUL that c_str() guarantees: a
  // text of 10 characters is given as 11 bytes.
  explicit Files(std::string strategyText) : text(std::move(strategyText)), map(RESOURCES) {
    map["strategy.conf.3D"] = ResourceData{text.c_str(), text.size() + 1};
  }
  // A copy's map entry would have been built from the source object's buffer and not from the
  // copy's own text.
  Files(const Files&) = delete;
  std::string text;
  ResourceMap map;
};

// The mini strategy with one whole line replaced (its first occurrence).
std::string miniWith(const std::string& oldLine, const std::string& newLine) {
  // The newline put in front lets the first line match as a whole line too, and the last step
  // removes it again. Searching with a newline on both sides keeps "0" from matching inside "0 600
  // 0 1". An oldLine may itself contain a newline and so span two lines.
  std::string text = "\n" + fixture("strategy/mini_strategy.conf");
  std::size_t at = text.find("\n" + oldLine + "\n");
  // This marks the test as failed but goes on with the unchanged text, so a table row that no
  // longer fits the fixture is reported by its line.
  if (at == std::string::npos) ADD_FAILURE() << "no line " << oldLine;
  else text.replace(at + 1, oldLine.size(), newLine);
  return text.substr(1);
}

TEST(StrategyReader, MiniFixture) {
  Files files(fixture("strategy/mini_strategy.conf"));
  // The capture has to begin before the construction, since the reader runs inside the
  // constructor. An empty capture shows that the fixture was read without a complaint.
  testing::internal::CaptureStderr();
  auto s = std::make_unique<Strategy>(files.map);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

  // A tactic whose situation line starts with 0 uses its formation everywhere.
  EXPECT_FALSE(s->tacSituationForms[1]);
  for (int k = 1; k <= 16; ++k) EXPECT_EQ(s->tacSituationFormation[1][k], 2);
  EXPECT_EQ(s->tactic, 1);
  EXPECT_EQ(s->formation, 2);
  EXPECT_EQ(s->flux, 2);
  // A set line ends at its first number <= 0.
  for (int k = 0; k <= 30; ++k) EXPECT_EQ(s->setFlags[1][k], k == 3 ? 1 : 0) << k;
  EXPECT_EQ(s->selectedSetPlay, 1);

  // Sample i goes to slot i + 1 whatever its place in the file; a player
  // line's own number is ignored.
  EXPECT_EQ(s->numSamples[2], 4);
  EXPECT_EQ(s->sampleBall[2][4], Vector(10, 10));
  EXPECT_EQ(s->sampleBall[2][1], Vector(-10, -10));
  EXPECT_EQ(s->samplePlayer[2][4][2], Vector(-12.4f, 0.77f));
  EXPECT_EQ(s->samplePlayer[2][1][11], Vector(-3, -5.5f));
  // ASSERT stops the test here, as the next lines dereference the pointer.
  ASSERT_TRUE(s->triangulation[2]);
  // Vertices keep the zero-based sample index, so vertex 3 is the ball position of slot 4.
  EXPECT_EQ(s->triangulation[2]->getVertex(3)->pos(), rcsc::Vector2D(10, 10));
  // Four points that are all corners of their hull split into two triangles; a point inside the
  // other three would give three.
  EXPECT_EQ(s->triangulation[2]->getTriangles().size(), 2u);

  // Player-with-ball groups: broken point lines are dropped, and an entry
  // left without points adds no record.
  const auto& groups = s->ballHolderSamples[2];
  // The size is asserted first because groups[0] and groups[1] are indexed below.
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[0].playerWithBall, 9);
  EXPECT_EQ(groups[0].sampleNumber, 1);
  ASSERT_EQ(groups[0].points.size(), 1u);
  EXPECT_EQ(groups[0].points[0], rcsc::Vector2D(1.5, 2.5));
  EXPECT_EQ(groups[0].playerNumbers, std::vector<int>{4});
  EXPECT_EQ(groups[1].playerWithBall, 10);
  EXPECT_EQ(groups[1].sampleNumber, 3);
  EXPECT_EQ(groups[1].playerNumbers, std::vector<int>{11});
}

TEST(StrategyReader, DelaunayFlux) {
  Files files(fixture("strategy/mini_strategy.conf"));
  auto s = std::make_unique<Strategy>(files.map);
  EXPECT_EQ(s->fluxType[2], 2);
  EXPECT_EQ(s->numFluxSamples[2], 4);
  // Values are truncated toward zero.
  EXPECT_EQ(s->fluxSampleValue[2][1], -20);
  // Both values follow from the plane given below: at (-15, -10) it is -30 - 30 + 40 = -20, at
  // (15, 10) it is 30 + 30 + 40 = 100.
  EXPECT_EQ(s->fluxSampleValue[2][3], 100);
  // The samples lie on 2x + 3y + 40, which the interpolation reproduces.
  struct Case {
    Vector p;
    // Inside the hull this is the plane's value, such as 10 + 6 + 40 = 56 at (5, 2). The last two
    // cases show that nothing is extrapolated: the plane would give 210 at (40, 30) and 40 at
    // (-15, 10).
    float value;
  } cases[] = {{{15, 10}, 100}, {{-15, -10}, -20}, {{0, 0}, 40}, {{5, 2}, 56}, {{-11, 9}, 45},
               {{40, 30}, 100},   // clamped to (15, 10)
               {{-15, 10}, 46}};  // outside the samples' hull: the nearest one
  for (const auto& c : cases) {
    EXPECT_NEAR(s->CalculateFlux(2, c.p), c.value, 1e-3) << c.p.x << "," << c.p.y;
  }
  // This relies on the last case above lying outside the hull, where no triangle is found. A case
  // inside the hull added after it would break the check.
  EXPECT_EQ(s->lastFluxTriangle, nullptr);
  s->CalculateFlux(2, Vector(5, 2));
  EXPECT_NE(s->lastFluxTriangle, nullptr);
  // Kick-offs rate the centre spot.
  s->situation = 3;
  // The point passed in would rate 100; the 40 expected is the plane's value at (0, 0).
  EXPECT_NEAR(s->FluxDelaunayValue(2, Vector(15, 10)), 40.0f, 1e-3);
}

// A missing flux file is not fatal, unlike a missing formation file, which the rejection table
// below expects to end the process.
TEST(StrategyReader, MissingFluxFileIsReportedAndRatesZero) {
  Files files(miniWith("strategy/flux_ok.conf", "strategy/absent.conf"));
  testing::internal::CaptureStderr();
  auto s = std::make_unique<Strategy>(files.map);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Delaunay Flux File (strategy/absent.conf) does not Exist!\n");
  EXPECT_EQ(s->numFluxSamples[2], 0);
  EXPECT_FALSE(s->fluxTriangulation[2]);
  EXPECT_EQ(s->CalculateFlux(2, Vector(3, 4)), 0.0f);
  EXPECT_EQ(s->selectedSetPlay, 1);  // reading went on
}

TEST(StrategyReaderDeathTest, MissingStrategyFile) {
  ResourceMap empty;
  // The anchors make the pattern cover the child's whole error output, so an additional message
  // would fail the test as well.
  EXPECT_EXIT(std::make_unique<Strategy>(empty), testing::ExitedWithCode(1),
              "^3D Strategy Configuration File does not Exist!\n$");
}

TEST(StrategyReaderDeathTest, BrokenFilesAreRejectedWithTheirPlace) {
  struct Case {
    const char* oldLine;
    // Range cases use the first value past the limit, such as 11 for 0..10 periods. The 200
    // characters of the first row are likewise one more than a line may hold.
    std::string newLine;
    // Found anywhere in the child's error output unless anchored, so a row may leave out the file
    // name and line.
    const char* message;  // regular expression
  } cases[] = {
      {"Mini strategy for the reader tests", std::string(200, 'x'),
       "strategy.conf.3D:1: line longer than 199 characters"},
      {"1 2", "11 2", "strategy.conf.3D:5: number of periods 11 outside 0..10"},
      {"1 11 2 1 2 1", "61 11 2 1 2 1", "strategy.conf.3D:3: number of tactics 61 outside 0..60"},
      {"1 11 2 1 2 1", "1 12 2 1 2 1", "number of players 12 outside 0..11"},
      {"1 11 2 1 2 1", "1 11 31 1 2 1", "number of formations 31 outside 0..30"},
      {"1 11 2 1 2 1", "1 11 2 31 2 1", "number of player types 31 outside 0..30"},
      {"1 11 2 1 2 1", "1 11 2 1 31 1", "number of fluxes 31 outside 0..30"},
      {"1 11 2 1 2 1", "1 11 2 1 2 31", "number of sets 31 outside 0..30"},
      {"0", "21", "strategy.conf.3D:4: opponent 21 outside 0..20"},
      {"0 600 0 1 1 1 1 1 1 1 1 1 1 1", "0 600 0 1 1 1 1 1 21 1 1 1 1 1", "opponent id 21 outside 0..20"},
      {"0 600 0 1 1 1 1 1 1 1 1 1 1 1", "0 600 0 1 1 61 1 1 1 1 1 1 1 1", "tactic 61 outside 0..60"},
      {"0 600 0 1 1 1 1 1 1 1 1 1 1 1", "0 600 0 1 1 1 1 1 1", "strategy.conf.3D:6: missing number: tactic"},
      {"2 2 1 0.6 0.2 0.2 0.5 0.5", "31 2 1 0.6 0.2 0.2 0.5 0.5", "formation 31 outside 0..30"},
      {"2 2 1 0.6 0.2 0.2 0.5 0.5", "2 31 1 0.6 0.2 0.2 0.5 0.5", "flux 31 outside 0..30"},
      {"2 2 1 0.6 0.2 0.2 0.5 0.5", "2 2 1 0.6 0.2", "missing number: ease weight"},
      {"2 2 1 0.6 0.2 0.2 0.5 0.5\n0", "2 2 1 0.6 0.2 0.2 0.5 0.5\n2 2 3 4 6 5 9 31 2 2 2 2 2 2 6 2",
       "situation formation 31 outside 0..30"},
      {"2 2 1 0.6 0.2 0.2 0.5 0.5\n0", "2 2 1 0.6 0.2 0.2 0.5 0.5\n2 2 3", "missing number: situation formation"},
      {"1 1 1 1 1 1 1 1 1 1 1", "1 1 1 1 1 1 1 1 1 1 31", "player type 31 outside 0..30"},
      {"1 1 1 1 1 1 1 1 1 1 1", "1 1 1 1 1", "missing number: player type"},
      {"3 0 5", "3 31", "set play 31 outside 1..30"},
      {"30.0 20.0", "30.0 # no width", "missing number: field width"},
      {"11 -0.32 0.52 66", "11 -0.32", "missing number: kicker beam"},
      {"strategy/formation_ok.conf", "strategy/absent.conf",
       "^Delaunay Formation File \\(strategy/absent.conf\\) does not Exist!\n$"},
      {"strategy/formation_ok.conf", "strategy/formation_count.conf",
       "strategy/formation_count.conf:15: sample count 201 outside 0..200"},
      {"strategy/formation_ok.conf", "strategy/formation_index.conf", "sample index 2 outside 0..1"},
      {"strategy/formation_ok.conf", "strategy/formation_groups.conf",
       "expected \"Begin Player With Ball Samples\" and a count"},
      {"strategy/formation_ok.conf", "strategy/formation_outside.conf",
       "compute\\(\\) illegal vertex.*\n.*formation_outside.conf:.*outside the area of the triangulation"},
      {"strategy/formation_ok.conf", "strategy/formation_short.conf",
       "strategy/formation_short.conf:18: unexpected end of file"},
  };
  for (const auto& c : cases) {
    // A new map for each row keeps one broken line from carrying over into the next.
    Files files(miniWith(c.oldLine, c.newLine));
    // The rows share this one statement, so the streamed message is what tells which of them
    // failed.
    EXPECT_EXIT(std::make_unique<Strategy>(files.map), testing::ExitedWithCode(1), c.message) << c.message;
  }
}

}  // namespace
