/*
 * Checks the network class against a small 3-2-2 network with known weights, loaded from an
 * embedded file and from bytes built in memory. put32 and putF write the byte layout that
 * fileBytes and tinyBytes assemble, and tinyReference recomputes the outputs as expected values.
 * The tests cover normalising and clipping of inputs, zero weights, a single layer, and the
 * refusal of damaged or missing files. Damaged byte strings go through loadMessage, which also
 * checks that the refused network stays empty and can still be called.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "skills/networks/NeuralNet.h"

namespace {

// tests/data/nets/tiny-3-2-2.bin: nIn 3, nOut 2, nHidden 2, then these floats.
const float kTinyMean[3] = {1, -2, 0.5f}, kTinyStd[3] = {2, 0.5f, 1};
const float kTinyB1[2] = {0.1f, -0.2f}, kTinyW1[6] = {0.5f, -0.25f, 1.0f, 0.2f, 0.3f, -0.4f};
const float kTinyB2[2] = {0.05f, 0.0f}, kTinyW2[4] = {1.0f, -1.0f, 0.5f, 0.5f};
const float kTinyB3[2] = {0.3f, -0.1f}, kTinyW3[4] = {2.0f, 1.0f, -1.0f, 0.5f};

// Writes the lowest byte first by shifting, so the bytes do not depend on the host: 3 becomes 03
// 00 00 00.
void put32(std::string& s, uint32_t u) {
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((u >> (8 * i)) & 0xff));
}
void putF(std::string& s, float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  put32(s, u);
}

// A network file in the little-endian layout: header, then blocks of `fill` or the
// tiny network's values when `tiny` is set.
std::string fileBytes(int32_t nIn, int32_t nOut, int32_t nH, float fill = 0.0f) {
  std::string s;
  put32(s, static_cast<uint32_t>(nIn));
  put32(s, static_cast<uint32_t>(nOut));
  put32(s, static_cast<uint32_t>(nH));
  // For sizes 4, 3, 5 this is 8 + 10 + 20 + 25 + 3 + 15 = 81 floats, a file of 12 + 324 = 336
  // bytes.
  const int64_t floats = 2 * nIn + 2 * nH + nH * nIn + nH * nH + nOut + nOut * nH;
  // The second block of nIn floats is the deviation that inputs are divided by; it stays 1 even
  // when the fill is 0.
  for (int64_t i = 0; i < floats; ++i) putF(s, i >= nIn && i < 2 * nIn ? 1.0f : fill);
  return s;
}

std::string tinyBytes() {
  std::string s;
  put32(s, 3);
  put32(s, 2);
  put32(s, 2);
  for (const float* block : {kTinyMean, kTinyStd}) for (int i = 0; i < 3; ++i) putF(s, block[i]);
  for (float v : kTinyB1) putF(s, v);
  for (float v : kTinyW1) putF(s, v);
  for (float v : kTinyB2) putF(s, v);
  for (float v : kTinyW2) putF(s, v);
  for (float v : kTinyB3) putF(s, v);
  for (float v : kTinyW3) putF(s, v);
  return s;
}

// The same network evaluated in double precision.
void tinyReference(const float* in, double* out) {
  double x[3], h1[2], h2[2];
  // Clipping follows the division, so the limit of 5 counts in deviations, not in input units.
  for (int i = 0; i < 3; ++i) x[i] = std::fmax(-5.0, std::fmin(5.0, (in[i] - kTinyMean[i]) / double(kTinyStd[i])));
  for (int i = 0; i < 2; ++i) {
    double s = kTinyB1[i];
    for (int j = 0; j < 3; ++j) s += kTinyW1[i * 3 + j] * x[j];
    h1[i] = std::tanh(s);
  }
  for (int i = 0; i < 2; ++i) {
    double s = kTinyB2[i];
    for (int j = 0; j < 2; ++j) s += kTinyW2[i * 2 + j] * h1[j];
    h2[i] = std::tanh(s);
  }
  for (int i = 0; i < 2; ++i) {
    double s = kTinyB3[i];
    for (int j = 0; j < 2; ++j) s += kTinyW3[i * 2 + j] * h2[j];
    out[i] = s;
  }
}

// Builds a network from bytes that must be refused and returns what the constructor printed.
// Stdout is captured around the constructor alone, so the text can be compared whole.
std::string loadMessage(const std::string& name, const std::string& bytes) {
  testing::internal::CaptureStdout();
  NeuralNet net(name, bytes.data(), bytes.data() + bytes.size());
  const std::string text = testing::internal::GetCapturedStdout();
  EXPECT_EQ(net.out, nullptr) << name;
  EXPECT_EQ(net.nOut, 0);
  EXPECT_EQ(net.nIn, 0);
  EXPECT_EQ(net.nHidden, 0);
  float in[4] = {1, 2, 3, 4};
  net.compute_NN(in);  // an empty network does nothing
  EXPECT_EQ(net.out, nullptr);
  return text;
}

}  // namespace

TEST(NeuralNet, EmbeddedFileMatchesHandComputedNetwork) {
  NeuralNet net("nets/tiny-3-2-2.bin");
  ASSERT_EQ(net.nIn, 3);
  ASSERT_EQ(net.nOut, 2);
  ASSERT_EQ(net.nHidden, 2);
  EXPECT_EQ(net.W3[3], 0.5f);  // last float read; the added 0 byte is not
  const float inputs[][3] = {{1, -2, 0.5f}, {0.3f, 1.7f, -2.0f}, {-4, 0, 9}};
  for (const auto& in : inputs) {
    net.compute_NN(in);
    double want[2];
    tinyReference(in, want);
    EXPECT_NEAR(net.out[0], want[0], 1e-5);
    EXPECT_NEAR(net.out[1], want[1], 1e-5);
  }
  // An input equal to its mean normalises to 0.
  net.compute_NN(kTinyMean);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(net.x[i], 0.0f);
}

TEST(NeuralNet, ClipsToExactlyFiveAndRepeatsBitIdentically) {
  const std::string bytes = tinyBytes();
  NeuralNet net("tiny", bytes.data(), bytes.data() + bytes.size());
  // Normalised by hand: (12 - 1) / 2 = 5.5 clips to 5, (-5.5 + 2) / 0.5 = -7 clips to -5, and 4.99
  // stays just inside the limit.
  const float in[3] = {1 + 2 * 5.5f, -2 - 0.5f * 7, 0.5f + 4.99f};
  net.compute_NN(in);
  EXPECT_EQ(net.x[0], 5.0f);
  EXPECT_EQ(net.x[1], -5.0f);
  EXPECT_FLOAT_EQ(net.x[2], 4.99f);
  // The outputs are copied because the next evaluation writes to net.out again. The zero input in
  // between would expose state carried from one evaluation to the next.
  const float first[2] = {net.out[0], net.out[1]};
  const float other[3] = {0, 0, 0};
  net.compute_NN(other);
  net.compute_NN(in);
  EXPECT_EQ(std::memcmp(first, net.out, sizeof first), 0);
}

TEST(NeuralNet, ZeroWeightsGiveZeroAndOutputBiasAlone) {
  const std::string zeros = fileBytes(4, 3, 5);
  NeuralNet zero("zeros", zeros.data(), zeros.data() + zeros.size());
  const float in[4] = {3, -7, 100, 0.5f};
  zero.compute_NN(in);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(zero.out[i], 0.0f);

  // Only b3 set: every input returns it.
  std::string b3only = zeros;
  // Skips the 12-byte header and the 63 floats ahead of b3 (mean and deviation 8, b1 5, W1 20, b2
  // 5, W2 25), which gives byte 264.
  const size_t b3At = 12 + 4 * (2 * 4 + 5 + 5 * 4 + 5 + 25);
  for (int i = 0; i < 3; ++i) {
    std::string f;
    // 0.25, 0.5 and 0.75 are exact in binary, so the outputs can be compared without a tolerance.
    putF(f, 0.25f * (i + 1));
    b3only.replace(b3At + 4 * i, 4, f);
  }
  NeuralNet bias("bias", b3only.data(), b3only.data() + b3only.size());
  for (float v : {-50.0f, 0.0f, 8.0f}) {
    const float vin[4] = {v, v, -v, 1};
    bias.compute_NN(vin);
    EXPECT_EQ(bias.out[0], 0.25f);
    EXPECT_EQ(bias.out[1], 0.5f);
    EXPECT_EQ(bias.out[2], 0.75f);
  }
}

TEST(NeuralNet, FullyConnectedLayer) {
  float y[2];
  const float x[3] = {1, 2, 3};
  NeuralNet::compute_fclayer(3, 2, kTinyW1, kTinyB1, x, y);
  // Bias plus row times input, with no tanh: 0.1 + 0.5 - 0.5 + 3 = 3.1, and -0.6 for the second
  // row.
  EXPECT_FLOAT_EQ(y[0], 0.1f + 0.5f - 0.5f + 3.0f);
  EXPECT_FLOAT_EQ(y[1], -0.2f + 0.2f + 0.6f - 1.2f);
}

TEST(NeuralNet, MalformedFilesAreRejectedLikeMissingOnes) {
  const std::string good = tinyBytes();
  std::string negative = good;
  negative[4] = static_cast<char>(0xff);
  negative[5] = negative[6] = negative[7] = static_cast<char>(0xff);  // nOut = -1
  const std::string shortBy4 = good.substr(0, good.size() - 4);
  std::string huge = good;
  // Sets the three sizes to 0x3fffffff, whose products are far beyond 32 bits. The explicit length
  // 12 fixes how many bytes are taken.
  huge.replace(0, 12, std::string("\xff\xff\xff\x3f\xff\xff\xff\x3f\xff\xff\xff\x3f", 12));
  const std::string longBy4 = good + std::string(4, '\0');
  // A file one float short or one float long is refused too, and the last case ends inside the
  // 12-byte header.
  for (const auto& c : {std::make_pair("neg", negative), std::make_pair("short", shortBy4),
                        std::make_pair("huge", huge), std::make_pair("long", longBy4),
                        std::make_pair("tiny", good.substr(0, 8))}) {
    EXPECT_EQ(loadMessage(c.first, c.second), std::string(c.first) + " IS NOT A VALID NETWORK FILE!\n");
  }
  EXPECT_EQ(loadMessage("none", std::string()), "none IS NOT A VALID NETWORK FILE!\n");
}

TEST(NeuralNet, MissingKeyIsReportedAndLeavesAnEmptyNetwork) {
  testing::internal::CaptureStdout();
  NeuralNet net(std::string("skills/neuralEngine/") + "W_3d2.Run1.bin");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "skills/neuralEngine/W_3d2.Run1.bin WAS NOT FOUND!\n");
  EXPECT_EQ(net.out, nullptr);
  EXPECT_EQ(net.nOut, 0);
  const float in[68] = {};
  net.compute_NN(in);
  EXPECT_EQ(net.out, nullptr);
}
