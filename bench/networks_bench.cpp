// Network evaluations of the learned skills and the ball predictor, with the heap
// allocations each iteration makes (expected: none).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "geometry/Singleton.h"
#include "skills/networks/NeuralNet.h"
#include "skills/networks/NeuralNetwork.h"
#include "world/NewBallEstimator.h"
#include "world/WorldState.h"
#include "bench/support/AllocationCounter.h"

namespace {
std::atomic<long> gAllocations{0};
}

namespace {

// Calls body once per timed iteration, so whatever the caller prepares beforehand stays out of the
// timing. The division waits until after the loop, when state.iterations() holds the full count.
template <class F>
void Measure(benchmark::State& state, F&& body) {
  long before = gAllocations.load();
  for (auto _ : state) body();
  state.counters["allocs_per_iter"] =
      benchmark::Counter(static_cast<double>(gAllocations.load() - before) / state.iterations());
}

// An 80-20-64 network file with small pseudo-random weights.
std::string NetworkFile(int nIn, int nOut, int nH) {
  std::string s;
  // Appends a word low byte first, whatever the byte order of the host: 80 becomes the bytes 50 00
  // 00 00 in hex.
  auto put = [&s](uint32_t u) {
    for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((u >> (8 * i)) & 0xff));
  };
  put(nIn);
  put(nOut);
  put(nH);
  // For 80, 20 and 64 this is 160 + 128 + 5120 + 4096 + 20 + 1280 = 10804 floats, so the text is
  // 12 + 4 * 10804 = 43228 bytes long.
  const long floats = 2L * nIn + 2L * nH + nH * nIn + nH * nH + nOut + nOut * nH;
  // The fixed seed gives the same bytes on every run, which keeps timings comparable.
  uint32_t r = 12345;
  for (long i = 0; i < floats; ++i) {
    r = r * 1103515245u + 12345u;
    float f = (i >= nIn && i < 2 * nIn) ? 1.0f : ((r >> 8) % 2001 - 1000) * 1e-4f;
    uint32_t u;
    // Copying the bits avoids an aliasing violation; 1.0f arrives in put as 0x3f800000.
    std::memcpy(&u, &f, 4);
    put(u);
  }
  return s;
}

void BM_FileNetwork80x20x64(benchmark::State& state) {
  const std::string bytes = NetworkFile(80, 20, 64);
  // The net gets a begin and end pointer into bytes, which is declared first and therefore
  // outlives it.
  NeuralNet net("bench", bytes.data(), bytes.data() + bytes.size());
  float in[80];
  for (int i = 0; i < 80; ++i) in[i] = 0.1f * i - 3;
  Measure(state, [&] {
    net.compute_NN(in);
    benchmark::DoNotOptimize(net.out[0]);
  });
}
BENCHMARK(BM_FileNetwork80x20x64);

void BM_Dovik(benchmark::State& state) {
  float in[67];
  for (int i = 0; i < 67; ++i) in[i] = 0.05f * i;
  Measure(state, [&] { benchmark::DoNotOptimize(NeuralNetwork::Dovik(in)[0]); });
}
BENCHMARK(BM_Dovik);

void BM_BallPredictor10(benchmark::State& state) {
  float in[31];
  for (int i = 0; i < 31; ++i) in[i] = 0.1f * i;
  Measure(state, [&] { benchmark::DoNotOptimize(NeuralNetwork::NoisyTimedBallEstimator10(in)[0]); });
}
BENCHMARK(BM_BallPredictor10);

void BM_EstimatedPos(benchmark::State& state) {
  WorldState& ws = Singleton<WorldState>::getInstance();
  NewBallEstimator est;
  ws.ball->seen = true;
  ws.me->lastUpdateCycle = ws.cycle;
  for (int i = 0; i < 10; ++i) {
    // Each update sees the ball 0.2 further in x and 0.05 in y, ending at (1.8, 0.45). This
    // history is built before the timing, which covers the prediction alone.
    ws.ball->position = Vector3f(0.2f * i, 0.05f * i, 0.04f);
    est.update();
  }
  Measure(state, [&] { benchmark::DoNotOptimize(est.estimatedPos(0.5f).x); });
}
BENCHMARK(BM_EstimatedPos);

}  // namespace

BENCHMARK_MAIN();
