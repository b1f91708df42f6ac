/*
 * Evaluates the compiled-in ball predictor for 3 sightings, which takes 3 * 3 + 1 = 10 inputs and
 * uses hidden layers of 100 units, through the shared CompiledNetwork code.
 */
#include "skills/networks/NeuralNetwork.h"

#include "skills/networks/CompiledNetwork.h"

namespace {
#include "skills/networks/weights/NoisyTimedBallEstimator3.inc"

typedef CompiledNetwork<10, 100, 3, NetNorm::None, 0, NetAct::ReLU, NetAct::Linear> Net;

static_assert(sizeof(kern1) / sizeof(float) == 100 * 10, "kern1");
static_assert(sizeof(bias1) / sizeof(float) == 100, "bias1");
static_assert(sizeof(kern2) / sizeof(float) == 100 * 100, "kern2");
static_assert(sizeof(bias2) / sizeof(float) == 100, "bias2");
static_assert(sizeof(kern3) / sizeof(float) == 3 * 100, "kern3");
static_assert(sizeof(bias3) / sizeof(float) == 3, "bias3");

float result[3];
}  // namespace

float* NeuralNetwork::NoisyTimedBallEstimator3(const float* input) {
  // The two null entries are the mean and deviation tables, which this network lacks; they go
  // together with NetNorm::None in Net.
  static const Net::Tables tables = {nullptr, nullptr, kern1, bias1, kern2, bias2, kern3, bias3};
  Net::evaluate(tables, input, result);
  return result;
}
