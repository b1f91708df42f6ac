#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "skills/networks/NeuralNetwork.h"
#include "tools/runner/DovikTable.h"

namespace {

namespace fs = std::filesystem;

// The committed network must play the committed table: a tuned table that
// was not regenerated into the network would be measured but never shipped.
TEST(DovikTable, CommittedNetworkPlaysTheCommittedTable) {
  DovikTable table;
  std::string error;
  ASSERT_TRUE(table.load(std::string(SOURCE_ROOT) + "/tools/nets/dovik_kick.csv", error)) << error;
  std::mt19937 rng(5);
  std::vector<float> in(67);
  // Wild inputs, and angles near a stance, where the pull toward a target
  // does not saturate the output.
  for (float spread : {200.0f, 60.0f}) {
    std::uniform_real_distribution<float> any(-spread, spread);
    for (int draw = 0; draw < 20; ++draw)
      for (int step = 0; step <= 6; ++step) {
        for (float& v : in) v = any(rng);
        in[66] = static_cast<float>(step) * 0.02f;
        const float* net = NeuralNetwork::Dovik(in.data());
        std::vector<float> got(net, net + DovikTable::kJoints);
        const float* want = table.speeds(in.data());
        // The network sums angle terms of up to about 16 in single precision.
        for (int j = 0; j < DovikTable::kJoints; ++j)
          EXPECT_NEAR(got[j], want[j], 1e-4f) << "spread " << spread << " step " << step << " joint " << j + 2;
      }
  }
}

// Loads a table given as text; the file it goes through is gone again once read.
bool loadText(DovikTable& table, std::string& error, const std::string& text) {
  const fs::path f = fs::temp_directory_path() / ("dovik-table-" + std::to_string(::getpid()) + ".csv");
  std::ofstream(f) << text;
  const bool loaded = table.load(f.string(), error);
  fs::remove(f);
  return loaded;
}

TEST(DovikTable, EarlyAndLateStepsTakeTheirOwnColumn) {
  std::ostringstream out;
  out << "# comment\n\n";
  for (int j = 2; j <= 23; ++j) out << j << ",joint," << (j == 7 ? "0.5" : "0") << "," << (j == 7 ? "-0.25" : "0.1") << "\n";
  DovikTable table;
  std::string error;
  ASSERT_TRUE(loadText(table, error, out.str())) << error;
  std::vector<float> in(67, 0.0f);
  const struct { int step; float joint7, joint8; } rows[] = {{0, 0.5f, 0}, {2, 0.5f, 0}, {3, -0.25f, 0.1f}, {6, -0.25f, 0.1f}};
  for (const auto& r : rows) {
    in[66] = static_cast<float>(r.step) * 0.02f;
    const float* s = table.speeds(in.data());
    EXPECT_EQ(s[5], r.joint7) << r.step;
    EXPECT_EQ(s[6], r.joint8) << r.step;
  }
}

// Loads two blocks that drive joint 7 alone (its columns after the name), split
// by a switch line.
bool loadTwoBlocks(DovikTable& table, std::string& error, const char* first7, const char* switchLine,
                   const char* second7) {
  std::ostringstream out;
  for (int j = 2; j <= 23; ++j) out << j << ",joint," << (j == 7 ? first7 : "0,0") << "\n";
  out << switchLine << "\n";
  for (int j = 2; j <= 23; ++j) out << j << ",joint," << (j == 7 ? second7 : "0,0") << "\n";
  return loadText(table, error, out.str());
}

// Joint 7 pulled toward 50 degrees early (0.02 per degree) and driven at 0.4
// late while joint 7 leads joint 6 by 11 degrees or more; by 10 or less 0.3 and -0.2.
TEST(DovikTable, TargetsPullAndTheSwitchPicksTheBlock) {
  DovikTable table;
  std::string error;
  ASSERT_TRUE(loadTwoBlocks(table, error, "0,0.4,50,0.02,0,0", "switch,7,6,10", "0.3,-0.2")) << error;
  const struct { float angle7, angle6; int step; float want; } rows[] = {
      {40, 20, 0, std::tanh(0.2f)},    // first block, early: pulled up toward 50
      {60, 20, 2, std::tanh(-0.2f)},   // past the target: pulled back
      {40, 20, 3, 0.4f},               // first block, late: the speed alone
      {25, 20, 0, 0.3f},               // leads by 5: second block
      {30, 20, 5, -0.2f},              // leads by exactly 10: still the second block
      {30.5f, 20, 5, std::tanh(0.5f * std::atanh(0.4f) + 0.5f * std::atanh(-0.2f))},  // half way through the blend
  };
  std::vector<float> in(67, 0.0f);
  for (const auto& r : rows) {
    in[3 + 7] = r.angle7;
    in[3 + 6] = r.angle6;
    in[66] = static_cast<float>(r.step) * 0.02f;
    EXPECT_NEAR(table.speeds(in.data())[5], r.want, 1e-6f) << r.angle7 << " " << r.angle6 << " step " << r.step;
  }
}

// A switch with a late angle: joint 7 leading joint 6 by more than 10 plays the
// first block early, by more than -5 late (a strike begun early goes on while
// the leg it moves reads lower).
TEST(DovikTable, ASwitchTakesItsLateAngleInTheLateSteps) {
  DovikTable table;
  std::string error;
  ASSERT_TRUE(loadTwoBlocks(table, error, "0.4,0.4", "switch,7,6,10,-5", "-0.2,-0.2")) << error;
  const struct { float lead; int step; float want; } rows[] = {
      {20, 0, 0.4f}, {20, 3, 0.4f}, {5, 0, -0.2f}, {5, 3, 0.4f}, {5, 6, 0.4f}, {-10, 3, -0.2f},
      {-4.5f, 3, std::tanh(0.5f * std::atanh(0.4f) + 0.5f * std::atanh(-0.2f))},  // half way through the late blend
  };
  std::vector<float> in(67, 0.0f);
  for (const auto& r : rows) {
    in[3 + 7] = 30 + r.lead;
    in[3 + 6] = 30;
    in[66] = static_cast<float>(r.step) * 0.02f;
    EXPECT_NEAR(table.speeds(in.data())[5], r.want, 1e-6f) << "lead " << r.lead << " step " << r.step;
  }
}

// Three blocks: joint 7 driven at 0.1, 0.2 or 0.3. The first plays while joint 7
// leads joint 9 by more than 100 degrees, whatever the second switch says; the
// second while joint 7 leads joint 6 by more than 10; the third otherwise.
TEST(DovikTable, TheFirstBlockWhoseSwitchHoldsPlays) {
  std::ostringstream out;
  for (const char* speed : {"0.1", "0.2", "0.3"}) {
    if (std::string(speed) == "0.2") out << "switch,7,9,100\n";
    if (std::string(speed) == "0.3") out << "switch,7,6,10\n";
    for (int j = 2; j <= 23; ++j) out << j << ",joint," << (j == 7 ? speed : "0") << "," << (j == 7 ? speed : "0") << "\n";
  }
  DovikTable table;
  std::string error;
  ASSERT_TRUE(loadText(table, error, out.str())) << error;
  const struct { float hip6, hip7, knee9, want; } rows[] = {
      {20, 45, -75, 0.1f},     // lifted high (120) and leading: the first
      {50, 45, -75, 0.1f},     // lifted high, not leading: still the first
      {20, 45, -35, 0.2f},     // landed in front (80), leading by 25: the second
      {40, 45, -35, 0.3f},     // leading by 5: the third
      {45, 45, -55, 0.3f},     // 100 exactly and level: the third
      {34.5f, 45, -35, std::tanh(0.5f * std::atanh(0.2f) + 0.5f * std::atanh(0.3f))},  // half way, second to third
  };
  std::vector<float> in(67, 0.0f);
  for (const auto& r : rows) {
    in[3 + 6] = r.hip6;
    in[3 + 7] = r.hip7;
    in[3 + 9] = r.knee9;
    in[66] = 0;
    EXPECT_NEAR(table.speeds(in.data())[5], r.want, 1e-6f) << r.hip6 << " " << r.hip7 << " " << r.knee9;
  }
}

// A pitch line gates the block before it on the torso tipping forward (the
// gyro's x rate negated, input 27), whatever the joints: joint 7 at 0.1 while
// tipping forward faster than 100 degrees per second, else the joint switch's
// 0.2 (joint 7 leading joint 6 by more than 10) or 0.3.
TEST(DovikTable, APitchLineGatesOnTheTorsoTippingForward) {
  std::ostringstream out;
  for (const char* speed : {"0.1", "0.2", "0.3"}) {
    if (std::string(speed) == "0.2") out << "pitch,100\n";
    if (std::string(speed) == "0.3") out << "switch,7,6,10\n";
    for (int j = 2; j <= 23; ++j) out << j << ",joint," << (j == 7 ? speed : "0") << "," << (j == 7 ? speed : "0") << "\n";
  }
  DovikTable table;
  std::string error;
  ASSERT_TRUE(loadText(table, error, out.str())) << error;
  const struct { float gyroX, hip6, hip7, want; } rows[] = {
      {-150, 20, 45, 0.1f},   // tipping forward fast, leading: the pitch block
      {-150, 45, 45, 0.1f},   // tipping forward fast, level: still the pitch block
      {-2000, 45, 45, 0.1f},  // past the network's clip: still forward
      {-100, 20, 45, 0.2f},   // 100 exactly: the joint switch decides
      {150, 20, 45, 0.2f},    // tipping back: the joint switch decides
      {150, 45, 45, 0.3f},
      {-100.5f, 45, 45, std::tanh(0.5f * std::atanh(0.1f) + 0.5f * std::atanh(0.3f))},  // half way
  };
  std::vector<float> in(67, 0.0f);
  for (const auto& r : rows) {
    in[27] = r.gyroX;
    in[3 + 6] = r.hip6;
    in[3 + 7] = r.hip7;
    EXPECT_NEAR(table.speeds(in.data())[5], r.want, 1e-6f) << r.gyroX << " " << r.hip6;
  }
}

// A ball line turns joint 5's target (pulled at 0.05 per degree, early and
// late) 3 degrees early and 1 late for every centimetre the ball (input 1,
// right positive) lies right of 0.05 m, in the first block only; a ball on
// the left of that leaves the target alone. Joint 13's line counts no
// farther than 0.08 m.
TEST(DovikTable, ABallLineSteersItsBlockOnlyPastItsStart) {
  std::ostringstream out;
  for (int block = 0; block < 2; ++block) {
    if (block == 1) out << "switch,7,9,100\n";
    for (int j = 2; j <= 23; ++j)
      out << j << ",joint," << (j == 5 || j == 13 ? "0,0,0,0.05,0,0.05" : "0,0") << "\n";
    if (block == 0) out << "ball,5,3,1,0.05\nball,13,3,1,0.05,0.08\n";
  }
  DovikTable table;
  std::string error;
  ASSERT_TRUE(loadText(table, error, out.str())) << error;
  const struct { float ballY, knee9; int step; float want, capped; } rows[] = {
      {0.09f, -75, 0, std::tanh(0.05f * 12), std::tanh(0.05f * 9)},  // lifted (120): 4 cm past, 12 degrees early
      {0.09f, -75, 4, std::tanh(0.05f * 4), std::tanh(0.05f * 3)},   // late: 4 degrees
      {0.07f, -75, 0, std::tanh(0.05f * 6), std::tanh(0.05f * 6)},   // short of the cap: alike
      {0.05f, -75, 0, 0, 0},                                         // at the start: as given
      {-0.2f, -75, 0, 0, 0},                                         // on the left: as given
      {0.09f, -35, 0, 0, 0},                                         // the second block has no ball line
      {50, -75, 0, std::tanh(0.05f * 3 * 995), std::tanh(0.05f * 9)},  // the network's clip at 10 m
  };
  std::vector<float> in(67, 0.0f);
  for (const auto& r : rows) {
    in[1] = r.ballY;
    in[3 + 7] = 45;
    in[3 + 9] = r.knee9;
    in[66] = static_cast<float>(r.step) * 0.02f;
    const float* speeds = table.speeds(in.data());
    EXPECT_NEAR(speeds[3], r.want, 1e-5f) << r.ballY << " " << r.knee9 << " step " << r.step;
    EXPECT_NEAR(speeds[11], r.capped, 1e-5f) << r.ballY << " " << r.knee9 << " step " << r.step;
  }
}

TEST(DovikTable, MalformedTablesAreRefused) {
  std::string rows;
  for (int j = 2; j <= 23; ++j) rows += std::to_string(j) + ",joint,0,0\n";
  const struct { const char* why; std::string text; } cases[] = {
      {"a row short", rows.substr(0, rows.rfind("23,"))},
      {"a row too many", rows + "24,joint,0,0\n"},
      {"joints out of order", "3,joint,0,0\n2,joint,0,0\n" + rows.substr(rows.find("4,"))},
      {"three fields", "2,joint,0\n" + rows.substr(rows.find("3,"))},
      {"a speed at the limit", "2,joint,1,0\n" + rows.substr(rows.find("3,"))},
      {"not a number", "2,joint,fast,0\n" + rows.substr(rows.find("3,"))},
      {"not finite", "2,joint,nan,0\n" + rows.substr(rows.find("3,"))},
      {"five fields", "2,joint,0,0,10\n" + rows.substr(rows.find("3,"))},
      {"a target not a number", "2,joint,0,0,up,0.1,0,0\n" + rows.substr(rows.find("3,"))},
      {"a switch before the rows", "switch,7,6,10\n" + rows + rows},
      {"a switch without a second block", rows + "switch,7,6,10\n"},
      {"a short second block", rows + "switch,7,6,10\n" + rows.substr(0, rows.rfind("23,"))},
      {"a switch on joint 24", rows + "switch,24,6,10\n" + rows},
      {"a switch's late angle no number", rows + "switch,7,6,10,late\n" + rows},
      {"a switch's late angle past 180", rows + "switch,7,6,10,200\n" + rows},
      {"a switch with six fields", rows + "switch,7,6,10,5,5\n" + rows},
      {"a second switch without a third block", rows + "switch,7,6,10\n" + rows + "switch,7,9,100\n"},
      {"three switches", rows + "switch,7,6,10\n" + rows + "switch,7,6,10\n" + rows + "switch,7,6,10\n" + rows},
      {"a pitch line without a rate", rows + "pitch\n" + rows},
      {"a pitch rate that is no number", rows + "pitch,fast\n" + rows},
      {"a pitch rate past 900", rows + "pitch,1000\n" + rows},
      {"a pitch line with joints", rows + "pitch,7,6,10\n" + rows},
      {"a pitch line before the rows", "pitch,100\n" + rows + rows},
      {"a pitch line and two switches", rows + "pitch,100\n" + rows + "switch,7,6,10\n" + rows + "switch,7,6,10\n" + rows},
      {"a ball line before the rows", "ball,5,3,3,0.05\n" + rows},
      {"a ball line steering a joint without a gain", rows + "ball,5,3,3,0.05\n"},
      {"a ball line short a field", rows + "ball,5,3,0.05\n"},
      {"a ball line on joint 24", rows + "ball,24,3,3,0.05\n"},
      {"a ball line capped short of its start", rows + "ball,5,3,3,0.05,0.04\n"},
  };
  for (const auto& c : cases) {
    DovikTable table;
    std::string error;
    EXPECT_FALSE(loadText(table, error, c.text)) << c.why;
    EXPECT_FALSE(error.empty()) << c.why;
  }
  DovikTable table;
  std::string error;
  EXPECT_FALSE(table.load((fs::temp_directory_path() / "no-such-dovik-table.csv").string(), error));
}

}  // namespace
