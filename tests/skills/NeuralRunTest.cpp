/*
 * Drives the learned run cycle by cycle with small stand-alone networks and follows its state
 * number: -40 up to 0 while it walks in, 0 while it takes its posture, then 1, 2 for running, 3
 * for stopping and 4 for kicking. The fixture sets the world, the body sensors and the joint
 * angles by hand, and cycle() returns the command text of one execute(). Helpers mark a network
 * before a cycle and ask afterwards whether it was evaluated and with which step. Further tests
 * cover the handover from a stepping walk, the handover from the run to a sprint, refused networks
 * and allocations per cycle.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "agent/Actions.h"
#include "geometry/Singleton.h"
#include "physics/AgentModel.h"
#include "physics/Joint.h"
#include "skills/NeuralRun.h"
#include "skills/NeuralSprint.h"
#include "skills/OmniWalkZMP.h"
#include "skills/SkillsFixture.h"
#include "world/WorldState.h"
#include "NeuralAllocationCount.h"
#include "NeuralTestNets.h"

namespace {

using namespace neural_test;

// Owns the three networks and hands raw pointers to the skills, so it must outlive them. The
// model, the actions and the world are shared by the whole program, which is why SetUp writes the
// values the tests rely on again.
class NeuralRunTest : public skills_test::SkillsTest {
 protected:
  void SetUp() override {
    SkillsTest::SetUp();
    // The observation histories are static and would carry over from the test before.
    NeuralRun::resetHistories();
    NeuralSprint::resetHistories();
    AgentModel& m = model();
    m.setGyroRate(Vector3f(0, 0, 0));
    // Gravity along z and no rotation: an upright body at rest, so the sensors do not hold back
    // the posture entry.
    m.setAccRate(Vector3f(0, 0, 9.81f));
    toPosture();
    Player* me = world().getMe();
    me->position = Vector3f(0, 0, 0.5f);
    me->orientation = 0;
    world().clockTime = 10;
    world().lastGetupEndTime = 0;
    world().lastGetupFrontOrSide = false;
    // The input counts differ per network (68, 78 and 84); the 20 outputs match joints 2 to 21.
    runNet = slotZeroNet(68, 20);
    stopNet = slotZeroNet(78, 20);
    kickNet = slotZeroNet(84, 20);
    // Room set aside before the measured cycles, so that adding to the text there need not grow
    // the buffer.
    actions().cycleMessage.reserve(8192);
  }
  static AgentModel& model() { return Singleton<AgentModel>::getInstance(); }
  static Actions& actions() { return Singleton<Actions>::getInstance(); }
  static void toPosture() {
    // The posture tables start at joint 2, hence the shift: joint 8 reads entry 6.
    for (int j = 2; j <= 21; ++j) setAngle(j, NeuralSprint::kPosture[j - 2]);
  }
  std::unique_ptr<NeuralRun> make() {
    std::unique_ptr<NeuralRun> r(new NeuralRun(runNet.get(), stopNet.get(), kickNet.get()));
    r->setVar("x", 5);
    r->setVar("y", 1);
    r->init();
    return r;
  }
  // Runs one execute(). The first take throws away text left by earlier calls, so the returned
  // string holds this cycle's commands alone; the joint speeds are copied to sent for later
  // checks.
  std::string cycle(NeuralRun& r) {
    testing_support::takeCycleText();
    r.execute();
    sent = actions().jointSpeeds;
    return testing_support::takeCycleText();
  }
  // Lead-in, posture and the start of running.
  void startRunning(NeuralRun& r) {
    // The state starts at -40 and rises by one per cycle, so 40 cycles end the lead-in at state 0.
    // The joints are then placed on the posture, which lets the next cycle pass the entry at once.
    for (int k = 0; k < 40; ++k) cycle(r);
    toPosture();
    cycle(r);
    // A failed ASSERT leaves this helper but not the test that called it.
    ASSERT_EQ(r.state, 1);
    cycle(r);
    ASSERT_EQ(r.state, 2);
  }

  std::unique_ptr<NeuralNet> runNet, stopNet, kickNet;
  std::vector<float> sent;
};

TEST_F(NeuralRunTest, RelativeAngleIsHeadingMinusBearing) {
  auto r = make();
  Player* me = world().getMe();
  me->position = Vector3f(1, 2, 0.5f);
  me->orientation = 0;
  struct Case {
    float bearing, expected;
  };
  for (const Case& c : {Case{30, -30}, Case{-179, 179}, Case{-90, 90}}) {
    const float rad = c.bearing * 3.14159265f / 180;
    // The target lies 4 m from the player at (1, 2), so its position has to be added. With heading
    // 0 the result is the negated bearing: 30 gives -30.
    r->setVar("x", 1 + 4 * std::cos(rad));
    r->setVar("y", 2 + 4 * std::sin(rad));
    EXPECT_NEAR(r->getRelativeAngle(), c.expected, 1e-3f) << c.bearing;
  }
  r->setVar("x", -3);
  r->setVar("y", 2);
  EXPECT_EQ(r->getRelativeAngle(), 180.0f);  // exactly opposite
}

TEST_F(NeuralRunTest, DirectionFilterKeepsItsMemoryAcrossTheSeam) {
  auto r = make();
  Player* me = world().getMe();
  struct Case {
    float memory, fresh;
    int step;
    float expected;
  };
  // The filter mixes 7 % of the fresh angle into the memory, or 1 % while the step is still high,
  // with the change between 42 and 41. From memory 10 and fresh -10 comes 0.93 * 10 - 0.07 * 10 =
  // 8.6. The pair 170 and -175 is 345 apart and counts as a jump over the seam, while 270 apart is
  // still mixed: 11.9 - 93 = -81.1.
  const Case cases[] = {
      {170, -175, 10, 170},                                          // seam crossing: memory kept
      {10, -10, 10, static_cast<float>(0.07 * -10 + 0.93 * 10)},     // no crossing: fresh angle used
      {100, 0, 42, static_cast<float>(0.99 * 100)},                  // early run: 1 % per cycle
      {100, 0, 41, static_cast<float>(0.93 * 100)},                  // later: 7 %
      {-100, 170, 10, static_cast<float>(0.07 * 170 + 0.93 * -100)}, // difference 270 is no crossing
  };
  for (const Case& c : cases) {
    // Target bearing chosen so that getRelativeAngle() returns `fresh`.
    me->orientation = 0;
    // The sign is turned because the relative angle is heading minus bearing, and the heading is 0
    // here.
    const float rad = -c.fresh * 3.14159265f / 180;
    r->setVar("x", 10 * std::cos(rad));
    r->setVar("y", 10 * std::sin(rad));
    ASSERT_NEAR(r->getRelativeAngle(), c.fresh, 1e-3f);
    // The memory is static and is set directly, so that compute_obs() mixes exactly this value.
    NeuralRun::run_prev_obs[0] = c.memory;
    r->compute_obs(c.step);
    EXPECT_NEAR(r->run_obs[2], c.expected, 1e-3f) << c.memory << " " << c.fresh;
    EXPECT_EQ(r->run_obs[0], static_cast<float>(c.step));
  }
}

TEST_F(NeuralRunTest, LeadInWalksFortyCyclesThenPostureEntry) {
  auto r = make();
  for (int k = 0; k < 40; ++k) {
    const std::string text = cycle(*r);
    // The first cycle already moves the state from -40 to -39; the fortieth brings it to 0.
    EXPECT_EQ(r->state, -39 + k);
    EXPECT_GT(count(text, "("), 0) << "the walk sends its joints";
  }
  ASSERT_EQ(r->state, 0);
  EXPECT_EQ(r->walk->stepHeight, 0.065);
  EXPECT_EQ(r->walk->comHeight, 0.2);
  toPosture();
  // The cycle that finds the posture reached sends no joint commands and just moves the state on.
  EXPECT_EQ(cycle(*r), "");
  EXPECT_EQ(r->state, 1);
}

// A skill started while the player's walk steps steps on in place on that walk
// (its stride shrinking), not on a fresh plan; from a stand it starts as before.
TEST_F(NeuralRunTest, StartWhileTheWalkStepsStepsOnInPlaceOnIt) {
  struct Case {
    const char* what;
    float idleSeconds;  // since the walk last stepped
    bool handedOver;
  };
  const Case cases[] = {
      {"walking", 0.02f, true},
      {"stopped a second ago", 1.0f, false},
  };
  // Steps a walk for 30 cycles of 0.02 s, leaving the clock 0.02 s past its last execute().
  auto stepWalk = [](OmniWalkZMP& w) {
    w.init();
    for (int k = 0; k < 30; ++k) {
      w.setWalkParameter(0.14, 0.05, 0, 0, true);
      w.execute();
      world().clockTime += 0.02f;
    }
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OmniWalkZMP walking;
    stepWalk(walking);
    // Those 0.02 s are taken off again, so the time since the last step equals idleSeconds exactly
    // as the table gives it.
    world().clockTime += c.idleSeconds - 0.02f;
    std::unique_ptr<NeuralRun> r(new NeuralRun(runNet.get(), stopNet.get(), kickNet.get()));
    r->setHandoverWalk(&walking);
    r->init();
    auto sprintNet = slotZeroNet(80, 20), sprintStop = slotZeroNet(80, 20);
    std::unique_ptr<NeuralSprint> s(new NeuralSprint(sprintNet.get(), sprintStop.get()));
    s->setHandoverWalk(&walking);
    s->init();
    EXPECT_EQ(r->leadWalk, c.handedOver ? &walking : r->walk.get());
    // The two skills differ from a stand: the sprint starts directly at its posture, while the run
    // still has its 40 lead-in cycles, on its own walk.
    EXPECT_EQ(s->state, c.handedOver ? -40 : 0);
    // Read after both init() calls, so a later start time can come only from the lead-in cycles
    // below. It stays put when the run steps its own walk.
    const double planned = walking.stepStartTime;
    for (int k = 0; k < 40; ++k) {
      cycle(*r);
      world().clockTime += 0.02f;
    }
    EXPECT_EQ(r->state, 0);
    EXPECT_EQ(walking.stepStartTime > planned, c.handedOver) << "the lead-in steps the walk it continues";
    // Without a handover the sprint has no lead-in to follow.
    if (!c.handedOver) continue;
    // The sprint now steps the same walk through its own 40 cycles, after the run has finished
    // with it.
    for (int k = 0; k < 40; ++k) {
      testing_support::takeCycleText();
      s->execute();
      EXPECT_GT(count(testing_support::takeCycleText(), "("), 0) << "the walk sends its joints";
      world().clockTime += 0.02f;
    }
    EXPECT_EQ(s->state, 0) << "then the start posture";
  }
}

// A sprint started while the learned run runs (the walk-kick path starts it so) lets the run's stop network halt
// the robot, then takes its start posture; a run left earlier, still in its lead-in or already stopped is left alone.
TEST_F(NeuralRunTest, SprintStartedWhileTheRunRunsStopsTheRunFirst) {
  enum How { Running, Stopping, LeftASecondAgo, InLeadIn, Stopped };
  struct Case {
    const char* what;
    How how;
    bool stopsRunFirst;
  };
  const Case cases[] = {
      {"running", Running, true},
      {"already stopping", Stopping, true},
      {"left running a second ago", LeftASecondAgo, false},
      {"in its lead-in", InLeadIn, false},
      {"stopped", Stopped, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NeuralRun::resetHistories();
    NeuralSprint::resetHistories();
    world().clockTime = 10;
    auto r = make();
    if (c.how == InLeadIn) {
      for (int k = 0; k < 10; ++k) cycle(*r);
    } else {
      startRunning(*r);
      for (int k = 0; k < 6; ++k) cycle(*r);
    }
    int runStopSteps = 0;  // stop steps the run took before the sprint starts
    if (c.how == Stopping || c.how == Stopped) {
      r->setVar("stop", 1);
      // The stopped case runs on until the run finishes, the stopping case breaks off after 12
      // cycles. The network is marked before each cycle, so evaluated() tells whether that cycle
      // used it.
      for (int k = 0; k < 100 && !r->finished() && (c.how == Stopped || k < 12); ++k) {
        markUnevaluated(*stopNet);
        cycle(*r);
        if (evaluated(*stopNet)) ++runStopSteps;
      }
      ASSERT_EQ(r->finished(), c.how == Stopped);
    }
    // cycle() leaves the clock alone, so this is the whole time since the run last executed: one
    // cycle, or a full second for a run that was left.
    world().clockTime += c.how == LeftASecondAgo ? 1.0f : 0.02f;
    const int runState = r->state;
    auto sprintNet = slotZeroNet(80, 20), sprintStop = slotZeroNet(80, 20);
    NeuralSprint s(sprintNet.get(), sprintStop.get());
    s.setHandoverRun(r.get());
    s.init();
    if (!c.stopsRunFirst) {
      EXPECT_EQ(s.state, 0);
      toPosture();
      testing_support::takeCycleText();
      s.execute();
      EXPECT_EQ(s.state, 1) << "the start posture as before";
      // The run's state is compared with its value before init(), which shows that the sprint did
      // not execute it.
      EXPECT_EQ(r->state, runState) << "the run is not driven";
      continue;
    }
    EXPECT_EQ(s.state, NeuralSprint::kStoppingRun);
    std::vector<int> steps;
    int cycles = 0;
    // The limit of 100 cycles keeps a stop that never ends from hanging the test.
    for (; s.state == NeuralSprint::kStoppingRun && cycles < 100; ++cycles) {
      markUnevaluated(*stopNet);
      markUnevaluated(*sprintNet);
      testing_support::takeCycleText();
      s.execute();
      EXPECT_EQ(count(testing_support::takeCycleText(), "("), 20) << "the stop drives every joint";
      EXPECT_FALSE(evaluated(*sprintNet));
      if (evaluated(*stopNet)) steps.push_back(seenStep(*stopNet));
      EXPECT_FALSE(s.finished());
      world().clockTime += 0.02f;
    }
    EXPECT_TRUE(r->finished());
    // The stop steps are counted across the handover and must add up to 15. If the run had taken 4
    // itself, the sprint would add 11, numbered from 4 to 14, so a restart from 0 would fail here.
    ASSERT_EQ(runStopSteps + static_cast<int>(steps.size()), 15) << "the run's whole stop, once";
    for (std::size_t i = 0; i < steps.size(); ++i) EXPECT_EQ(steps[i], runStopSteps + static_cast<int>(i));
    EXPECT_EQ(s.state, 0);
    toPosture();
    s.execute();
    EXPECT_EQ(s.state, 1) << "then the start posture";
  }
}

TEST_F(NeuralRunTest, PostureEntryAfterGetupsAndOtherwise) {
  struct Case {
    const char* what;
    float sinceGetup;
    bool frontOrSide;
    const float* posture;
    float gain;
  };
  // The get-up postures and the gain of 0.2 hold for less than 0.5 s after the get-up; at exactly
  // 0.5 s the usual posture with gain 0.1 is used. The difference 20 - 0.5 is exact in float, so
  // the edge case is really on the edge.
  const Case cases[] = {
      {"front or side get-up", 0.3f, true, NeuralRun::kPostureFrontGetup, 0.2f},
      {"other get-up", 0.49f, false, NeuralRun::kPostureOtherGetup, 0.2f},
      {"long after", 0.5f, true, NeuralSprint::kPosture, 0.1f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto r = make();
    for (int k = 0; k < 40; ++k) cycle(*r);
    // With the joints at 0 the speed is the gain times the posture angle: joint 8 with posture -10
    // gets 0.2 * -10 = -2. Nothing moves the joints between cycles, so the three cycles expect the
    // same speeds.
    for (int j = 2; j <= 21; ++j) setAngle(j, 0);
    world().clockTime = 20;
    world().lastGetupEndTime = 20 - c.sinceGetup;
    world().lastGetupFrontOrSide = c.frontOrSide;
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(count(cycle(*r), "("), 20);
      EXPECT_EQ(r->state, 0);
      for (int j = 2; j <= 21; ++j) EXPECT_FLOAT_EQ(sent[j], -c.gain * (0 - c.posture[j - 2])) << j;
    }
  }
  EXPECT_EQ(NeuralRun::kPostureFrontGetup[8 - 2], -10.0f);
}

TEST_F(NeuralRunTest, StepCountsDownThenStopsOrKicks) {
  auto r = make();
  startRunning(*r);
  EXPECT_EQ(r->step, 50);
  std::vector<int> steps;
  // The network is evaluated in one of three cycles, so 180 cycles give 60 evaluations: steps 50
  // down to 1, then ten times 0.
  for (int k = 0; k < 3 * 60; ++k) {
    markUnevaluated(*runNet);
    EXPECT_EQ(count(cycle(*r), "("), 20);
    if (evaluated(*runNet)) steps.push_back(seenStep(*runNet));
  }
  ASSERT_EQ(steps.size(), 60u);
  for (int i = 0; i < 60; ++i) EXPECT_EQ(steps[i], i < 50 ? 50 - i : 0) << i;
  EXPECT_EQ(r->step, 0);

  r->setVar("kick", 1);
  // Both requests are raised before the same cycle, so the outcome shows which one is looked at
  // first.
  r->setVar("stop", 1);
  cycle(*r);
  EXPECT_EQ(r->state, 3) << "stop wins over kick";
  int n = 0;
  while (!r->finished() && n < 100) {
    cycle(*r);
    ++n;
  }
  // In the stop the step counts up and ends at 15. The speeds of 0 bring no further motion, as the
  // joints already stand on the posture.
  EXPECT_EQ(r->step, 15);
  for (int j = 2; j <= 21; ++j) EXPECT_FLOAT_EQ(r->speeds[j - 2], 0.0f) << j;
}

TEST_F(NeuralRunTest, KickStateRunsTheKickNetworkAndNeverFinishes) {
  auto r = make();
  startRunning(*r);
  r->setVar("kick", 1);
  std::vector<int> steps;
  for (int k = 0; k < 300; ++k) {
    markUnevaluated(*kickNet);
    cycle(*r);
    if (evaluated(*kickNet)) steps.push_back(seenStep(*kickNet));
    EXPECT_FALSE(r->finished());
  }
  EXPECT_EQ(r->state, 4);
  // 300 cycles at one evaluation in three give about 100; one fewer is accepted because the kick
  // may start in the middle of a group of three. Unlike the run, the kick counts its steps up from
  // 0.
  ASSERT_GE(steps.size(), 99u);
  for (std::size_t i = 0; i < steps.size(); ++i) EXPECT_EQ(steps[i], static_cast<int>(i));
}

TEST_F(NeuralRunTest, RefusesMissingOrNarrowNetworks) {
  auto narrow = slotZeroNet(84, 10);
  testing::internal::CaptureStderr();
  NeuralRun a(runNet.get(), stopNet.get(), narrow.get());
  NeuralRun b(runNet.get(), nullptr, kickNet.get());
  const std::string err = testing::internal::GetCapturedStderr();
  // One line of error per refused skill: one for 10 outputs instead of 20, one for the null stop
  // network.
  EXPECT_EQ(count(err, "\n"), 2) << err;
  for (NeuralRun* r : {&a, &b}) {
    r->init();
    EXPECT_TRUE(r->finished());
    // A refused skill counts as finished, and executing it anyway must send nothing.
    for (int k = 0; k < 5; ++k) EXPECT_EQ(cycle(*r), "");
  }
  // Type 1 has only an absent run network by design.
  testing_support::loadRobot(1);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  NeuralRun type1("skills/neuralEngine/");
  const std::string out = testing::internal::GetCapturedStdout();
  const std::string err1 = testing::internal::GetCapturedStderr();
  EXPECT_NE(out.find("skills/neuralEngine/W_3d2.Run1.bin WAS NOT FOUND!"), std::string::npos) << out;
  EXPECT_EQ(count(err1, "\n"), 1);
  EXPECT_NE(err1.find("robot type 1"), std::string::npos);
  // The robot type is shared state, so it goes back to 0 for the check below and for later tests.
  testing_support::loadRobot(0);
  testing::internal::CaptureStderr();
  NeuralRun type0("skills/neuralEngine/");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_TRUE(type0.usable);
}

TEST_F(NeuralRunTest, SprintAndRunCyclesAllocateNothing) {
  auto r = make();
  startRunning(*r);
  // Warm-up cycles, so that buffers which grow on first use have grown before counting begins.
  for (int k = 0; k < 10; ++k) cycle(*r);
  NeuralSprint s(slotZeroNet(80, 20).release(), slotZeroNet(80, 20).release());
  s.setVar("x", 5);
  s.setVar("y", 1);
  s.init();
  // The sprint needs one cycle for its posture and one to enter state 2; both must lie before the
  // count starts.
  for (int k = 0; k < 10; ++k) cycle(*r), s.execute(), actions().cycleMessage.clear();
  ASSERT_EQ(s.state, 2);
  const long before = allocationCount();
  for (int k = 0; k < 30; ++k) {
    // Calls execute() directly, as cycle() returns a string and copies the speeds, which could
    // allocate by itself.
    r->execute();
    s.execute();
    actions().cycleMessage.clear();
  }
  // The second half puts both skills into their stop, so the stop networks are measured as well.
  // One allocation in these 60 cycles is enough to fail.
  r->setVar("stop", 1);
  s.setVar("stop", 1);
  for (int k = 0; k < 30; ++k) {
    r->execute();
    s.execute();
    actions().cycleMessage.clear();
  }
  EXPECT_EQ(allocationCount() - before, 0);
}

}  // namespace
