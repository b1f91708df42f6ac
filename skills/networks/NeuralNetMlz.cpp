/*
 * Evaluates a network of 42 inputs, three ReLU layers of 64 units and one linear output,
 * optionally on the left-right mirror image of the input. The layers are chained by hand through
 * local buffers, with Net supplying just the layer routine, and the single output unit is summed
 * directly.
 */
#include "skills/networks/CompiledNetwork.h"
#include "skills/networks/NeuralNet.h"

namespace {
#include "skills/networks/weights/mlz.inc"

static_assert(sizeof(kernel0) / sizeof(float) == 64 * 42, "kernel0");
static_assert(sizeof(bias0) / sizeof(float) == 64, "bias0");
static_assert(sizeof(kernel1) / sizeof(float) == 64 * 64, "kernel1");
static_assert(sizeof(bias1) / sizeof(float) == 64, "bias1");
static_assert(sizeof(kernel2) / sizeof(float) == 64 * 64, "kernel2");
static_assert(sizeof(bias2) / sizeof(float) == 64, "bias2");
static_assert(sizeof(kernel3) / sizeof(float) == 64, "kernel3");

typedef CompiledNetwork<42, 64, 1, NetNorm::None, 0, NetAct::ReLU, NetAct::Linear> Net;

const float kOutputBias = 0.5024222731590271f;

// Left-right mirror image of the input: new value i is the old value at source[i],
// negated where the sign is -1.
const int kSource[42] = {0,  1,  2,  3,  4,  5,  9,  10, 11, 6,  7,  8,  13, 12,
                         15, 14, 17, 16, 19, 18, 21, 20, 23, 22, 27, 28, 29, 24,
                         25, 26, 31, 30, 33, 32, 35, 34, 37, 36, 39, 38, 41, 40};
// Paired entries carry equal signs, so mirroring twice restores the input. For example, new value
// 6 is minus old value 9, and new value 9 is minus old value 6.
const float kSign[42] = {1, -1, -1, -1, 1, 1, -1, 1, 1, -1, 1, 1, 1, 1, -1, -1, 1, 1, 1, 1, 1,
                         1, -1, -1, -1, 1, 1, -1, 1, 1, 1, 1, -1, -1, 1, 1, 1, 1, 1, 1, -1, -1};

float result;
}  // namespace

// With mirror set, the caller's own array is overwritten by its mirror image and stays so after
// the return.
float NeuralNet::mlz(float* input, bool mirror) {
  if (mirror) {
    // The copy is needed because entries swap places: writing input[6] first would destroy the
    // value input[9] needs.
    float old[42];
    for (int i = 0; i < 42; ++i) old[i] = input[i];
    for (int i = 0; i < 42; ++i) input[i] = kSign[i] < 0 ? -old[kSource[i]] : old[kSource[i]];
  }
  float h0[64], h1[64], h2[64];
  Net::layer<42, 64, NetAct::ReLU>(kernel0, bias0, input, h0);
  Net::layer<64, 64, NetAct::ReLU>(kernel1, bias1, h0, h1);
  Net::layer<64, 64, NetAct::ReLU>(kernel2, bias2, h1, h2);
  float s = kOutputBias;
  for (int i = 0; i < 64; ++i) s += kernel3[i] * h2[i];
  result = s;
  return result;
}
