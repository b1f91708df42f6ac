// Cost of the per-cycle body work: the model update (kinematics, centre of mass,
// posture) and the joint-control commit with its part of the cycle message.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "agent/Actions.h"
#include "geometry/Singleton.h"
#include "physics/AgentModel.h"
#include "physics/JointControl.h"
#include "bench/support/AllocationCounter.h"

namespace {

// Times two parts of the body's cycle on process-wide singletons. loadRobot fills the model first
// and then passes its RSG and joint effectors to Actions, so both benchmarks call it before
// touching a joint. Each then sets fixed joint values, reads the allocation counter, runs the
// timed loop and reports the counter's growth per iteration.
void loadRobot(unsigned type) {
  AgentModel& model = Singleton<AgentModel>::getInstance();
  model.initialize("nao" + std::to_string(type) + ".xml", type);
  std::vector<std::string> effectors;
  for (int i = 0; i < model.getNumberOfJoints(); ++i) effectors.push_back(model.getJoint(i)->getEffector());
  Singleton<Actions>::getInstance().setRobot(model.getRSG(), effectors);
}

void BM_AgentModelUpdate(benchmark::State& state) {
  const unsigned type = static_cast<unsigned>(state.range(0));
  loadRobot(type);
  AgentModel& model = Singleton<AgentModel>::getInstance();
  // The angles run from -9 to 9 in steps of 3 and repeat every seven joints: joint 0 gets -9,
  // joint 6 gets 9, joint 7 gets -9 again.
  for (int i = 0; i < model.getNumberOfJoints(); ++i) model.setHingeJointAngle(i, 3.0f * (i % 7) - 9);
  // An untimed update first keeps first-use allocations out of the count.
  model.update();
  const long before = allocations.load();
  for (auto _ : state) {
    model.update();
    benchmark::DoNotOptimize(model.COM);
  }
  state.counters["allocs/iter"] =
      benchmark::Counter(static_cast<double>(allocations.load() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_AgentModelUpdate)->Arg(0)->Arg(4);

void BM_JointControlCommit(benchmark::State& state) {
  loadRobot(0);
  AgentModel& model = Singleton<AgentModel>::getInstance();
  JointControl& jc = Singleton<JointControl>::getInstance();
  // Target and angle differ by 10 + 0.5 * i: joint 2 has 12 against 1, joint 21 has 31 against
  // 10.5.
  for (int i = 2; i < 22; ++i) {
    jc.setJointTarget(i, 10.0f + i, 0.2f, 0.01f, 0.001f);
    model.setHingeJointAngle(i, 0.5f * i);
  }
  Actions& actions = Singleton<Actions>::getInstance();
  actions.cycleMessage.reserve(4096);
  const long before = allocations.load();
  for (auto _ : state) {
    jc.commit();
    benchmark::DoNotOptimize(actions.cycleMessage.data());
    // Clearing keeps the capacity reserved above; without it the message would pile up over the
    // iterations.
    actions.cycleMessage.clear();
  }
  state.counters["allocs/iter"] =
      benchmark::Counter(static_cast<double>(allocations.load() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_JointControlCommit);

}  // namespace

BENCHMARK_MAIN();
