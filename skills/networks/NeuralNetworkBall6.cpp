/*
 * Evaluates the compiled-in ball predictor for 6 sightings, which takes 3 * 6 + 1 = 19 inputs and
 * uses hidden layers of 103 units, through the shared CompiledNetwork code.
 */
#include "skills/networks/NeuralNetwork.h"

#include "skills/networks/CompiledNetwork.h"

namespace {
#include "skills/networks/weights/NoisyTimedBallEstimator6.inc"

typedef CompiledNetwork<19, 103, 3, NetNorm::None, 0, NetAct::ReLU, NetAct::Linear> Net;

// The hidden width differs between the predictors, so these checks catch an included table that
// belongs to another one.
static_assert(sizeof(kern1) / sizeof(float) == 103 * 19, "kern1");
static_assert(sizeof(bias1) / sizeof(float) == 103, "bias1");
static_assert(sizeof(kern2) / sizeof(float) == 103 * 103, "kern2");
static_assert(sizeof(bias2) / sizeof(float) == 103, "bias2");
static_assert(sizeof(kern3) / sizeof(float) == 3 * 103, "kern3");
static_assert(sizeof(bias3) / sizeof(float) == 3, "bias3");

float result[3];
}  // namespace

float* NeuralNetwork::NoisyTimedBallEstimator6(const float* input) {
  static const Net::Tables tables = {nullptr, nullptr, kern1, bias1, kern2, bias2, kern3, bias3};
  Net::evaluate(tables, input, result);
  return result;
}
