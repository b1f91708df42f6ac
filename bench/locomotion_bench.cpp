// Cost of one cycle of the learned skills and the leg pose, with an allocation
// count: the sprint with and without a network evaluation, the run in its run
// state, the leg pose, the type-4 gait policy, the sprint with rotation, the
// kick in motion and the goalkeeper save in vision cycles.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "agent/Actions.h"
#include "geometry/Singleton.h"
#include "physics/AgentModel.h"
#include "physics/Joint.h"
#include "skills/Dovik.h"
#include "skills/IKPose.h"
#include "skills/NeuralRun.h"
#include "skills/NeuralSprint.h"
#include "skills/NeuralSprintRot.h"
#include "skills/SYM_MLZ5_R4_C.h"
#include "skills/goalieSave.h"
#include "world/Ball.h"
#include "world/WorldState.h"
#include "bench/support/AllocationCounter.h"

namespace {

// Times single cycles of skills that read the singleton model and world and write their effector
// text into the shared cycle message. Each benchmark loads a robot, brings the skill and the world
// into the wanted situation, and only then reads the allocation counter and enters the timed loop.
// Many skills change their own state as they run, so several loops put a field back or call init
// again to time the same kind of cycle throughout. The singletons outlive each benchmark, so what
// one leaves in the world and loadRobot does not reset is still there for the next.
const char* kPrefix = "skills/neuralEngine/";

void loadRobot(unsigned type) {
  AgentModel& model = Singleton<AgentModel>::getInstance();
  model.initialize("nao" + std::to_string(type) + ".xml", type);
  std::vector<std::string> effectors;
  // The effector names come from the model's joints, so the model has to be initialised before
  // this loop.
  for (int i = 0; i < model.getNumberOfJoints(); ++i) effectors.push_back(model.getJoint(i)->getEffector());
  Actions& actions = Singleton<Actions>::getInstance();
  actions.setRobot(model.getRSG(), effectors);
  actions.cycleMessage.reserve(8192);
  WorldState& ws = Singleton<WorldState>::getInstance();
  ws.deltaTime = 0.02f;
  ws.getMe()->position = Vector3f(0, 0, 0.5f);
  ws.getMe()->orientation = 0;
  model.setAccRate(Vector3f(0, 0, 9.81f));
  model.setFootForce(Types::LEFT, Vector3f(0, 0, 20));
  model.setFootForce(Types::RIGHT, Vector3f(0, 0, 20));
}

// posture holds 20 angles for joints 2 to 21: posture[0] goes to joint 2 and posture[19] to joint
// 21. Joints 0 and 1 keep their angles.
void toPosture(const float* posture) {
  AgentModel& model = Singleton<AgentModel>::getInstance();
  for (int j = 2; j <= 21; ++j) model.getJoint(j)->angle = posture[j - 2];
}

void report(benchmark::State& state, long before) {
  state.counters["allocs/iter"] =
      benchmark::Counter(static_cast<double>(allocations.load() - before), benchmark::Counter::kAvgIterations);
}

void clearMessage() { Singleton<Actions>::getInstance().cycleMessage.clear(); }

// Foot readings that change every cycle, as they do while running.
void jiggleFeet(int k) {
  AgentModel& model = Singleton<AgentModel>::getInstance();
  // The left reading repeats after 21 cycles and the right after 20, so the pair repeats only
  // after 420. At k = 8 the left foot gets (0.01, 0.02, 0.006).
  model.setFootContact(Types::LEFT, Vector3f(0.01f * (k % 7), 0.02f, 0.003f * (k % 3)));
  model.setFootContact(Types::RIGHT, Vector3f(0.01f * (k % 5), -0.02f, 0.002f * (k % 4)));
}

void sprintCycle(benchmark::State& state, int interval) {
  loadRobot(0);
  toPosture(NeuralSprint::kPosture);
  NeuralSprint sprint(kPrefix);
  sprint.setVar("x", 5);
  sprint.setVar("y", 1);
  sprint.init();
  // Six untimed cycles take the skill past its start before the counter is read.
  for (int k = 0; k < 6; ++k) sprint.execute(), clearMessage();
  int k = 0;
  const long before = allocations.load();
  for (auto _ : state) {
    jiggleFeet(++k);
    // Written before every execute, so each timed cycle starts from the same interval whatever the
    // previous one left in this static.
    NeuralSprint::visual_interval = interval;
    sprint.execute();
    clearMessage();
  }
  report(state, before);
}

void BM_NeuralSprintRepeatCycle(benchmark::State& state) { sprintCycle(state, 1); }
void BM_NeuralSprintNetworkCycle(benchmark::State& state) { sprintCycle(state, 0); }
BENCHMARK(BM_NeuralSprintRepeatCycle);
BENCHMARK(BM_NeuralSprintNetworkCycle);

void runCycle(benchmark::State& state, int interval) {
  loadRobot(0);
  // Long after any get-up.
  Singleton<WorldState>::getInstance().clockTime = 100;
  NeuralRun run(kPrefix);
  run.setVar("x", 5);
  run.setVar("y", 1);
  run.init();
  for (int k = 0; k < 40; ++k) run.execute(), clearMessage();
  // The joints are put into the sprint posture after the first 40 cycles, and four more cycles run
  // from there before timing starts.
  toPosture(NeuralSprint::kPosture);
  for (int k = 0; k < 4; ++k) run.execute(), clearMessage();
  int k = 0;
  const long before = allocations.load();
  for (auto _ : state) {
    jiggleFeet(++k);
    NeuralRun::visual_interval = interval;
    run.execute();
    clearMessage();
  }
  // Checked after the loop: a run that ended in another state has not timed what the benchmark's
  // name promises, so it is reported as an error.
  if (run.state != 2) state.SkipWithError("not in the run state");
  report(state, before);
}

void BM_NeuralRunStateTwoRepeatCycle(benchmark::State& state) { runCycle(state, 1); }
void BM_NeuralRunStateTwoNetworkCycle(benchmark::State& state) { runCycle(state, 0); }
BENCHMARK(BM_NeuralRunStateTwoRepeatCycle);
BENCHMARK(BM_NeuralRunStateTwoNetworkCycle);

void BM_IKPoseCycle(benchmark::State& state) {
  loadRobot(0);
  IKPose pose;
  pose.init(Vector3f(0.03f, 0.055f, -0.19f), Vector3f(0, -0.055f, -0.2f), 1e6f, Vector3f(0.05f, 0, 0), Vector3f());
  const long before = allocations.load();
  for (auto _ : state) {
    pose.execute();
    clearMessage();
  }
  report(state, before);
}
BENCHMARK(BM_IKPoseCycle);

void BM_TypeFourGaitPolicyCycle(benchmark::State& state) {
  loadRobot(4);
  SYM_MLZ5_R4_C gait;
  gait.init(true, 2);
  float raw[40] = {};
  int k = 0;
  const long before = allocations.load();
  for (auto _ : state) {
    // Only this input changes, going 1, 2, 3, 4, 0 and round again; the other 39 stay zero.
    raw[11] = static_cast<float>(++k % 5);
    gait.compute_obs(raw);
    benchmark::DoNotOptimize(gait.execute());
  }
  report(state, before);
}
BENCHMARK(BM_TypeFourGaitPolicyCycle);

void BM_NeuralSprintRotSprintCycle(benchmark::State& state) {
  loadRobot(4);
  NeuralSprintRot skill;
  skill.setVar("x", 5);
  skill.setVar("y", 1);
  skill.init();
  // Set after init, so that the values init gives these fields do not replace them.
  skill.phase = 2;
  skill.waitSwitch = false;
  skill.sync_target = Vector(5, 1);
  Singleton<WorldState>::getInstance().ball->relativePosition = Vector3f(5, 0, 0);
  const long before = allocations.load();
  for (auto _ : state) {
    skill.execute();
    // Puts the phase back in case execute moved it on, so the next iteration starts in phase 2
    // too.
    skill.phase = 2;
    clearMessage();
  }
  report(state, before);
}
BENCHMARK(BM_NeuralSprintRotSprintCycle);

void BM_DovikVisionCycle(benchmark::State& state) {
  loadRobot(4);
  WorldState& ws = Singleton<WorldState>::getInstance();
  // Equal clock and vision times make the current cycle the one that brought vision; the loop does
  // not advance either.
  ws.clockTime = ws.lastVisionTime = 10;
  Dovik kick;
  const long before = allocations.load();
  for (auto _ : state) {
    // Starting afresh each time keeps the kick in its first cycle, so the measured time includes
    // init.
    kick.init();
    kick.execute();
    clearMessage();
  }
  report(state, before);
}
BENCHMARK(BM_DovikVisionCycle);

void BM_GoalieSaveVisionCycle(benchmark::State& state) {
  loadRobot(0);
  WorldState& ws = Singleton<WorldState>::getInstance();
  ws.getMe()->position = Vector3f(-14, 0, 0.45f);
  ws.ball->position = Vector3f(-5, 2, 0.04f);
  // The world is a singleton and the framework may call this function more than once, so old
  // observations are dropped before the five are added.
  ws.newBallEstimator.observations.clear();
  // The points lie 0.4 apart in x, from -5 to -3.4, with y and height constant.
  for (int i = 0; i < 5; ++i) ws.newBallEstimator.observations.push_back(Vector3f(-5.0f + 0.4f * i, 2, 0.04f));
  ws.clockTime = ws.lastVisionTime = 10;
  goalieSave save;
  const long before = allocations.load();
  for (auto _ : state) {
    save.init();
    save.execute();
    clearMessage();
  }
  report(state, before);
}
BENCHMARK(BM_GoalieSaveVisionCycle);

}  // namespace

BENCHMARK_MAIN();
