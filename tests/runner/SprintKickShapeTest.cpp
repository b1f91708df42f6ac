/*
 * Checks that a SprintKickShape loaded from a text file of 45 numbers reshapes the output of
 * sym_ext19_kick, and that malformed or missing files are refused with an error. The helpers build
 * one number sequence both as floats and as text, so a test can compare the loaded shape with the
 * values it wrote.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "skills/networks/NeuralNetwork.h"
#include "tools/runner/SprintKickShape.h"

namespace {

namespace fs = std::filesystem;

// The temporary stream is flushed and closed at the end of its statement, so load() sees the whole
// text. The process id keeps parallel runs apart, but calls within one process share the path, and
// the caller removes the file.
fs::path write(const std::string& text) {
  const fs::path f = fs::temp_directory_path() / ("sprint-kick-shape-" + std::to_string(::getpid()) + ".txt");
  std::ofstream(f) << text;
  return f;
}

// n numbers: first, then a repeating spread.
std::vector<float> values(int n, float first = 1) {
  std::vector<float> v{first};
  for (int i = 1; i < n; ++i) v.push_back(0.25f * static_cast<float>(i % 7) - 0.5f);
  return v;
}

// std::to_string prints six decimals, which is exact for the multiples of 0.25 in the spread.
std::string numbers(int n, float first = 1) {
  std::string s;
  for (float x : values(n, first)) s += (s.empty() ? "" : " ") + std::to_string(x);
  return s;
}

// The runner's candidate must run as the generator folds it into the table:
// posture + gait * (kick - posture) + offset, per output.
TEST(SprintKickShape, ReshapesTheKickAboutThePosture) {
  SprintKickShape shape;
  std::string error;
  const fs::path f = write(numbers(45, 0.6f) + "\n");
  ASSERT_TRUE(shape.load(f.string(), error)) << error;
  const std::vector<float> v = values(45, 0.6f);
  // Layout of the 45 numbers: gait at 0, 22 postures at 1 to 22, 22 offsets at 23 to 44.
  const float* posture = v.data() + 1;
  const float* offset = v.data() + 23;
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> any(-2, 2);
  std::vector<float> in(80);
  for (int draw = 0; draw < 5; ++draw) {
    for (float& v : in) v = any(rng);
    const float* k = NeuralNetwork::sym_ext19_kick(in.data());
    // Copied because the network returns a pointer to a reused array, which shape.outputs() may
    // overwrite.
    const std::vector<float> kick(k, k + 22);
    const float* got = shape.outputs(in.data());
    for (int c = 0; c < 22; ++c) EXPECT_NEAR(got[c], posture[c] + 0.6f * (kick[c] - posture[c]) + offset[c], 1e-5f);
  }
  fs::remove(f);
}

TEST(SprintKickShape, RefusesMalformedFiles) {
  // One number short, one too many, then 45 tokens whose last is no number or not finite, and a
  // label before the numbers.
  const std::vector<std::string> bad = {numbers(44), numbers(46), numbers(44) + " x", numbers(44) + " nan",
                                        "gait " + numbers(44)};
  for (const std::string& text : bad) {
    SprintKickShape shape;
    std::string error;
    const fs::path f = write(text);
    EXPECT_FALSE(shape.load(f.string(), error)) << text;
    EXPECT_NE(error, "") << text;
    fs::remove(f);
  }
  SprintKickShape shape;
  std::string error;
  EXPECT_FALSE(shape.load((fs::temp_directory_path() / "no-such-sprint-kick-shape.txt").string(), error));
}

}  // namespace
