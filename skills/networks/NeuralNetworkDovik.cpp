/*
 * Evaluates a compiled-in network with 67 inputs, 256 units per hidden layer and 22 outputs
 * through the shared CompiledNetwork code, using its own mean and stdev tables.
 */
#include "skills/networks/NeuralNetwork.h"

#include "skills/networks/CompiledNetwork.h"

namespace {
#include "skills/networks/weights/Dovik.inc"

// The normalisation mode must fit the included stdev table: this network uses NetNorm::Variance,
// while sym_ext19 uses NetNorm::Std for a table of the same name.
typedef CompiledNetwork<67, 256, 22, NetNorm::Variance, 10, NetAct::ReLU, NetAct::Tanh> Net;
static_assert(sizeof(mean) / sizeof(float) == 67, "mean");
static_assert(sizeof(stdev) / sizeof(float) == 67, "stdev");
static_assert(sizeof(kern1) / sizeof(float) == 256 * 67, "kern1");
static_assert(sizeof(bias1) / sizeof(float) == 256, "bias1");
static_assert(sizeof(kern2) / sizeof(float) == 256 * 256, "kern2");
static_assert(sizeof(bias2) / sizeof(float) == 256, "bias2");
static_assert(sizeof(kern3) / sizeof(float) == 22 * 256, "kern3");
static_assert(sizeof(bias3) / sizeof(float) == 22, "bias3");

float result[22];
}  // namespace

float* NeuralNetwork::Dovik(const float* input) {
  static const Net::Tables tables = {mean, stdev, kern1, bias1, kern2, bias2, kern3, bias3};
  Net::evaluate(tables, input, result);
  return result;
}
