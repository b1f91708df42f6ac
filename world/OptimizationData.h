#ifndef WORLD_OPTIMIZATIONDATA_H
#define WORLD_OPTIMIZATIONDATA_H

// Record of the parameter optimisation run by the decision layer; the oscillator walk reads
// walkParameters. value[i] points into parameterStorage of the same record until a caller
// links it elsewhere, so the record must not be copied.
struct OptimizationData {
  static const int MAX_PARAMETERS = 50;
  static const int WALK_PARAMETERS = 12;

  OptimizationData();
  OptimizationData(const OptimizationData&) = delete;
  OptimizationData& operator=(const OptimizationData&) = delete;

  int numParameters;
  int evaluationsPerSet;
  bool optimize[MAX_PARAMETERS];
  int parameterTag[MAX_PARAMETERS];
  double* value[MAX_PARAMETERS];
  double parameterStorage[MAX_PARAMETERS];
  double bestValue[MAX_PARAMETERS];
  double range[MAX_PARAMETERS];
  double step[MAX_PARAMETERS];
  double maxValue[MAX_PARAMETERS];
  double minValue[MAX_PARAMETERS];
  double probability[MAX_PARAMETERS];
  double evaluation;
  double bestEvaluation;
  double bestEvaluationSoFar;
  double walkParameters[WALK_PARAMETERS];
};

#endif
