// Costs the agent thread pays for the debugging surface every cycle: a value
// shown in the status window, calls on the disabled text log, sample logging.
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include <benchmark/benchmark.h>

#include "debug/Logger.h"
#include "debug/LoggerMatlab.h"
#include "debug/StatusWindow.h"
#include "geometry/Singleton.h"

// The running window, started on first use; null (benchmark skipped) without a display.
static StatusWindow* runningWindow(benchmark::State& state) {
  StatusWindow& sw = Singleton<StatusWindow>::getInstance();
  if (!sw.started) {
    if (!std::getenv("DISPLAY")) {
      state.SkipWithError("no display for the status window");
      return nullptr;
    }
    sw.start(true);
    for (int i = 0; i < 500 && !sw.started; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!sw.started) {
      state.SkipWithError("status window did not start");
      return nullptr;
    }
  }
  return &sw;
}

// A known name: one copy, one append under the mutex, one idle scheduling.
// Back to back, so the GUI thread is busy draining the queue meanwhile.
static void BM_ShowVariableKnownName(benchmark::State& state) {
  StatusWindow* window = runningWindow(state);
  if (!window) return;
  StatusWindow& sw = *window;
  sw.showVariable("vertInclinFront", 0.0f);
  float v = 0;
  for (auto _ : state) {
    sw.showVariable("vertInclinFront", v);
    v += 0.25f;
  }
}
BENCHMARK(BM_ShowVariableKnownName);

// As in play: eight values per 20 ms cycle, so the GUI thread has drained the
// queue before the next burst. Reports the time of one call.
static void BM_ShowVariablePerCycle(benchmark::State& state) {
  StatusWindow* window = runningWindow(state);
  if (!window) return;
  StatusWindow& sw = *window;
  const char* names[8] = {"agentState", "cGroundDown", "vertInclinFront", "vertInclinSide",
                          "syncCycleTime", "currCycleDurMs", "diffMs", "value8"};
  for (const char* name : names) sw.showVariable(name, 0.0f);
  float v = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    for (const char* name : names) sw.showVariable(name, v);
    const auto end = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(end - start).count() / 8);
    v += 0.25f;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}
BENCHMARK(BM_ShowVariablePerCycle)->UseManualTime()->Iterations(500);

static void BM_ShowVariableWindowNotStarted(benchmark::State& state) {
  static StatusWindow sw;
  for (auto _ : state) sw.showVariable("agentState", 3.0f);
}
BENCHMARK(BM_ShowVariableWindowNotStarted);

static void BM_DisabledLogDraw(benchmark::State& state) {
  Logger& log = Singleton<Logger>::getInstance();
  float x = 0;
  for (auto _ : state) {
    log.LogDrawCircle(40, x, -2.0f, 0.3f, "Red");
    benchmark::ClobberMemory();
    x += 0.5f;
  }
}
BENCHMARK(BM_DisabledLogDraw);

static void BM_DisabledLogActionN(benchmark::State& state) {
  Logger& log = Singleton<Logger>::getInstance();
  int i = 0;
  for (auto _ : state) {
    log.LogActionN(20, "ball distance %f, target %d, decision taken", 1.5, i++);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_DisabledLogActionN);

static void BM_LoggerMatlabLog(benchmark::State& state) {
  LoggerMatlab* logger = LoggerMatlab::getInstance();
  float v = 0;
  for (auto _ : state) {
    logger->log("zmpX", v);
    v += 0.01f;
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_LoggerMatlabLog);

BENCHMARK_MAIN();
