/*
 * Evaluates the compiled-in ball predictor for 7 sightings, which takes 3 * 7 + 1 = 22 inputs and
 * uses hidden layers of 104 units, through the shared CompiledNetwork code.
 */
#include "skills/networks/NeuralNetwork.h"

#include "skills/networks/CompiledNetwork.h"

namespace {
#include "skills/networks/weights/NoisyTimedBallEstimator7.inc"

typedef CompiledNetwork<22, 104, 3, NetNorm::None, 0, NetAct::ReLU, NetAct::Linear> Net;

static_assert(sizeof(kern1) / sizeof(float) == 104 * 22, "kern1");
static_assert(sizeof(bias1) / sizeof(float) == 104, "bias1");
static_assert(sizeof(kern2) / sizeof(float) == 104 * 104, "kern2");
static_assert(sizeof(bias2) / sizeof(float) == 104, "bias2");
static_assert(sizeof(kern3) / sizeof(float) == 3 * 104, "kern3");
static_assert(sizeof(bias3) / sizeof(float) == 3, "bias3");

// Internal linkage gives this predictor its own array, so calls to the other predictors leave its
// last result intact.
float result[3];
}  // namespace

float* NeuralNetwork::NoisyTimedBallEstimator7(const float* input) {
  static const Net::Tables tables = {nullptr, nullptr, kern1, bias1, kern2, bias2, kern3, bias3};
  Net::evaluate(tables, input, result);
  return result;
}
