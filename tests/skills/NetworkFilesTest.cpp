/*
 * Checks the embedded network files and the compiled-in networks against fixed expectations. One
 * table of names, dimensions and sizes drives the file tests, which look up the raw bytes in
 * RESOURCES or load them through NeuralNet. The other tests call the compiled networks directly
 * with random inputs and check which inputs reach the outputs, or that the outputs stay neutral.
 * Each test seeds its own generator, so a failure repeats with the same inputs.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "geometry/Resources.h"
#include "skills/networks/NeuralNet.h"
#include "skills/networks/NeuralNetwork.h"

namespace {

struct FileShape {
  const char* name;
  int32_t nIn, nOut, nHidden;
  // Written out rather than computed, so the table and the size formula in the first test check
  // each other.
  size_t bytes;
};

const FileShape kFiles[] = {
    {"S_12h7c_.Sprint0.bin", 80, 20, 64, 43228},    {"S_12h7e_.Sprint2.bin", 80, 20, 64, 43228},
    {"S_12h7j.Sprint4.bin", 80, 20, 64, 43228},     {"T_12a4_.SprintStop0.bin", 80, 20, 64, 43228},
    {"T_12a2_.SprintStop2.bin", 80, 20, 64, 43228}, {"W_3d5_.Run0.bin", 68, 20, 64, 40060},
    {"W_3d3_.Run2.bin", 68, 20, 64, 40060},         {"W_3d6b.Run4.bin", 68, 20, 64, 40060},
    {"Z_2.RunStop0.bin", 78, 20, 64, 42700},        {"Z_5.RunStop2.bin", 78, 20, 64, 42700},
    {"Z_4_.RunStop4.bin", 78, 20, 64, 42700},       {"Y_6_.RunKick0.bin", 84, 20, 64, 44284},
    {"Y_9.RunKick2.bin", 84, 20, 64, 44284},        {"Y_8_.RunKick4.bin", 84, 20, 64, 44284},
};

const std::string kNetPrefix = "skills/neuralEngine/";

int32_t readInt(const char* p) {
  int32_t v;
  // Copying the bytes avoids an unaligned int32_t read; the caller must supply at least four
  // readable bytes.
  std::memcpy(&v, p, 4);  // the build machines are little-endian, like the files
  return v;
}

std::vector<float> randomInput(std::mt19937& rng, int n, float spread) {
  std::uniform_real_distribution<float> d(-spread, spread);
  std::vector<float> v(n);
  for (float& x : v) x = d(rng);
  return v;
}

}  // namespace

TEST(NetworkFiles, EveryFileHasItsShapeAndLength) {
  for (const FileShape& f : kFiles) {
    SCOPED_TRACE(f.name);
    const auto it = RESOURCES.find(kNetPrefix + f.name);
    // The fatal assertion stops before the end iterator is dereferenced, but it also leaves the
    // whole test, so later table rows go unchecked.
    ASSERT_NE(it, RESOURCES.end());
    const std::string_view bytes = it->second.content();
    ASSERT_EQ(bytes.size(), f.bytes);
    EXPECT_EQ(readInt(bytes.data()), f.nIn);
    EXPECT_EQ(readInt(bytes.data() + 4), f.nOut);
    EXPECT_EQ(readInt(bytes.data() + 8), f.nHidden);
    // Three header ints take 12 bytes and every other value takes 4. For 80, 20, 64 the sum is 160
    // + 128 + 5120 + 4096 + 20 + 1280 = 10804, giving 12 + 43216 = 43228.
    const size_t formula =
        12 + 4 * (2 * f.nIn + 2 * f.nHidden + f.nHidden * f.nIn + f.nHidden * f.nHidden + f.nOut + f.nOut * f.nHidden);
    EXPECT_EQ(bytes.size(), formula);
    NeuralNet net(kNetPrefix + f.name);
    ASSERT_EQ(net.nOut, f.nOut);
    for (int i = 0; i < net.nIn; ++i) EXPECT_GE(net.inStd[i], 0.1f) << i;
  }
  EXPECT_EQ(RESOURCES.count(kNetPrefix + "W_3d2.Run1.bin"), 0u);
}

// The kick files are neutral; every stop is trained.
TEST(NetworkFiles, NeutralKickFilesKeepThePosture) {
  std::mt19937 rng(7);
  for (const FileShape& f : kFiles) {
    const std::string name = f.name;
    if (name[0] != 'Y') continue;
    SCOPED_TRACE(name);
    NeuralNet net(kNetPrefix + name);
    for (int trial = 0; trial < 3; ++trial) {
      const std::vector<float> in = randomInput(rng, f.nIn, 50);
      net.compute_NN(in.data());
      // Exact equality is intended: even inputs as large as 50 must leave no residue in an output.
      for (int i = 0; i < f.nOut; ++i) EXPECT_EQ(net.out[i], 0.0f);
    }
  }
}

// The sprint-turn's kick runs the sprint's gait on: the inputs the kick writes (its step, the ball's height and
// place) must not reach the outputs, while the body's own inputs do.
TEST(NetworkFiles, SprintKickIgnoresWhatTheKickWrites) {
  std::mt19937 rng(12);
  for (int trial = 0; trial < 3; ++trial) {
    std::vector<float> in = randomInput(rng, 80, 5);
    const float* k = NeuralNetwork::sym_ext19_kick(in.data());
    // Copied so the comparison does not depend on the returned storage surviving the next call.
    const std::vector<float> first(k, k + 22);
    in[0] = 18;
    in[2] = 0.04f;
    in[37] = 0.9f;
    in[38] = -0.3f;
    k = NeuralNetwork::sym_ext19_kick(in.data());
    for (int c = 0; c < 22; ++c) EXPECT_EQ(k[c], first[c]) << c;
    // The four overwritten inputs stay in place; since they were just shown to change nothing, any
    // difference from first comes from this input.
    in[5] += 1;
    const float* moved = NeuralNetwork::sym_ext19_kick(in.data());
    bool differs = false;
    for (int c = 0; c < 22; ++c) differs = differs || moved[c] != first[c];
    EXPECT_TRUE(differs);
  }
}

TEST(NetworkFiles, NeutralCompiledNetworks) {
  std::mt19937 rng(11);
  // Start posture of joints 2..21 and the type-0 ranges the save's mapping uses.
  const float posture[20] = {0, 0, 0, 0, 30, 30, -60, -60, 30, 30, 0, 0, -90, -90, 0, 0, -90, 90, -90, 90};
  const float lo[20] = {-90, -90, -25, -45, -25, -25, -130, -130, -45, -45, -45, -25, -120, -120, -1, -95, -120, -120, -90, -1};
  const float hi[20] = {1, 1, 45, 25, 100, 100, 1, 1, 75, 75, 25, 45, 120, 120, 95, 1, 120, 120, 1, 90};
  for (int trial = 0; trial < 3; ++trial) {
    const std::vector<float> in = randomInput(rng, 109, 20);
    const float* g = NeuralNetwork::goalieSave(in.data());
    for (int i = 0; i < 20; ++i) {
      // Maps an output from -10..10 onto lo..hi. At index 4 the range is -25..100, so a posture of
      // 30 needs an output near -1.2: 8.8 / 20 * 125 - 25 = 30.
      float target = lo[i] + (g[i] + 10) / 20 * (hi[i] - lo[i]);
      // Outputs beyond -10 or 10 are cut to the range, which matters for the last two joints,
      // whose posture sits on a limit.
      target = std::fmin(std::fmax(target, lo[i]), hi[i]);
      EXPECT_NEAR(target, std::fmin(std::fmax(posture[i], lo[i]), hi[i]), 0.5f) << i;
    }
    std::vector<float> m = randomInput(rng, 42, 5);
    // The result must be this same constant for different inputs and for both values of the flag,
    // which is true only in the middle trial.
    EXPECT_EQ(NeuralNet::mlz(m.data(), trial == 1), 0.5024222731590271f);
  }
}
