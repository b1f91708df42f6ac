/*
 * Checks the formation files from three sides: their text layout and the rules their positions
 * keep, the triangulations Strategy builds from them, and their agreement with the generator's
 * output. The table kFiles drives all three tests, and its order matters because the triangulation
 * test refers to it by index. The embedded resource text is the reference throughout: it is parsed
 * into samples for the rule checks and compared byte for byte with freshly generated files.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "form/delaunay_triangulation.h"
#include "strategy/Strategy.h"

namespace {

struct Pt {
  double x, y;
};
double dist(Pt a, Pt b) { return std::hypot(a.x - b.x, a.y - b.y); }

struct Sample {
  Pt ball;
  std::vector<Pt> players;  // [1..11]
};

// Selects the extra distance checks of a file. PLAY and OUR_RESTART have none beyond the checks
// common to all files.
enum Rule { PLAY, OUR_KICK_OFF, THEIR_KICK_OFF, THEIR_RESTART, OUR_RESTART };

struct FileCase {
  const char* name;
  int samples;
  Rule rule;
} const kFiles[] = {
    {"RoboCup2017_PlayOn.conf", 14, PLAY},
    {"RoboCup2016_OurKickOff.conf", 26, OUR_KICK_OFF},
    {"RoboCup2018_TheirKickOff.conf", 26, THEIR_KICK_OFF},
    {"RoboCup2018_TheirKickIn.conf", 26, THEIR_RESTART},
    {"RoboCup2018_OurKickIn.conf", 27, OUR_RESTART},
    {"11PlayersF2GoalKick.conf", 17, OUR_RESTART},
    {"RoboCup2018_OurGoalieKick.conf", 24, OUR_RESTART},
    {"RoboCup2018_TheirGoalieKick.conf", 26, THEIR_RESTART},
    {"TheirKickInTest.conf", 20, THEIR_RESTART},
};

// Swapping is its own inverse: 2 and 3, 4 and 5, 7 and 8, 9 and 10 change places, while 1, 6 and
// 11 map to themselves. Index 0 is a filler.
const int kPartner[12] = {0, 1, 3, 2, 5, 4, 6, 8, 7, 10, 9, 11};

std::string embedded(const std::string& name) { return std::string(RESOURCES.at("formations/" + name).content()); }

// Parses a formation file strictly by its documented layout.
std::vector<Sample> parse(const std::string& text) {
  std::istringstream in(text);
  std::string line;
  // A missing line is recorded as a failure but does not stop the parse. The text stays in line,
  // so later messages can print it.
  auto next = [&]() {
    EXPECT_TRUE(std::getline(in, line));
    return line;
  };
  EXPECT_EQ(next(), "Formation DelaunayTriangulation N3");
  EXPECT_EQ(next(), "Begin Roles");
  // The last number names the pairs of kPartner: the second of a pair carries the first one's
  // number, as in 3 with 2.
  const char* roles[] = {"1 Goalie 0",        "2 CenterBack -1",    "3 CenterBack 2",   "4 SideBack -1",
                         "5 SideBack 4",      "6 DefensiveHalf 0",  "7 OffensiveHalf -1", "8 OffensiveHalf 7",
                         "9 SideForward -1",  "10 SideForward 9",   "11 CenterForward 0"};
  for (const char* r : roles) EXPECT_EQ(next(), r);
  EXPECT_EQ(next(), "End Roles");
  int n = 0;
  // If the line does not match, n stays 0 and the caller's check of the sample count fails.
  EXPECT_EQ(std::sscanf(next().c_str(), "Begin Samples 2 %d", &n), 1);
  std::vector<Sample> out(n);
  for (int k = 0; k < n; ++k) {
    EXPECT_EQ(next(), "----- " + std::to_string(k) + " -----");
    std::istringstream ball(next());
    std::string word;
    ball >> word >> out[k].ball.x >> out[k].ball.y;
    EXPECT_EQ(word, "Ball");
    // Twelve entries let the shirt number serve as index; entry 0 is unused.
    out[k].players.resize(12);
    for (int m = 1; m <= 11; ++m) {
      std::istringstream pl(next());
      int num = 0;
      pl >> num >> out[k].players[m].x >> out[k].players[m].y;
      // eof holds only if the last number ends the line, so even a trailing space fails.
      EXPECT_TRUE(pl && pl.eof()) << line;
      EXPECT_EQ(num, m);
    }
  }
  EXPECT_EQ(next(), "End Samples");
  EXPECT_EQ(next(), "Begin Player With Ball Samples 0");
  EXPECT_EQ(next(), "End Player With Ball Samples");
  EXPECT_EQ(next(), "End");
  EXPECT_FALSE(std::getline(in, line));
  return out;
}

TEST(FormationFiles, LayoutAndDesignInvariants) {
  for (const FileCase& f : kFiles) {
    SCOPED_TRACE(f.name);
    std::vector<Sample> samples = parse(embedded(f.name));
    ASSERT_EQ(static_cast<int>(samples.size()), f.samples);
    std::map<std::pair<double, double>, int> byBall;
    for (int k = 0; k < f.samples; ++k) {
      EXPECT_TRUE(byBall.emplace(std::make_pair(samples[k].ball.x, samples[k].ball.y), k).second)
          << "ball point of sample " << k << " repeated";
    }
    // The corners lie 0.5 m outside the 15 by 10 limits that the players keep, so the triangulated
    // area can enclose the whole pitch.
    for (double cx : {-15.5, 15.5}) {
      for (double cy : {-10.5, 10.5}) EXPECT_TRUE(byBall.count({cx, cy})) << "corner " << cx << "," << cy;
    }
    for (int k = 0; k < f.samples; ++k) {
      SCOPED_TRACE("sample " + std::to_string(k));
      const Sample& s = samples[k];
      EXPECT_EQ(s.players[1].x, -14.5);
      EXPECT_EQ(s.players[1].y, 0.0);
      // The mirror image: y negated, partners swapped.
      auto m = byBall.find({s.ball.x, -s.ball.y});
      // A ball at y 0 finds its own sample, since -0.0 and 0.0 are equal keys. The checks below
      // then force players 1, 6 and 11 onto y 0 there.
      ASSERT_NE(m, byBall.end()) << "no mirror sample";
      const Sample& t = samples[m->second];
      for (int r = 1; r <= 11; ++r) {
        EXPECT_EQ(t.players[kPartner[r]].x, s.players[r].x) << r;
        EXPECT_EQ(t.players[kPartner[r]].y, -s.players[r].y) << r;
      }
      for (int i = 1; i <= 11; ++i) {
        Pt p = s.players[i];
        EXPECT_LE(std::fabs(p.x), 15.0) << i;
        EXPECT_LE(std::fabs(p.y), 10.0) << i;
        for (int j = i + 1; j <= 11; ++j) EXPECT_GE(dist(p, s.players[j]), 0.5) << i << " " << j;
        // The goalie's place is fixed, so it skips the rule checks but has already taken part in
        // the spacing check.
        if (i == 1) continue;
        if (f.rule == OUR_KICK_OFF || f.rule == THEIR_KICK_OFF) {
          EXPECT_LE(p.x, -0.5) << i;
        }
        if (f.rule == THEIR_KICK_OFF) {
          EXPECT_GE(dist(p, {0, 0}), 2.4) << i;
        }
        if (f.rule == THEIR_RESTART) {
          EXPECT_GE(dist(p, s.ball), 2.0) << i;
        }
      }
    }
  }
}

TEST(FormationFiles, TriangulateQuietlyAndCoverThePitch) {
  testing::internal::CaptureStderr();
  auto s = std::make_unique<Strategy>();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  // Formations 2..11 of the strategy file, in file order (7 and 8 share one).
  const int fileOf[12] = {-1, -1, 0, 1, 2, 3, 4, 5, 5, 6, 7, 8};
  for (int f = 2; f <= 11; ++f) {
    SCOPED_TRACE(kFiles[fileOf[f]].name);
    EXPECT_EQ(s->numSamples[f], kFiles[fileOf[f]].samples);
    const DelaunayTriangulation& dt = *s->triangulation[f];
    EXPECT_FALSE(dt.stoppedEarly());
    // Steps of 0.5 are exact in binary, so the loops do reach 15 and 10: 61 * 41 = 2501 points for
    // each formation.
    for (double x = -15; x <= 15; x += 0.5) {
      for (double y = -10; y <= 10; y += 0.5) {
        EXPECT_NE(dt.findTriangleContains(rcsc::Vector2D(x, y)), nullptr) << x << "," << y;
      }
    }
  }
}

TEST(FormationFiles, GeneratorReproducesTheCommittedFiles) {
  // A writable array, because mkdtemp replaces the X characters in place.
  char dir[] = "/tmp/formation_gen_XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  std::string command = std::string(FORMATION_GEN) + " " + dir;
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  for (const FileCase& f : kFiles) {
    std::string path = std::string(dir) + "/" + f.name;
    std::ifstream in(path, std::ios::binary);
    std::stringstream got;
    got << in.rdbuf();
    // A file that was not generated leaves got empty, which shows up here as a difference.
    EXPECT_EQ(got.str(), embedded(f.name)) << f.name;
    // rmdir removes only an empty directory, so the files go first.
    std::remove(path.c_str());
  }
  rmdir(dir);
}

}  // namespace
