// Cost of the per-cycle strategy step (tactic, eleven strategic positions,
// role exchange) and of the field player's kick-target rule, with a count of
// heap allocations per call.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <random>
#include <vector>

#include "geometry/Singleton.h"
#include "strategy/Strategy.h"
#include "world/GameState.h"
#include "world/WorldState.h"
#include "bench/support/AllocationCounter.h"

namespace {

// One input of the strategy step. The situation and play mode come from the same table row, so
// they always match.
struct Cycle {
  Vector ball;
  int situation;
  int playMode;
};

// Ball positions over the whole pitch, with the situations the agent produces
// and a play mode to match.
std::vector<Cycle> cycles() {
  // The fixed seed gives both benchmarks the same list of balls.
  std::mt19937 rng(23);
  std::uniform_real_distribution<float> x(-15.0f, 15.0f), y(-10.0f, 10.0f);
  // Three of the eleven rows are open play, so 280 of the 1024 cycles are play-on and the rest are
  // spread over the other eight rows.
  const int situations[][2] = {{1, GameState::PLAY_ON}, {1, GameState::PLAY_ON}, {1, GameState::PLAY_ON},
                               {3, GameState::BEFORE_KICKOFF}, {4, GameState::THEIR_KICKOFF},
                               {5, GameState::OUR_KICKIN},     {6, GameState::THEIR_KICKIN},
                               {7, GameState::OUR_GOAL_KICK},  {8, GameState::THEIR_GOAL_KICK},
                               {15, GameState::OUR_CORNER_KICK}, {16, GameState::THEIR_CORNER_KICK}};
  // The size must stay a power of two, because the benchmarks wrap their index with & 1023;
  // another size needs another mask.
  std::vector<Cycle> out(1024);
  std::size_t k = 0;
  for (Cycle& c : out) {
    c.ball = Vector(x(rng), y(rng));
    c.situation = situations[k % 11][0];
    c.playMode = situations[k % 11][1];
    ++k;
  }
  return out;
}

void BM_CallStrategy(benchmark::State& state) {
  auto s = std::make_unique<Strategy>();
  WorldState& ws = Singleton<WorldState>::getInstance();
  const std::vector<Cycle> inputs = cycles();
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> x(-15.0f, 15.0f), y(-10.0f, 10.0f);
  for (int n = 1; n <= 11; ++n) s->teammatePos[n] = Vector(x(rng), y(rng));
  std::size_t i = 0;
  // Read after the setup, so that the strategy object and the input list are not counted.
  const long before = allocations.load();
  for (auto _ : state) {
    const Cycle& c = inputs[i++ & 1023];
    // The play mode goes into the shared world state but the situation into the strategy object,
    // so both must be set for each call.
    ws.gameState->playMode = c.playMode;
    s->situation = c.situation;
    s->ballPos = s->ballSmoothed = s->ballSmoothedAlt = c.ball;
    // The index has already been incremented here, so the time runs 1, 2, up to 599, then 0, and
    // repeats.
    s->gameTime = static_cast<float>(i % 600);
    s->CallStrategy();
    benchmark::DoNotOptimize(s->strategicPos.data());
  }
  state.counters["allocs/call"] =
      benchmark::Counter(static_cast<double>(allocations.load() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_CallStrategy);

void BM_SimpleCalculateTarget(benchmark::State& state) {
  auto s = std::make_unique<Strategy>();
  WorldState& ws = Singleton<WorldState>::getInstance();
  ws.gameState->playMode = GameState::PLAY_ON;
  ws.opponentGoalCenter = Vector(15, 0);
  const std::vector<Cycle> inputs = cycles();
  std::size_t i = 0;
  const long before = allocations.load();
  for (auto _ : state) {
    // The first argument below lies 0.3 behind the ball in x and 0.1 lower in y: a ball at (2, 1)
    // gives (1.7, 0.9).
    const Vector ball = inputs[i++ & 1023].ball;
    ws.ballPosition = ball;
    benchmark::DoNotOptimize(s->simpleCalculateTarget(ball - Vector(0.3f, 0.1f), ball, true, true));
  }
  state.counters["allocs/call"] =
      benchmark::Counter(static_cast<double>(allocations.load() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_SimpleCalculateTarget);

}  // namespace

BENCHMARK_MAIN();
