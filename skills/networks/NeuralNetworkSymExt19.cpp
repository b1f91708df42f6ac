/*
 * Evaluates a compiled-in network with 80 inputs, 64 units per hidden layer and 22 outputs through
 * the shared CompiledNetwork code, with its own mean and stdev tables.
 */
#include "skills/networks/NeuralNetwork.h"

#include "skills/networks/CompiledNetwork.h"

namespace {
#include "skills/networks/weights/sym_ext19.inc"

typedef CompiledNetwork<80, 64, 22, NetNorm::Std, 5, NetAct::Tanh, NetAct::Linear> Net;
static_assert(sizeof(mean) / sizeof(float) == 80, "mean");
static_assert(sizeof(stdev) / sizeof(float) == 80, "stdev");
static_assert(sizeof(kern1) / sizeof(float) == 64 * 80, "kern1");
static_assert(sizeof(bias1) / sizeof(float) == 64, "bias1");
static_assert(sizeof(kern2) / sizeof(float) == 64 * 64, "kern2");
static_assert(sizeof(bias2) / sizeof(float) == 64, "bias2");
static_assert(sizeof(kern3) / sizeof(float) == 22 * 64, "kern3");
static_assert(sizeof(bias3) / sizeof(float) == 22, "bias3");

float result[22];
}  // namespace

float* NeuralNetwork::sym_ext19(const float* input) {
  // Built once, on the first call, and holds just pointers to the included tables; the order must
  // follow the fields of Net::Tables.
  static const Net::Tables tables = {mean, stdev, kern1, bias1, kern2, bias2, kern3, bias3};
  Net::evaluate(tables, input, result);
  return result;
}
