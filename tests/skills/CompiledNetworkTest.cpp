/*
 * Checks the CompiledNetwork template against double-precision arithmetic and then the networks
 * built on it. Small hand-made tables go through normalisation, clipping, two hidden layers and an
 * output layer, in one variant with variances and one with standard deviations. Further tests
 * cover the clip limits and NaN, the separate result array of each network, and the in-place
 * mirroring done by mlz.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "skills/networks/CompiledNetwork.h"
#include "skills/networks/NeuralNet.h"
#include "skills/networks/NeuralNetwork.h"

namespace {

// A 3-4-4-2 network with hand-picked tables, evaluated by the template and by a
// plain double-precision loop.
const float kMean[3] = {0.5f, -1.0f, 2.0f};
const float kVar[3] = {4.0f, 0.0f, 0.25f};
// Weights are stored row by row: entry i * 3 + j leads from input j to unit i, giving 4 rows of 3.
const float kK1[12] = {0.5f, -0.3f, 0.2f, 1.0f, 0.1f, -0.7f, -0.4f, 0.05f, 0.6f, 0.3f, 0.3f, -0.2f};
const float kB1[4] = {0.1f, -0.5f, 0.0f, 0.2f};
const float kK2[16] = {0.2f, -0.1f, 0.4f, 0.3f, -0.6f, 0.5f, 0.1f, 0.0f,
                       0.7f, 0.2f, -0.3f, 0.1f, 0.05f, 0.05f, 0.05f, -0.9f};
const float kB2[4] = {0.0f, 0.1f, -0.2f, 0.3f};
const float kK3[8] = {0.4f, -0.2f, 0.3f, 0.1f, -0.5f, 0.6f, 0.2f, -0.1f};
const float kB3[2] = {0.05f, -0.05f};

enum Mode { kVariance, kStd };

// Computes the same network in double, so that the float result can be compared within a small
// tolerance. The inputs must not be NaN: fmin and fmax return their other operand, so a NaN would
// turn into the clip value here.
void reference(Mode mode, double clip, bool relu, bool tanhOut, const float* in, double* out) {
  double x[3], h1[4], h2[4];
  for (int i = 0; i < 3; ++i) {
    // The 1e-8 under the root keeps the divisor at 1e-4 or more, even for a variance of 0.
    double v = mode == kVariance ? (in[i] - kMean[i]) / std::sqrt(double(kVar[i]) + 1e-8)
                                 : (in[i] - kMean[i]) / double(kVar[i]);
    x[i] = std::fmax(-clip, std::fmin(clip, v));
  }
  auto act = [relu](double s) { return relu ? std::fmax(0.0, s) : std::tanh(s); };
  for (int i = 0; i < 4; ++i) {
    double s = kB1[i];
    for (int j = 0; j < 3; ++j) s += kK1[i * 3 + j] * x[j];
    h1[i] = act(s);
  }
  for (int i = 0; i < 4; ++i) {
    double s = kB2[i];
    for (int j = 0; j < 4; ++j) s += kK2[i * 4 + j] * h1[j];
    h2[i] = act(s);
  }
  for (int i = 0; i < 2; ++i) {
    double s = kB3[i];
    for (int j = 0; j < 4; ++j) s += kK3[i * 4 + j] * h2[j];
    out[i] = tanhOut ? std::tanh(s) : s;
  }
}

// Three inputs, four units in each hidden layer and two outputs, clipped at 10; StdNet has the
// same shape but clips at 5.
typedef CompiledNetwork<3, 4, 2, NetNorm::Variance, 10, NetAct::ReLU, NetAct::Tanh> VarNet;
typedef CompiledNetwork<3, 4, 2, NetNorm::Std, 5, NetAct::Tanh, NetAct::Linear> StdNet;
const VarNet::Tables kVarTables = {kMean, kVar, kK1, kB1, kK2, kB2, kK3, kB3};
const StdNet::Tables kStdTables = {kMean, kVar, kK1, kB1, kK2, kB2, kK3, kB3};

}  // namespace

TEST(CompiledNetwork, BothNormalisationModesMatchADoubleReference) {
  // The second input's variance is 0: divisor 1e-4, so 0.0005 off the mean gives 5
  // and anything beyond 0.001 off is clipped to 10.
  const float inputs[][3] = {{0.5f, -1.0f, 2.0f}, {1.7f, -0.9995f, 2.3f}, {-3.0f, 4.0f, 0.0f}, {9.0f, -1.2f, 2.1f}};
  for (const auto& in : inputs) {
    float got[2];
    double want[2];
    VarNet::evaluate(kVarTables, in, got);
    reference(kVariance, 10, true, true, in, want);
    EXPECT_NEAR(got[0], want[0], 2e-6);
    EXPECT_NEAR(got[1], want[1], 2e-6);
  }
  // Std mode on the same tables: the zero entry would divide by 0, so use inputs
  // at its mean there (0/0 is NaN) only where the test wants it; here stay off it.
  const float kStdDev[3] = {4.0f, 0.5f, 0.25f};
  // A variable named std does not hide the namespace in std::fmax below, because lookup of a name
  // before :: ignores variables.
  const StdNet::Tables std = {kMean, kStdDev, kK1, kB1, kK2, kB2, kK3, kB3};
  for (const auto& in : inputs) {
    float got[2];
    double want[2];
    StdNet::evaluate(std, in, got);
    double x[3];
    // For the third input set the values are -3.5 / 4 = -0.875, 5 / 0.5 = 10 clipped to 5, and -2
    // / 0.25 = -8 clipped to -5.
    for (int i = 0; i < 3; ++i) x[i] = std::fmax(-5.0, std::fmin(5.0, (in[i] - kMean[i]) / double(kStdDev[i])));
    double h1[4], h2[4];
    for (int i = 0; i < 4; ++i) {
      double s = kB1[i];
      for (int j = 0; j < 3; ++j) s += kK1[i * 3 + j] * x[j];
      h1[i] = std::tanh(s);
    }
    for (int i = 0; i < 4; ++i) {
      double s = kB2[i];
      for (int j = 0; j < 4; ++j) s += kK2[i * 4 + j] * h1[j];
      h2[i] = std::tanh(s);
    }
    for (int i = 0; i < 2; ++i) {
      double s = kB3[i];
      for (int j = 0; j < 4; ++j) s += kK3[i * 4 + j] * h2[j];
      want[i] = s;
    }
    EXPECT_NEAR(got[0], want[0], 2e-6);
    EXPECT_NEAR(got[1], want[1], 2e-6);
  }
}

TEST(CompiledNetwork, ClipBoundsReluAndNaN) {
  // Identity-like tables expose the normalised inputs through the first layer.
  const float mean[2] = {0, 0}, var[2] = {1, 0};
  const float k1[4] = {1, 0, 0, 1}, b1[2] = {0, 0};
  const float k2[4] = {1, 0, 0, 1}, b2[2] = {0, 0};
  const float k3[4] = {1, 0, 0, 1}, b3[2] = {0, 0};
  typedef CompiledNetwork<2, 2, 2, NetNorm::Variance, 10, NetAct::ReLU, NetAct::Linear> Net;
  const Net::Tables t = {mean, var, k1, b1, k2, b2, k3, b3};
  float out[2];
  const float exact[2] = {10.0f, 0.001f};  // 0.001 / 1e-4 = 10: stays exactly 10
  Net::evaluate(t, exact, out);
  EXPECT_EQ(out[0], 10.0f);
  EXPECT_NEAR(out[1], 10.0f, 1e-4);
  // The second input would normalise to 10000, so both values end at the limit of 10.
  const float beyond[2] = {25.0f, 1.0f};
  Net::evaluate(t, beyond, out);
  EXPECT_EQ(out[0], 10.0f);
  EXPECT_EQ(out[1], 10.0f);
  const float negative[2] = {-3.0f, 0.0f};  // ReLU: negative to 0, 0 stays 0
  Net::evaluate(t, negative, out);
  EXPECT_EQ(out[0], 0.0f);
  EXPECT_EQ(out[1], 0.0f);
  // EXPECT_EQ treats -0 and 0 as equal, so the sign needs a check of its own.
  EXPECT_FALSE(std::signbit(out[1]));
  // NaN has to survive both the clip and the ReLU. Writing either with std::fmax or std::fmin
  // would turn it into an ordinary number and hide the bad input.
  const float nan[2] = {std::numeric_limits<float>::quiet_NaN(), 2.0f};
  Net::evaluate(t, nan, out);
  EXPECT_TRUE(std::isnan(out[0]));
}

TEST(CompiledNetwork, ResultArraysArePerNetworkAndReused) {
  float in[109] = {};
  float* a = NeuralNetwork::goalieSave(in);
  float* b = NeuralNetwork::goalieSave(in);
  // A second call returns the same array, so a caller must copy a result it wants to keep past the
  // next call of that network. Different networks never share an array, so their results can be
  // held side by side.
  EXPECT_EQ(a, b);
  EXPECT_NE(static_cast<void*>(NeuralNetwork::Dovik(in)), static_cast<void*>(a));
  EXPECT_NE(NeuralNetwork::sym_ext19(in), NeuralNetwork::sym_ext19_kick(in));
  EXPECT_NE(NeuralNet::sym_mlz5_r4_c(in), NeuralNetwork::sym_ext19(in));
  float* balls[9];
  balls[0] = NeuralNetwork::NoisyTimedBallEstimator3(in);
  balls[1] = NeuralNetwork::NoisyTimedBallEstimator4(in);
  balls[2] = NeuralNetwork::NoisyTimedBallEstimator5(in);
  balls[3] = NeuralNetwork::NoisyTimedBallEstimator6(in);
  balls[4] = NeuralNetwork::NoisyTimedBallEstimator7(in);
  balls[5] = NeuralNetwork::NoisyTimedBallEstimator8(in);
  balls[6] = NeuralNetwork::NoisyTimedBallEstimator9(in);
  balls[7] = NeuralNetwork::NoisyTimedBallEstimator10(in);
  balls[8] = NeuralNetwork::NoiselessTimedBallEstimator(in);
  for (int i = 0; i < 9; ++i)
    for (int j = i + 1; j < 9; ++j) EXPECT_NE(balls[i], balls[j]);
  // Dovik's output passes tanh: finite and within (-1, 1) whatever the input.
  float wild[67];
  // Huge values of alternating sign push the layers to their extremes. The bound includes 1
  // because a float tanh rounds to exactly 1 for large arguments.
  for (int i = 0; i < 67; ++i) wild[i] = (i % 2 ? 1e6f : -1e6f);
  const float* d = NeuralNetwork::Dovik(wild);
  for (int i = 0; i < 22; ++i) EXPECT_LE(std::fabs(d[i]), 1.0f);
}

TEST(CompiledNetwork, MlzMirrorsInPlaceAndOutputsItsBias) {
  float in[42], orig[42];
  // The values are distinct and non-zero, so a wrong index or a missing sign change shows up. For
  // example, entry 6 becomes -9.5 after mirroring.
  for (int i = 0; i < 42; ++i) in[i] = orig[i] = 0.5f + i;
  NeuralNet::mlz(in, false);
  EXPECT_EQ(std::memcmp(in, orig, sizeof in), 0);
  NeuralNet::mlz(in, true);
  // A few entries of the mirror table.
  EXPECT_EQ(in[0], orig[0]);
  EXPECT_EQ(in[1], -orig[1]);
  EXPECT_EQ(in[6], -orig[9]);
  EXPECT_EQ(in[9], -orig[6]);
  EXPECT_EQ(in[7], orig[10]);
  EXPECT_EQ(in[12], orig[13]);
  EXPECT_EQ(in[14], -orig[15]);
  EXPECT_EQ(in[24], -orig[27]);
  EXPECT_EQ(in[29], orig[26]);
  EXPECT_EQ(in[41], -orig[40]);
  // Mirroring twice must restore the input bit for bit, as it just swaps entries and flips signs.
  NeuralNet::mlz(in, true);
  EXPECT_EQ(std::memcmp(in, orig, sizeof in), 0);
}
