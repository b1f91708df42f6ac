/*
 * Tests the sprint's states in order: 0 while it takes the posture, 1 while it looks for a
 * direction, 2 for sprinting and 3 for the stop. Each test sets joint angles and sensors by hand,
 * calls cycle() and reads the sent text, the speeds and the state. make() gives a started skill
 * with the target at (5, 1), and the networks belong to the fixture. Other tests look at single
 * parts: the angle to the target, the foot sampling, the observation, the polynomial and the
 * loading of networks.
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
#include "skills/NeuralSprint.h"
#include "skills/SkillsFixture.h"
#include "world/WorldState.h"
#include "NeuralTestNets.h"

namespace {

using namespace neural_test;

// The networks must outlive the skills that point to them. A test's local skill is destroyed
// before the fixture, so this order holds.
class NeuralSprintTest : public skills_test::SkillsTest {
 protected:
  void SetUp() override {
    SkillsTest::SetUp();
    // The previous observations are static; without the reset a test would begin with the memory
    // of the one before.
    NeuralSprint::resetHistories();
    AgentModel& m = model();
    m.setGyroRate(Vector3f(0, 0, 0));
    m.setAccRate(Vector3f(0, 0, 9.81f));
    // Both feet start without contact or force, so a value set later counts as a change.
    for (int side = 0; side < 2; ++side) {
      m.setFootForce(static_cast<Types::Side>(side), Vector3f(0, 0, 0));
      m.setFootContact(static_cast<Types::Side>(side), Vector3f(0, 0, 0));
    }
    toPosture();
    Player* me = world().getMe();
    me->position = Vector3f(0, 0, 0.5f);
    me->orientation = 0;
    sprintNet = slotZeroNet(80, 20);
    stopNet = slotZeroNet(80, 20);
  }
  static AgentModel& model() { return Singleton<AgentModel>::getInstance(); }
  static void toPosture() {
    for (int j = 2; j <= 21; ++j) setAngle(j, NeuralSprint::kPosture[j - 2]);
  }
  // The speed sent to a joint in the last cycle() (0 when none).
  float speed(int joint) const { return sent[joint]; }
  // The target is set before init(), which keeps it but clears a pending stop request.
  std::unique_ptr<NeuralSprint> make() {
    std::unique_ptr<NeuralSprint> s(new NeuralSprint(sprintNet.get(), stopNet.get()));
    s->setVar("x", 5);
    s->setVar("y", 1);
    s->init();
    return s;
  }
  // One cycle; the cycle text it produced.
  std::string cycle(NeuralSprint& s) {
    testing_support::takeCycleText();
    s.execute();
    sent = Singleton<Actions>::getInstance().jointSpeeds;
    return testing_support::takeCycleText();
  }
  std::vector<float> sent;

  std::unique_ptr<NeuralNet> sprintNet, stopNet;
};

TEST_F(NeuralSprintTest, PostureEntryTable) {
  struct Case {
    const char* what;
    int joint;
    float offset;
    Vector3f gyro, acc;
    bool passes;
  };
  const Vector3f g0(0, 0, 0), a0(0, 0, 9.81f);
  // The limits are inclusive: 10 degrees, 3 in acceleration and a gyro length of 3 still pass. The
  // gyro is judged by its length: 1.8 and 2.41 give sqrt(9.048), about 3.008, although neither
  // part exceeds 3. Acceleration along x allows more on the negative side, as -5 passes. A NaN
  // joint does not hold the entry back, since a comparison with NaN is false.
  const Case cases[] = {
      {"at posture", 6, 0, g0, a0, true},
      {"joint 10 off", 6, 10.0f, g0, a0, true},
      {"joint 10.01 off", 6, 10.01f, g0, a0, false},
      {"joint -10.01 off", 19, -10.01f, g0, a0, false},
      {"acc x -5", 6, 0, g0, Vector3f(-5, 0, 9.81f), true},
      {"acc x 3", 6, 0, g0, Vector3f(3, 0, 9.81f), true},
      {"acc x 3.01", 6, 0, g0, Vector3f(3.01f, 0, 9.81f), false},
      {"acc y 3.01", 6, 0, g0, Vector3f(0, 3.01f, 9.81f), false},
      {"gyro length 3", 6, 0, Vector3f(0, 3, 0), a0, true},
      {"gyro length above 3", 6, 0, Vector3f(1.8f, 2.41f, 0), a0, false},
      {"NaN joint", 6, std::nanf(""), g0, a0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NeuralSprint::resetHistories();
    toPosture();
    setAngle(c.joint, NeuralSprint::kPosture[c.joint - 2] + c.offset);
    model().setGyroRate(c.gyro);
    model().setAccRate(c.acc);
    auto s = make();
    const std::string text = cycle(*s);
    if (c.passes) {
      EXPECT_EQ(s->state, 1);
      EXPECT_EQ(text, "");  // the cycle that reaches the posture sends nothing
    } else {
      EXPECT_EQ(s->state, 0);
      EXPECT_EQ(count(text, "("), 20);
      for (int j = 2; j <= 21; ++j) {
        const float angle = model().getJoint(j)->getAngle();
        // Proportional control towards the posture: a joint 10.01 degrees too far gets a speed of
        // -2.002.
        EXPECT_FLOAT_EQ(speed(j), -0.2f * (angle - NeuralSprint::kPosture[j - 2])) << j;
      }
    }
  }
}

TEST_F(NeuralSprintTest, RelativeAngleIsScaledClampedAndWrapped) {
  auto s = make();
  Player* me = world().getMe();
  me->position = Vector3f(1, 2, 0.5f);
  struct Case {
    float heading, bearing, expected;
  };
  // Bearings relative to the heading: +10 -> 60 clamped, -5 -> -30, +1 -> 6,
  // exactly behind (-180 comes out as 180) -> 40.
  for (const Case& c : {Case{30, 40, 40}, Case{30, 25, -30}, Case{30, 31, 6}, Case{30, 30, 0}, Case{0, 180, 40},
                        Case{-90, -100, -40}}) {
    me->orientation = c.heading;
    const float rad = c.bearing * 3.14159265f / 180;
    // For 180 degrees the coordinates are written out, because rounding in cos and sin could put
    // the target on either side of the seam and flip the result to -40.
    s->setVar("x", c.bearing == 180 ? -3.0f : 1 + 4 * std::cos(rad));
    s->setVar("y", c.bearing == 180 ? 2.0f : 2 + 4 * std::sin(rad));
    EXPECT_NEAR(s->getRelativeAngle(), c.expected, 1e-3f) << "bearing " << c.bearing;
  }
}

TEST_F(NeuralSprintTest, FootSamplingPassesOnlyChanges) {
  auto s = make();
  AgentModel& m = model();
  // Each foot has six entries, contact point first and force after it: the left foot fills 0 to 5,
  // the right foot 6 to 11.
  m.setFootContact(Types::LEFT, Vector3f(0.01f, 0.02f, 0.03f));
  m.setFootForce(Types::LEFT, Vector3f(1, 2, 3));
  // Passing true forgets the stored sample, so the left foot counts as changed at once.
  s->process_feet_data(true);
  EXPECT_EQ(s->feet_data[0], 0.01f);
  EXPECT_EQ(s->feet_data[5], 3.0f);
  for (int i = 6; i < 12; ++i) EXPECT_EQ(s->feet_data[i], 0.0f) << "all-zero foot after reset";
  s->process_feet_data(false);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(s->feet_data[i], 0.0f) << "unchanged foot reads zeros";
  // One changed component is enough for the right foot to be passed on, while the unchanged left
  // foot still reads zeros.
  m.setFootForce(Types::RIGHT, Vector3f(0, 0, 0.5f));
  s->process_feet_data(false);
  EXPECT_EQ(s->feet_data[11], 0.5f);
  EXPECT_EQ(s->feet_data[0], 0.0f);
  m.setFootForce(Types::RIGHT, Vector3f(0, 0, std::nanf("")));
  // Run twice, as NaN differs even from itself and so is passed on with the same reading.
  for (int k = 0; k < 2; ++k) {
    s->process_feet_data(false);
    EXPECT_TRUE(std::isnan(s->feet_data[11])) << "NaN always counts as changed";
  }
}

TEST_F(NeuralSprintTest, FirstObservationAfterPostureHasNoHeadingChangeAndClearsTheMemory) {
  auto s = make();
  // Values from an earlier sprint. The angle memory of 10 still enters this first observation,
  // whereas the old heading of 50 must not show up as a change against the present 5.
  NeuralSprint::prev_obs[0] = 10;
  NeuralSprint::real_dir_last = 50;
  world().getMe()->orientation = 5;
  const float rel = s->getRelativeAngle();
  cycle(*s);  // posture reached: compute_obs(-1)
  EXPECT_EQ(s->obs[41], 0.0f);
  // The target bears about 11.3 degrees and the heading is 5, so rel is about 37.9 and the mixed
  // value 0.2 * 37.9 + 0.8 * 10, about 15.6.
  EXPECT_FLOAT_EQ(s->obs[2], static_cast<float>(0.2 * rel + 0.8 * 10));
  EXPECT_EQ(NeuralSprint::prev_obs[0], 0.0f);
}

TEST_F(NeuralSprintTest, PolynomialUsesTheKnownTerms) {
  float obs[80] = {};
  EXPECT_FLOAT_EQ(NeuralSprint::polynomial(obs), 0.54559315f);
  obs[11] = 0.5f;
  obs[50] = 0.1f;
  // The product of both inputs is 0.05 and the square of obs[11] is 0.25, so the sum is 0.5456 +
  // 3.9614 - 9.7652 - 0.3125, about -5.571. The zero inputs add nothing.
  const double want = 0.54559315 + 79.22787169 * 0.05 - 39.06067438 * 0.25 - 0.625089 * 0.5;
  EXPECT_FLOAT_EQ(NeuralSprint::polynomial(obs), static_cast<float>(want));
}

TEST_F(NeuralSprintTest, CadenceAndStopPhase) {
  auto s = make();
  cycle(*s);  // posture
  ASSERT_EQ(s->state, 1);
  std::vector<int> evalCycles, evalSteps;
  for (int c = 0; c < 30; ++c) {
    markUnevaluated(*sprintNet);
    const std::string text = cycle(*s);
    EXPECT_EQ(count(text, "("), c == 0 ? 21 : 20) << c;  // state entry also stops the head
    if (evaluated(*sprintNet)) {
      evalCycles.push_back(c);
      evalSteps.push_back(seenStep(*sprintNet));
    }
  }
  ASSERT_EQ(evalCycles.size(), 10u);
  for (std::size_t i = 0; i < evalCycles.size(); ++i) {
    // The network is evaluated in cycles 0, 3, 6 and so on up to 27, and the step rises by one per
    // evaluation, not per cycle.
    EXPECT_EQ(evalCycles[i], static_cast<int>(3 * i));
    EXPECT_EQ(evalSteps[i], static_cast<int>(i));
  }
  // Speeds follow the outputs around the posture.
  const float out = slotZeroOutput(9);
  for (int j : {6, 14})
    EXPECT_FLOAT_EQ(s->speeds[j - 2], ((out / 7) * NeuralSprint::kOutScale[j - 2] + NeuralSprint::kPosture[j - 2] -
                                       NeuralSprint::kPosture[j - 2]) /
                                          7);

  s->setVar("stop", 1);
  std::vector<int> stopSteps;
  int cycles = 0;
  while (!s->finished() && cycles < 100) {
    markUnevaluated(*stopNet);
    cycle(*s);
    ++cycles;
    if (evaluated(*stopNet)) stopSteps.push_back(seenStep(*stopNet));
  }
  EXPECT_EQ(s->state, 3);
  // The step stands one past the last evaluated step, 14, once the stop is complete.
  EXPECT_EQ(s->step, 15);
  ASSERT_EQ(stopSteps.size(), 15u);
  for (int i = 0; i < 15; ++i) EXPECT_EQ(stopSteps[i], i);
  // The last evaluation's outputs are taken as 0: straight back to the posture.
  for (int j = 2; j <= 21; ++j) EXPECT_FLOAT_EQ(s->speeds[j - 2], 0.0f) << j;
  // 15 evaluations, one in three cycles, must fit into 45 cycles.
  EXPECT_LE(cycles, 3 * 15);
}

TEST_F(NeuralSprintTest, StopRaisedBeforeSprintingActsOnlyInStateTwo) {
  auto s = make();
  s->setVar("stop", 1);
  cycle(*s);
  EXPECT_EQ(s->state, 1);
  cycle(*s);
  EXPECT_EQ(s->state, 2);
  EXPECT_FALSE(s->finished());
  // The request waited through states 0 and 1; the first cycle that begins in state 2 acts on it.
  cycle(*s);
  EXPECT_EQ(s->state, 3);
  EXPECT_EQ(s->step, 0);
  // Starting again drops the old request; otherwise the new sprint would stop as soon as it began.
  s->init();
  EXPECT_EQ(s->getVar("stop", -1), 0.0f);
  EXPECT_EQ(s->state, 0);
}

TEST_F(NeuralSprintTest, HeadScanThenGiveUp) {
  auto s = make();
  s->setVar("x", 5);
  s->setVar("y", 0);  // straight ahead: no heading to choose
  cycle(*s);
  ASSERT_EQ(s->state, 1);
  // Two silent cycles come first; the third starts turning the head, joint 0, at speed 1.
  EXPECT_EQ(cycle(*s), "");
  EXPECT_EQ(cycle(*s), "");
  const std::string third = cycle(*s);
  EXPECT_EQ(count(third, "("), 1);
  EXPECT_EQ(speed(0), 1.0f);
  setAngle(0, 89);
  cycle(*s);
  EXPECT_EQ(speed(0), 1.0f);
  // The turning point lies between 89 and 89.5 degrees. The cycle that sees it still sends +1, and
  // the next one reverses.
  setAngle(0, 89.5f);
  cycle(*s);
  EXPECT_EQ(speed(0), 1.0f);
  cycle(*s);
  EXPECT_EQ(speed(0), -1.0f);
  EXPECT_FALSE(s->finished());
  setAngle(0, -89);
  cycle(*s);
  EXPECT_FALSE(s->finished());
  // On the far side the same limit ends the skill within the cycle that sees it. The state is
  // still 1, so it gives up without having sprinted.
  setAngle(0, -89.5f);
  cycle(*s);
  EXPECT_TRUE(s->finished());
  EXPECT_EQ(s->state, 1);
}

TEST_F(NeuralSprintTest, RefusesMissingOrNarrowNetworks) {
  auto narrow = slotZeroNet(80, 10);
  auto wrongInputs = slotZeroNet(68, 20);
  struct Case {
    NeuralNet* sprint;
    NeuralNet* stop;
  };
  // Covers a null network, one with 10 outputs instead of 20, and one with 68 inputs instead of
  // 80, in either position.
  for (const Case& c : {Case{nullptr, stopNet.get()}, Case{narrow.get(), stopNet.get()},
                        Case{sprintNet.get(), wrongInputs.get()}}) {
    testing::internal::CaptureStderr();
    NeuralSprint s(c.sprint, c.stop);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(count(err, "\n"), 1) << err;
    // The message names the robot type, which tells a reader of the log whose networks are at
    // fault.
    EXPECT_NE(err.find("robot type 0"), std::string::npos) << err;
    s.init();
    EXPECT_TRUE(s.finished());
    for (int k = 0; k < 5; ++k) EXPECT_EQ(cycle(s), "");
  }
}

TEST_F(NeuralSprintTest, LoadsTheNetworksOfItsRobotType) {
  // Captured because a successful load must also be silent on stderr.
  testing::internal::CaptureStderr();
  NeuralSprint type0("skills/neuralEngine/");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_TRUE(type0.usable);
  testing_support::loadRobot(4);
  NeuralSprint type4("skills/neuralEngine/");
  EXPECT_TRUE(type4.usable);
  // Type 1 ends up without a usable pair, and the constructor reports it without throwing, so the
  // object can still be asked for usable.
  testing_support::loadRobot(1);
  testing::internal::CaptureStderr();
  NeuralSprint type1("skills/neuralEngine/");
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(type1.usable);
  EXPECT_NE(err.find("robot type 1"), std::string::npos) << err;
  // The loaded robot is shared by the program, so type 0 is put back for the tests that follow.
  testing_support::loadRobot(0);
}

}  // namespace
