/*
 * Writes shape files of 45 numbers and checks that ShapedNetwork applies them to the network
 * beneath it, and that it refuses files with a wrong count or an unreadable value. values and
 * numbers build the same sequence, one as floats for the expected result and one as text for the
 * file.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "skills/networks/NeuralNetwork.h"
#include "tools/runner/ShapedNetwork.h"

namespace {

namespace fs = std::filesystem;

// The unnamed stream closes at the end of its statement, so the text is on disk before a caller
// loads it. The name is the same for every call in a process, and callers remove the file.
fs::path write(const std::string& text) {
  const fs::path f = fs::temp_directory_path() / ("shaped-network-" + std::to_string(::getpid()) + ".txt");
  std::ofstream(f) << text;
  return f;
}

// n numbers: first, then a repeating spread.
std::vector<float> values(int n, float first = 1) {
  // After the first number the values run from -0.25 up to 1 and then start over at -0.5.
  std::vector<float> v{first};
  for (int i = 1; i < n; ++i) v.push_back(0.25f * static_cast<float>(i % 7) - 0.5f);
  return v;
}

std::string numbers(int n, float first = 1) {
  std::string s;
  for (float x : values(n, first)) s += (s.empty() ? "" : " ") + std::to_string(x);
  return s;
}

// The runner's candidate must run as the generators fold it into the tables:
// posture + gait * (net - posture) + offset, per output, on the right network.
TEST(ShapedNetwork, ReshapesEachNetworkAboutThePosture) {
  const struct {
    ShapedNetwork& shape;
    ShapedNetwork::Network base;
  } cases[] = {{ShapedNetwork::sprint(), &NeuralNetwork::sym_ext19},
               {ShapedNetwork::kick(), &NeuralNetwork::sym_ext19_kick}};
  const fs::path f = write(numbers(45, 0.6f) + "\n");
  const std::vector<float> v = values(45, 0.6f);
  // The file holds the gait factor, then 22 postures, then 22 offsets. For output 1 the posture is
  // 0 and the offset 0.25, so the expected value is 0.6 * net + 0.25.
  const float* posture = v.data() + 1;
  const float* offset = v.data() + 23;
  for (const auto& c : cases) {
    std::string error;
    ASSERT_TRUE(c.shape.load(f.string(), error)) << error;
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> any(-2, 2);
    std::vector<float> in(80);
    for (int draw = 0; draw < 5; ++draw) {
      for (float& x : in) x = any(rng);
      const float* n = c.base(in.data());
      // Copied before outputs() runs, as n may point to storage that another run of the network
      // writes over.
      const std::vector<float> net(n, n + 22);
      const float* got = c.shape.outputs(in.data());
      for (int o = 0; o < 22; ++o) EXPECT_NEAR(got[o], posture[o] + 0.6f * (net[o] - posture[o]) + offset[o], 1e-5f);
    }
  }
  fs::remove(f);
}

TEST(ShapedNetwork, RefusesMalformedFiles) {
  // The last three texts have the right count of 45 words, so only the bad word can get them
  // refused.
  const std::vector<std::string> bad = {numbers(44), numbers(46), numbers(44) + " x", numbers(44) + " nan",
                                        "gait " + numbers(44)};
  for (const std::string& text : bad) {
    ShapedNetwork shape(&NeuralNetwork::sym_ext19, "");
    std::string error;
    const fs::path f = write(text);
    EXPECT_FALSE(shape.load(f.string(), error)) << text;
    EXPECT_NE(error, "") << text;
    fs::remove(f);
  }
  ShapedNetwork shape(&NeuralNetwork::sym_ext19, "");
  std::string error;
  EXPECT_FALSE(shape.load((fs::temp_directory_path() / "no-such-shaped-network.txt").string(), error));
}

}  // namespace
