#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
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
  std::uniform_real_distribution<float> any(-200, 200);
  std::vector<float> in(67);
  for (int step = 0; step <= 6; ++step) {
    for (float& v : in) v = any(rng);
    in[66] = static_cast<float>(step) * 0.02f;
    const float* net = NeuralNetwork::Dovik(in.data());
    std::vector<float> got(net, net + DovikTable::kJoints);
    const float* want = table.speeds(in.data());
    for (int j = 0; j < DovikTable::kJoints; ++j) EXPECT_NEAR(got[j], want[j], 1e-5f) << "step " << step << " joint " << j + 2;
  }
}

TEST(DovikTable, EarlyAndLateStepsTakeTheirOwnColumn) {
  const fs::path f = fs::temp_directory_path() / ("dovik-table-" + std::to_string(::getpid()) + ".csv");
  {
    std::ofstream out(f);
    out << "# comment\n\n";
    for (int j = 2; j <= 23; ++j) out << j << ",joint," << (j == 7 ? "0.5" : "0") << "," << (j == 7 ? "-0.25" : "0.1") << "\n";
  }
  DovikTable table;
  std::string error;
  ASSERT_TRUE(table.load(f.string(), error)) << error;
  std::vector<float> in(67, 0.0f);
  const struct { int step; float joint7, joint8; } rows[] = {{0, 0.5f, 0}, {2, 0.5f, 0}, {3, -0.25f, 0.1f}, {6, -0.25f, 0.1f}};
  for (const auto& r : rows) {
    in[66] = static_cast<float>(r.step) * 0.02f;
    const float* s = table.speeds(in.data());
    EXPECT_EQ(s[5], r.joint7) << r.step;
    EXPECT_EQ(s[6], r.joint8) << r.step;
  }
  fs::remove(f);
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
  };
  const fs::path f = fs::temp_directory_path() / ("dovik-bad-" + std::to_string(::getpid()) + ".csv");
  for (const auto& c : cases) {
    std::ofstream(f) << c.text;
    DovikTable table;
    std::string error;
    EXPECT_FALSE(table.load(f.string(), error)) << c.why;
    EXPECT_FALSE(error.empty()) << c.why;
  }
  fs::remove(f);
  DovikTable table;
  std::string error;
  EXPECT_FALSE(table.load((fs::temp_directory_path() / "no-such-dovik-table.csv").string(), error));
}

}  // namespace
