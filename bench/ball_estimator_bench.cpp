// One ball estimator update plus the world state's per-cycle queries of it.
#include <benchmark/benchmark.h>

#include "world/BallEstimator.h"

// Feeds one estimator a ball rolling at constant speed and runs five of its queries after each
// sample. The estimator lives through the whole loop, so its history builds up across iterations.
static void BM_BallEstimatorCycle(benchmark::State& state) {
  BallEstimator e;
  int i = 0;
  for (auto _ : state) {
    // Samples are 0.06 s apart; after 1000 of them the time falls back from 159.94 to 100 and the
    // ball returns to its start.
    const float t = 0.06f * static_cast<float>(i % 1000);
    e.addSample(Vector3f(0.5f * t, 0.1f * t, 0.042f), 100 + t, 20, 20);
    ++i;
    benchmark::DoNotOptimize(e.estimatedVel(0));
    benchmark::DoNotOptimize(e.estimatedFinalPos());
    benchmark::DoNotOptimize(e.estimatedFinalPos4());
    benchmark::DoNotOptimize(e.estimatedFinalPos5());
    benchmark::DoNotOptimize(e.estimatedTime(3));
  }
}
BENCHMARK(BM_BallEstimatorCycle);

BENCHMARK_MAIN();
