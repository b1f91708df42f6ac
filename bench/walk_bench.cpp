// Cost of the walks' per-cycle work, with an allocation count: the main walk's
// planning cycle (the per-step spike), its ordinary cycle and its init.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "agent/Actions.h"
#include "geometry/Singleton.h"
#include "physics/AgentModel.h"
#include "skills/CFootstepPlanner.h"
#include "skills/OmniWalkPrevCtrl.h"
#include "skills/OmniWalkZMP.h"
#include "world/WorldState.h"
#include "bench/support/AllocationCounter.h"

namespace {

void loadRobot(unsigned type) {
  AgentModel& model = Singleton<AgentModel>::getInstance();
  model.initialize("nao" + std::to_string(type) + ".xml", type);
  std::vector<std::string> effectors;
  for (int i = 0; i < model.getNumberOfJoints(); ++i) effectors.push_back(model.getJoint(i)->getEffector());
  Actions& actions = Singleton<Actions>::getInstance();
  actions.setRobot(model.getRSG(), effectors);
  actions.cycleMessage.reserve(8192);
}

void setAllocCounter(benchmark::State& state, long before) {
  state.counters["allocs/iter"] =
      benchmark::Counter(static_cast<double>(allocations.load() - before), benchmark::Counter::kAvgIterations);
}

// A walk forward at the decision layer's usual command, some steps in.
void warmUp(OmniWalkZMP& walk, double& clock) {
  WorldState& ws = Singleton<WorldState>::getInstance();
  ws.deltaTime = 0.02f;
  Actions& actions = Singleton<Actions>::getInstance();
  for (int k = 0; k < 70; ++k) {
    ws.clockTime = static_cast<float>(clock);
    walk.setWalkParameter(0.14, 0.02, 0.01, 5, true);
    walk.execute();
    actions.cycleMessage.clear();
    clock += 0.02;
  }
}

void BM_OmniWalkZMPPlanningCycle(benchmark::State& state) {
  loadRobot(0);
  OmniWalkZMP walk;
  double clock = 0;
  warmUp(walk, clock);
  WorldState& ws = Singleton<WorldState>::getInstance();
  Actions& actions = Singleton<Actions>::getInstance();
  const long before = allocations.load();
  for (auto _ : state) {
    // Every call ends a step of 0.14 s and plans the next.
    clock += 0.14;
    ws.clockTime = static_cast<float>(clock);
    walk.setWalkParameter(0.14, 0.02, 0.01, 5, true);
    walk.execute();
    benchmark::DoNotOptimize(walk.lastCom);
    actions.cycleMessage.clear();
  }
  setAllocCounter(state, before);
}
BENCHMARK(BM_OmniWalkZMPPlanningCycle);

void BM_OmniWalkZMPOrdinaryCycle(benchmark::State& state) {
  loadRobot(0);
  OmniWalkZMP walk;
  double clock = 0;
  warmUp(walk, clock);
  WorldState& ws = Singleton<WorldState>::getInstance();
  ws.clockTime = static_cast<float>(walk.stepStartTime + 0.06);
  Actions& actions = Singleton<Actions>::getInstance();
  const long before = allocations.load();
  for (auto _ : state) {
    walk.setWalkParameter(0.14, 0.02, 0.01, 5, true);
    walk.execute();
    benchmark::DoNotOptimize(walk.jointTargets);
    actions.cycleMessage.clear();
  }
  setAllocCounter(state, before);
}
BENCHMARK(BM_OmniWalkZMPOrdinaryCycle);

// Once per activation: file parse and 500 preview gains.
void BM_OmniWalkZMPInit(benchmark::State& state) {
  loadRobot(0);
  OmniWalkZMP walk;
  for (auto _ : state) {
    walk.init();
    benchmark::DoNotOptimize(walk.previewGains);
  }
}
BENCHMARK(BM_OmniWalkZMPInit);

// One cycle of a walk-kick approach with the ball 1.5 m ahead: the body stands
// still in this setup, so every step end re-plans the same long approach and
// the queue stays mid-approach (about 17 footsteps).
void BM_OmniWalkPrevCtrlApproachCycle(benchmark::State& state) {
  loadRobot(0);
  WorldState& ws = Singleton<WorldState>::getInstance();
  AgentModel& model = Singleton<AgentModel>::getInstance();
  model.getJoint(2)->position = Vector3f(0, -0.055f, 0.4f);
  model.getJoint(3)->position = Vector3f(0, 0.055f, 0.4f);
  ws.deltaTime = 0.02f;
  ws.ballPosition = Vector(1.5f, -0.2f);
  ws.ball->finalPosition = Vector3f(1.5f, -0.2f, 0);
  OmniWalkPrevCtrl walk;
  walk.init();
  walk.SetTarget(Vector(6, 0));
  walk.SetPlanner(OmniWalkPrevCtrl::WALK_KICK_0);
  walk.Start(0);
  Actions& actions = Singleton<Actions>::getInstance();
  for (int k = 0; k < 50; ++k) {
    walk.execute();
    actions.cycleMessage.clear();
  }
  const long before = allocations.load();
  for (auto _ : state) {
    walk.execute();
    benchmark::DoNotOptimize(walk.jointTargets);
    actions.cycleMessage.clear();
  }
  setAllocCounter(state, before);
  state.counters["queue"] = static_cast<double>(walk.currentPlanner->GetNumberOfSteps());
}
BENCHMARK(BM_OmniWalkPrevCtrlApproachCycle);

}  // namespace
BENCHMARK_MAIN();
