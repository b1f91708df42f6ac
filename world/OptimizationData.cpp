/*
 * Starts a parameter record with zeroed numbers and makes each value slot point at its own
 * storage, so writes through value land in parameterStorage.
 */
#include "world/OptimizationData.h"

OptimizationData::OptimizationData()
    : numParameters(0),
      evaluationsPerSet(0),
      optimize(),
      parameterTag(),
      value(),
      parameterStorage(),
      bestValue(),
      range(),
      step(),
      maxValue(),
      minValue(),
      probability(),
      evaluation(0),
      bestEvaluation(0),
      bestEvaluationSoFar(0),
      walkParameters() {
  for (int i = 0; i < MAX_PARAMETERS; ++i) value[i] = &parameterStorage[i];
}
