/*
 * Evaluates a compiled-in network with 80 inputs, 64 units per hidden layer and 22 outputs by
 * passing its weight tables to the shared CompiledNetwork code. The returned pointer refers to one
 * static array, which the next call overwrites.
 */
#include "skills/networks/CompiledNetwork.h"
#include "skills/networks/NeuralNet.h"

namespace {
#include "skills/networks/weights/sym_mlz5_r4_c.inc"

typedef CompiledNetwork<80, 64, 22, NetNorm::Std, 5, NetAct::Tanh, NetAct::Linear> Net;
// These checks tie the included tables to the sizes in Net; a kernel needs outputs times inputs
// entries, so new weights of another shape stop the build.
static_assert(sizeof(mean) / sizeof(float) == 80, "mean");
static_assert(sizeof(stdev) / sizeof(float) == 80, "stdev");
static_assert(sizeof(kernel1) / sizeof(float) == 64 * 80, "kernel1");
static_assert(sizeof(bias1) / sizeof(float) == 64, "bias1");
static_assert(sizeof(kernel2) / sizeof(float) == 64 * 64, "kernel2");
static_assert(sizeof(bias2) / sizeof(float) == 64, "bias2");
static_assert(sizeof(kernel3) / sizeof(float) == 22 * 64, "kernel3");
static_assert(sizeof(bias3) / sizeof(float) == 22, "bias3");

float result[22];
}  // namespace

float* NeuralNet::sym_mlz5_r4_c(const float* input) {
  static const Net::Tables tables = {mean, stdev, kernel1, bias1, kernel2, bias2, kernel3, bias3};
  Net::evaluate(tables, input, result);
  return result;
}
