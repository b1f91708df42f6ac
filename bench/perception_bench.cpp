// Parsing one perception message, including the world update it triggers, over the recorded
// messages; vision and non-vision messages apart, with heap allocations per message.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include "agent/MessageParser.h"
#include "geometry/Singleton.h"
#include "physics/AgentModel.h"
#include "world/WorldState.h"
#include "bench/support/AllocationCounter.h"

namespace {

std::vector<std::string> readLines(const std::string& name, bool vision) {
  std::vector<std::string> lines;
  std::ifstream in(std::string(SAMPLES_DIR) + "/" + name);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    if ((line.find("(See") != std::string::npos) == vision) lines.push_back(line);
  }
  return lines;
}

void BM_ParseMessage(benchmark::State& state, const char* file, unsigned robotType, bool vision,
                     bool outsideHear = false) {
  Singleton<AgentModel>::getInstance().initialize("nao" + std::to_string(robotType) + ".xml", robotType);
  WorldState& ws = Singleton<WorldState>::getInstance();
  ws.setTeam("Test");
  std::vector<std::string> lines = readLines(file, vision);
  // The outside team whose say texts are scrubbed before parsing.
  if (outsideHear)
    for (std::string& m : lines) m += "(hear magma 12.34 -37.50 x(y)";
  if (lines.empty()) {
    state.SkipWithError("no recorded messages");
    return;
  }
  MessageParser parser;
  // Warm the node pool and every buffer on the largest messages once.
  for (const std::string& m : lines) parser.parseMessage(m);

  size_t i = 0;
  const long before = allocations.load();
  for (auto _ : state) {
    benchmark::DoNotOptimize(parser.parseMessage(lines[i]));
    if (++i == lines.size()) i = 0;
  }
  state.counters["allocs/msg"] =
      benchmark::Counter(static_cast<double>(allocations.load() - before), benchmark::Counter::kAvgIterations);
}

BENCHMARK_CAPTURE(BM_ParseMessage, type0_vision, "perceptions-type0.txt", 0, true);
BENCHMARK_CAPTURE(BM_ParseMessage, type0_plain, "perceptions-type0.txt", 0, false);
BENCHMARK_CAPTURE(BM_ParseMessage, type4_vision, "perceptions-type4.txt", 4, true);
BENCHMARK_CAPTURE(BM_ParseMessage, type4_plain, "perceptions-type4.txt", 4, false);
BENCHMARK_CAPTURE(BM_ParseMessage, type0_outside_hear, "perceptions-type0.txt", 0, false, true);

}  // namespace

BENCHMARK_MAIN();
