// Per-cycle inertial filter and fall check of the decision step, and the say-slot test.
#include <benchmark/benchmark.h>

#include "world/IMU.h"
#include "world/WorldState.h"

static void BM_ImuCycle(benchmark::State& state) {
  IMU imu;
  imu.init(0);
  float roll = 0, pitch = 0, yaw = 0;
  int i = 0;
  for (auto _ : state) {
    // Steps from 0 to 0.49 and starts over every 50 iterations, so the filter input keeps
    // changing.
    const float s = (i++ % 50) * 0.01f;
    // Runs before the update, so it judges the state left by the previous iteration, or by init in
    // the first.
    benchmark::DoNotOptimize(imu.CheckFalling());
    imu.UpdateSensorsData(3.0f + s, -1.5f, 0.7f, 0.2f, -0.1f + s, 9.7f, 0.02f);
    imu.GetRollPitchYaw(&roll, &pitch, &yaw);
    benchmark::DoNotOptimize(roll);
    benchmark::DoNotOptimize(pitch);
    benchmark::DoNotOptimize(yaw);
  }
}
BENCHMARK(BM_ImuCycle);

static void BM_CanCommunicate(benchmark::State& state) {
  static WorldState ws;
  ws.gameState->playMode = 13;
  ws.unum = 4;
  int i = 0;
  for (auto _ : state) {
    // Sweeps the time from 0 to 59.98 in steps of 0.02, then wraps.
    ws.gameTime = 0.02f * (i++ % 3000);
    benchmark::DoNotOptimize(ws.canCommunicate());
  }
}
BENCHMARK(BM_CanCommunicate);

BENCHMARK_MAIN();
