// Cost of one cycle of the current behaviour: a keyframe step over a 20-move
// slot and an oscillator step over 12 joints, each with its joint commit and
// its part of the cycle message.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "agent/Actions.h"
#include "geometry/Sine.h"
#include "geometry/Singleton.h"
#include "physics/AgentModel.h"
#include "physics/JointControl.h"
#include "skills/CalibrationBehaviorV2.h"
#include "skills/CPGBehavior.h"
#include "skills/SlotBehavior.h"
#include "world/Player.h"
#include "world/WorldState.h"
#include "bench/support/AllocationCounter.h"

namespace {

// Steps three behaviours through simulated time and reports time and heap allocations per step.
// loadRobot() comes first in each benchmark, because behaviours and Actions meet in shared
// singletons: the agent model holds the joints, the world state the clock, and Actions the growing
// message. Each loop moves the clock by hand, runs the behaviour and empties the message.
void loadRobot() {
  AgentModel& model = Singleton<AgentModel>::getInstance();
  model.initialize("nao0.xml", 0);
  std::vector<std::string> effectors;
  // Collected in joint index order, so Actions and the model agree on which index means which
  // joint.
  for (int i = 0; i < model.getNumberOfJoints(); ++i) effectors.push_back(model.getJoint(i)->getEffector());
  Singleton<Actions>::getInstance().setRobot(model.getRSG(), effectors);
  // Gives the joints different starting angles, from 0 to 10.5.
  for (int i = 0; i < 22; ++i) model.setHingeJointAngle(i, 0.5f * i);
}

void BM_SlotBehaviorExecute(benchmark::State& state) {
  loadRobot();
  SlotBehavior slot("bench");
  slot.setSineCorrection(true);
  slot.addSlot(1000, "slot");
  // Puts one move on each of the joints 2 to 21, with targets running from -10 to 20 in steps of 5
  // and then starting over.
  for (int k = 0; k < 20; ++k) slot.addMove(0, 2 + k, 5.0f * (k % 7) - 10, true, -1, -1, -1, {});
  WorldState& ws = Singleton<WorldState>::getInstance();
  Actions& actions = Singleton<Actions>::getInstance();
  // Reserved ahead so that growth of the message buffer does not show up in the allocation count.
  actions.cycleMessage.reserve(4096);
  // Set before init(), so the behaviour starts from the same time that the loop counts on from.
  ws.clockTime = 10;
  slot.init();
  int cycle = 0;
  const long before = allocations.load();
  for (auto _ : state) {
    // Moves on 0.02 s per iteration and falls back to 10 after 40000 of them, which keeps the
    // float small enough to resolve the step.
    ws.clockTime = 10.0f + 0.02f * static_cast<float>(++cycle % 40000);
    slot.execute();
    benchmark::DoNotOptimize(actions.cycleMessage.data());
    actions.cycleMessage.clear();
  }
  state.counters["allocs/iter"] =
      benchmark::Counter(static_cast<double>(allocations.load() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_SlotBehaviorExecute);

void BM_CPGBehaviorExecute(benchmark::State& state) {
  loadRobot();
  CPGBehavior cpg("bench");
  // Covers the 12 joints from 2 to 13. The third argument of the first sine grows from 0.2 to 1.3,
  // so the joints do not all follow the same curve.
  for (int j = 2; j <= 13; ++j) {
    auto* generator = new PatternGenerator<float, float>();
    generator->addTerm(new Sine(10, 0.5f, 0.1f * j, 5));
    generator->addTerm(new Sine(3, 0.25f, 0, -2));
    cpg.setPattern(j, generator, -1, -1, -1);
  }
  cpg.setVar("SteerAngle", -0.1f);
  WorldState& ws = Singleton<WorldState>::getInstance();
  Actions& actions = Singleton<Actions>::getInstance();
  actions.cycleMessage.reserve(4096);
  ws.clockTime = 10;
  cpg.init();
  int cycle = 0;
  const long before = allocations.load();
  for (auto _ : state) {
    ws.clockTime = 10.0f + 0.02f * static_cast<float>(++cycle % 40000);
    cpg.execute();
    benchmark::DoNotOptimize(actions.cycleMessage.data());
    actions.cycleMessage.clear();
  }
  state.counters["allocs/iter"] =
      benchmark::Counter(static_cast<double>(allocations.load() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_CPGBehaviorExecute);

// The calibration of the first seconds of play: four samples and the step of
// the zero-pose keyframe behaviour it holds.
void BM_CalibrationExecute(benchmark::State& state) {
  loadRobot();
  // Declared before the calibration that receives its address, so it is destroyed after it.
  SlotBehavior zero("ZeroJoints");
  zero.addSlot(0.5f, "slot");
  for (int j = 0; j <= 21; ++j) zero.addMove(0, j, 0, true, -1, -1, -1, {});
  CalibrationBehaviorV2 calibration("Calibration", &zero);
  WorldState& ws = Singleton<WorldState>::getInstance();
  Player* me = ws.getMe();
  for (MobileObject* part : {&me->leftFoot, &me->rightFoot, &me->leftLowerArm, &me->rightLowerArm}) {
    // Marked as seen at a fixed place, so the calibration has foot and arm positions to sample
    // without any parsed message.
    part->seen = true;
    part->relativePosition = Vector3f(0.3f, 0.05f, -0.3f);
  }
  ws.startTime = 10;
  Actions& actions = Singleton<Actions>::getInstance();
  actions.cycleMessage.reserve(4096);
  calibration.init();
  int cycle = 0;
  int samples = 0;
  const long before = allocations.load();
  for (auto _ : state) {
    // Starts about 2 s after startTime and stays at or above 12 when the counter wraps.
    ws.clockTime = 12.0f + 0.02f * static_cast<float>(++cycle % 40000);
    // Stay in the sampling phase: restart before the 50th sample ends it.
    if (++samples == 45) {
      samples = 0;
      // Happens once in 45 iterations, so a small share of init() is part of the reported time and
      // allocations.
      calibration.init();
    }
    calibration.execute();
    benchmark::DoNotOptimize(actions.cycleMessage.data());
    actions.cycleMessage.clear();
  }
  state.counters["allocs/iter"] =
      benchmark::Counter(static_cast<double>(allocations.load() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_CalibrationExecute);

}  // namespace

BENCHMARK_MAIN();
