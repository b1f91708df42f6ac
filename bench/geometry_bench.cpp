// Per-cycle numeric tools of the walks and the world update, with the heap
// allocations each iteration makes.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "geometry/KalmanFilterPV.h"
#include "geometry/LinearFunctionApproximator.h"
#include "geometry/MatrixMxN.h"
#include "geometry/Sine.h"
#include "geometry/TFSOscillator.h"
#include "bench/support/AllocationCounter.h"

namespace {
// Times numeric tools one at a time: a filter step, a sine, an oscillator, matrix products and
// sums, and an approximator lookup. Each benchmark prepares its inputs and passes Measure a lambda
// holding one iteration's work. The lambdas capture by reference, so inputs such as x and t move
// on from one iteration to the next.
std::atomic<long> gAllocations{0};
}

namespace {

// Runs the loop body and reports allocations per iteration.
template <class F>
void Measure(benchmark::State& state, F&& body) {
  long before = gAllocations.load();
  for (auto _ : state) body();
  state.counters["allocs_per_iter"] =
      benchmark::Counter(static_cast<double>(gAllocations.load() - before) / state.iterations());
}

// Fills by a fixed formula, so every run multiplies the same mixed-sign data: element (0, 0) is
// 0.01 and (0, 2) is 0.01 - 0.04 = -0.03.
MatrixMxN Filled(int r, int c) {
  MatrixMxN m(r, c);
  for (int i = 0; i < r; ++i)
    for (int j = 0; j < c; ++j) m.Set(i, j, 0.01f * (i + 1) - 0.02f * j);
  return m;
}

void BM_KalmanNewMeasure(benchmark::State& state) {
  KalmanFilterPV f;
  float x = 0;
  Measure(state, [&] {
    f.NewMeasure(x, 0.5f * x);
    x += 0.001f;
    benchmark::DoNotOptimize(f.X);
  });
}
BENCHMARK(BM_KalmanNewMeasure);

void BM_SineEvaluate(benchmark::State& state) {
  Sine s(12.5f, 0.8f, 0.3f, -4);
  float t = 0;
  Measure(state, [&] {
    benchmark::DoNotOptimize(s(t, 0.9f));
    t += 0.02f;
  });
}
BENCHMARK(BM_SineEvaluate);

void BM_TFSOscillatorCalc(benchmark::State& state) {
  double t = 0;
  double p[10] = {30, 0.1, 0.3, -5, 10, 1.2, 15, 8, 0, 0.25};
  Measure(state, [&] {
    // Time enters through the constructor, so each iteration builds a new oscillator; parameters
    // and amplitudes must be in place before calcOSC.
    TFSOscillator o(t);
    o.setOscParameters(p);
    o.setR(1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1);
    o.setRotAmp(2);
    o.calcOSC();
    benchmark::DoNotOptimize(o.masterKneeGEN());
    t += 0.02;
  });
}
BENCHMARK(BM_TFSOscillatorCalc);

// state.range(0): 0 = returning product assigned into a member, 1 = in place.
void BM_MatrixProduct3x3(benchmark::State& state) {
  // b is a single column, so one product takes nine multiplications and gives a 3x1 result.
  MatrixMxN a = Filled(3, 3), b = Filled(3, 1), out(3, 1);
  bool inPlace = state.range(0) != 0;
  Measure(state, [&] {
    if (inPlace)
      MatrixMxN::multiplyInto(out, a, b);
    else
      out = a * b;
    benchmark::DoNotOptimize(out.Get(0, 0));
  });
}
BENCHMARK(BM_MatrixProduct3x3)->Arg(0)->Arg(1);

void BM_MatrixProduct1x51(benchmark::State& state) {
  MatrixMxN a = Filled(1, 51), b = Filled(51, 1), out(1, 1);
  bool inPlace = state.range(0) != 0;
  Measure(state, [&] {
    if (inPlace)
      MatrixMxN::multiplyInto(out, a, b);
    else
      out = a * b;
    benchmark::DoNotOptimize(out.Get(0, 0));
  });
}
BENCHMARK(BM_MatrixProduct1x51)->Arg(0)->Arg(1);

void BM_MatrixAddAssign(benchmark::State& state) {
  MatrixMxN a = Filled(3, 3), b = Filled(3, 3);
  Measure(state, [&] {
    // Subtracting b again returns a to about its start (element (0, 0) goes 0.01, 0.02, 0.01), so
    // the values stay bounded however long the loop runs.
    a += b;
    a -= b;
    benchmark::DoNotOptimize(a.Get(0, 0));
  });
}
BENCHMARK(BM_MatrixAddAssign);

void BM_ApproximatorExpectation(benchmark::State& state) {
  LinearFunctionApproximator a;
  double x = 2;
  Measure(state, [&] {
    a.getExpectation(x);
    benchmark::DoNotOptimize(a.output.Get(0, 0));
    // x climbs from 2 in steps of 0.1 and goes back to 2 after the first value above 14, which
    // gives roughly 120 different inputs.
    x = x > 14 ? 2 : x + 0.1;
  });
}
BENCHMARK(BM_ApproximatorExpectation);

}  // namespace

BENCHMARK_MAIN();
