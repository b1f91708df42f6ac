/*
 * Tests how Dovik drives a network, with a recording function in place of the real one. Each
 * simulated cycle advances the clock, optionally marks new vision, runs execute() and returns the
 * text sent, while the recorder keeps the network's inputs and supplies its outputs. The tests
 * check when the network is called, how its outputs become joint speeds and which robot type is
 * accepted.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "agent/Actions.h"
#include "geometry/Singleton.h"
#include "physics/AgentModel.h"
#include "physics/Joint.h"
#include "skills/Dovik.h"
#include "skills/SkillsFixture.h"
#include "world/WorldState.h"

namespace {

// Kept at file scope because a plain function pointer cannot carry state; SetUp() clears the
// outputs and the call count between tests.
float dovikOut[22];
std::vector<float> dovikIn;
int dovikCalls = 0;
float* recordingDovik(const float* in) {
  dovikIn.assign(in, in + 67);
  ++dovikCalls;
  return dovikOut;
}

class DovikTest : public skills_test::SkillsTest {
 protected:
  void SetUp() override {
    SkillsTest::SetUp();
    // Dovik runs on robot type 4 and refuses type 0, so TearDown() puts type 0 back for other
    // tests.
    testing_support::loadRobot(4);
    for (float& v : dovikOut) v = 0;
    dovikCalls = 0;
    world().ball->relativePosition = Vector3f(0.2f, 0.05f, -0.4f);
  }
  void TearDown() override { testing_support::loadRobot(0); }
  // A cycle at clock t, with vision or without.
  std::string cycle(Dovik& d, bool vision) {
    clock += 0.02f;
    world().clockTime = clock;
    // A cycle counts as a vision cycle when the last vision time equals the current clock;
    // otherwise the older time stays.
    if (vision) world().lastVisionTime = clock;
    testing_support::takeCycleText();
    d.execute();
    sent = Singleton<Actions>::getInstance().jointSpeeds;
    return testing_support::takeCycleText();
  }
  float clock = 100;
  std::vector<float> sent;
};

TEST_F(DovikTest, NetworkActsOnlyInVisionCyclesWithinSevenSteps) {
  struct Case {
    int firstVision;  // cycles after init() until the first vision cycle
    std::vector<int> steps;
  };
  // The network acts on every third step counted from the first vision, within steps 0 to 6. With
  // first vision at 1 it acts at 1 and 4, and step 7 falls outside.
  for (const Case& c : {Case{0, {0, 3, 6}}, Case{1, {1, 4}}, Case{2, {2, 5}}}) {
    Dovik d(&recordingDovik);
    d.init();
    std::vector<int> acted;
    for (int k = 0; k < 12; ++k) {
      const bool vision = k >= c.firstVision && (k - c.firstVision) % 3 == 0;
      const int before = dovikCalls;
      const std::string text = cycle(d, vision);
      if (dovikCalls > before) {
        acted.push_back(d.step);
        EXPECT_FLOAT_EQ(dovikIn[66], d.step * 0.02f);
      } else {
        EXPECT_EQ(text, "") << "cycle " << k;
      }
    }
    EXPECT_EQ(acted, c.steps) << "first vision " << c.firstVision;
    EXPECT_TRUE(d.finished());
  }
}

TEST_F(DovikTest, SpeedsFromOutputsAndTheToeHold) {
  Dovik d(&recordingDovik);
  ASSERT_EQ(d.ranges.size(), 22u);
  setAngle(22, 10);
  setAngle(23, -4);
  Singleton<AgentModel>::getInstance().setGyroRate(Vector3f(-120, 5, 7));
  // Output i drives joint i + 2, so these two outputs give joints 2 and 3 full speed in opposite
  // directions.
  for (int i = 0; i < 22; ++i) dovikOut[i] = i == 0 ? 1.0f : (i == 1 ? -1.0f : 0.0f);
  d.init();
  const std::string text = cycle(d, true);
  EXPECT_FLOAT_EQ(sent[2], 6.1395445f);
  EXPECT_FLOAT_EQ(sent[3], -6.1395445f);
  for (int j = 4; j <= 21; ++j) EXPECT_EQ(sent[j], 0.0f) << j;
  // Each toe: the network's command first, then the hold toward 0.
  EXPECT_NEAR(sent[22], -0.17453293f / 0.02f * 0.5f, 1e-4f);
  // The toe stands at 10 degrees, or 0.1745 rad. Closing half of that within one 0.02 s cycle
  // takes -4.3633 rad/s.
  EXPECT_NEAR(sent[22], -4.3633f, 1e-3f);
  EXPECT_NEAR(sent[23], 0.0698132f / 0.02f * 0.5f, 1e-4f);
  const std::string toe = "(" + Singleton<AgentModel>::getInstance().getJoint(22)->getEffector() + " ";
  EXPECT_EQ(count(text, toe), 2);
  EXPECT_LT(text.find(toe + "0)"), text.rfind(toe));
  // Inputs: 33 raw values, 33 zero rates, then the step time.
  ASSERT_EQ(dovikIn.size(), 67u);
  for (int i = 33; i < 66; ++i) EXPECT_EQ(dovikIn[i], 0.0f) << i;
  EXPECT_EQ(dovikIn[66], 0.0f);
  // The angle of joint j is input 3 + j, so joint 23 is input 26 and the gyro follows at 27.
  EXPECT_FLOAT_EQ(dovikIn[3 + 22], 10.0f);  // joint 22's angle
  // A table's pitch line reads the gyro's x rate as input 27, after the 24 joints.
  EXPECT_FLOAT_EQ(dovikIn[27], -120.0f);
  EXPECT_FLOAT_EQ(dovikIn[28], 5.0f);
}

TEST_F(DovikTest, OtherRobotTypesAreRefused) {
  testing_support::loadRobot(0);
  Dovik d(&recordingDovik);
  d.init();
  EXPECT_TRUE(d.finished());
  // Even with vision in each cycle nothing is sent and the network is not called.
  for (int k = 0; k < 4; ++k) EXPECT_EQ(cycle(d, true), "");
  EXPECT_EQ(dovikCalls, 0);
}

}  // namespace
