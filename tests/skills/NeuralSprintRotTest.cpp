/*
 * Tests the sprint with 22 joints and a final kick, on robot type 4, using plain functions in
 * place of its networks. These return zero outputs, count their calls and keep the last 80 inputs,
 * so a test can read what the skill would have fed to a policy. The phase runs from -40 to 0 in a
 * lead-in on a walk, then 0 for the posture, 1 for the warm-up, 2 for the sprint and 3 for the
 * kick. Several tests write the phase after init() to reach a later part directly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "agent/Actions.h"
#include "geometry/Singleton.h"
#include "physics/AgentModel.h"
#include "skills/NeuralSprintRot.h"
#include "skills/OmniWalkZMP.h"
#include "skills/SkillsFixture.h"
#include "world/Ball.h"
#include "world/LocalizerV2.h"
#include "world/WorldState.h"

namespace {

float netOut[22];
float lastSprintIn[80], lastKickIn[80];
int sprintCalls = 0, kickCalls = 0;
// Keeps a copy of the inputs, because the pointer is not known to stay valid after the call.
float* sprintNet(const float* in) {
  std::copy(in, in + 80, lastSprintIn);
  ++sprintCalls;
  return netOut;
}
float* kickNet(const float* in) {
  std::copy(in, in + 80, lastKickIn);
  ++kickCalls;
  return netOut;
}
float* gaitNet(const float*) { return netOut; }
float auxNet(float*, bool) { return 0; }

class NeuralSprintRotTest : public skills_test::SkillsTest {
 protected:
  void SetUp() override {
    SkillsTest::SetUp();
    // The skill refuses robot type 0, so type 4 is loaded for the test and TearDown puts type 0
    // back for tests that follow.
    testing_support::loadRobot(4);
    for (float& v : netOut) v = 0;
    sprintCalls = kickCalls = 0;
    WorldState& ws = world();
    ws.myPosition = Vector(0, 0);
    ws.headYawAtVision = ws.headPitchAtVision = 0;
    ws.ball->relativePosition = Vector3f(5, 0, 0);
    // A hook left by one test would change what the localiser does in the next, so it is cleared
    // on both sides.
    loc().testHook = nullptr;
  }
  void TearDown() override {
    loc().testHook = nullptr;
    testing_support::loadRobot(0);
  }
  static LocalizerV2& loc() { return Singleton<LocalizerV2>::getInstance(); }
  static NeuralSprintRot make() {
    NeuralSprintRot s(&sprintNet, &kickNet, &gaitNet, &auxNet);
    s.setVar("x", 5);
    s.setVar("y", 1);
    return s;
  }
  // Recent displacement of the localiser over the last three fixes.
  static void moving(float dx, float dy) {
    LocalizerV2& l = loc();
    l.position_history_index = 5;
    for (Vector3f& p : l.position_history) p = Vector3f(0, 0, 0);
    l.position_history[4] = Vector3f(dx, dy, 0);
  }
  std::string cycle(NeuralSprintRot& s) {
    testing_support::takeCycleText();
    s.execute();
    sent = Singleton<Actions>::getInstance().jointSpeeds;
    return testing_support::takeCycleText();
  }
  std::vector<float> sent;
};

TEST_F(NeuralSprintRotTest, KickStartsOnlyNearAndAheadBall) {
  struct Case {
    float ballDistance;
    Vector ballAt;
    Vector moved;
    int phase;
  };
  // Distance and direction come from different ball fields and are set apart: the relative
  // position decides "nearer than 1 m", the world position gives the angle to the direction of
  // travel. The angle limit lies between atan(0.28 / 0.5) = 0.51 and atan(0.3 / 0.5) = 0.54.
  // Without movement, or with the ball on the own position, there is no direction to compare and
  // the sprint goes on.
  const Case cases[] = {
      {0.99f, Vector(0.9f, 0), Vector(1, 0), 3},
      {1.0f, Vector(0.9f, 0), Vector(1, 0), 2},     // exactly 1 m: not yet
      {0.99f, Vector(0.5f, 0.28f), Vector(1, 0), 3},  // 0.51 rad off
      {0.99f, Vector(0.5f, 0.3f), Vector(1, 0), 2},   // 0.54 rad off
      {0.99f, Vector(0.9f, 0), Vector(0, 0), 2},      // not moving
      {0.99f, Vector(0, 0), Vector(1, 0), 2},         // ball on the own position
  };
  for (const Case& c : cases) {
    NeuralSprintRot s = make();
    s.init();
    world().ball->relativePosition = Vector3f(c.ballDistance, 0, 0);
    world().ball->position = Vector3f(c.ballAt.x, c.ballAt.y, 0);
    moving(c.moved.x, c.moved.y);
    s.phase = 2;
    s.waitSwitch = true;
    cycle(s);
    EXPECT_EQ(s.phase, c.phase) << c.ballDistance << " " << c.ballAt.x << "," << c.ballAt.y;
  }
}

TEST_F(NeuralSprintRotTest, DeviationIsClampedSignedByTheSideAndWaitsForASwitch) {
  NeuralSprintRot s = make();
  s.init();
  // The own position is (0, 0), so a past at (-1, 0) means travel along +x and the deviation is
  // simply the bearing of the target.
  for (Vector& p : s.posHistory) p = Vector(-1, 0);  // travelling along +x
  // Before any target was taken: 0, and the variables are not read.
  s.gait.obs[79] = 3;
  EXPECT_EQ(s.get_sym_dev(), 0.0f);
  EXPECT_EQ(s.sync_target.x, 50.0f);
  struct Case {
    float tx, ty;
    int unmirrored;
    float dev;
  };
  // The bearing of (1, 5) is about 79 degrees and clamps to 10; its sign turns with the side. The
  // last target is nearly ahead: atan(0.1 / 5) = 1.1458 degrees passes unclamped.
  for (const Case& c : {Case{1, 5, 1, -10}, Case{1, 5, 0, 10}, Case{1, -5, 0, -10}, Case{5, 0.1f, 1, -1.1457628f}}) {
    s.setVar("x", c.tx);
    s.setVar("y", c.ty);
    // An observation of 0 here marks the step switch at which the target variables are read; with
    // 3, as above, the old target stays.
    s.gait.obs[79] = 0;
    s.gait.unmirrored = c.unmirrored;
    for (Vector& p : s.posHistory) p = Vector(-1, 0);
    EXPECT_NEAR(s.get_sym_dev(), c.dev, 1e-3f) << c.tx << "," << c.ty << " side " << c.unmirrored;
  }
  // The sprint input carries 0 until the first step switch after the warm-up.
  NeuralSprintRot t = make();
  t.init();
  t.phase = 2;
  t.waitSwitch = true;
  cycle(t);  // the observation counts obs[79] up: no switch
  EXPECT_EQ(lastSprintIn[2], 0.0f);
  EXPECT_EQ(t.sync_target.x, 50.0f);
}

TEST_F(NeuralSprintRotTest, RingAdvancesOnlyWithAFreshFix) {
  NeuralSprintRot s = make();
  s.init();
  world().myPosition = Vector(2, 3);
  // An empty hook makes run() pass without producing a fix.
  loc().testHook = [](LocalizerV2&) {};
  loc().run();  // clears the fresh flag
  s.update_pos_history();
  EXPECT_EQ(s.posIndex, 0);
  loc().publishPose(Matrix4D(), Vector3f(2, 3, 0.5f));
  // One published pose stays fresh until the next run(), so the six updates each write an entry.
  // The ring has six places, which brings the index back to 0 with entry 5 filled.
  for (int k = 0; k < 6; ++k) s.update_pos_history();
  EXPECT_EQ(s.posIndex, 0);
  EXPECT_EQ(s.posHistory[5].x, 2.0f);
}

TEST_F(NeuralSprintRotTest, KickEstimateMovesInThirdsAndStopsInTheTwentiethCycle) {
  NeuralSprintRot s = make();
  s.init();
  s.phase = 3;
  world().ball->relativePosition = Vector3f(1, 0, 0);
  loc().commit_everything();  // a fix this cycle
  cycle(s);
  EXPECT_FLOAT_EQ(lastKickIn[37], 1.0f);
  world().ball->relativePosition = Vector3f(0.7f, 0.3f, 0);
  // The estimate goes from 1 to 0.7 in three equal parts of 0.1 and then holds, while y rises from
  // 0 to 0.3 in the same way.
  const float expected[] = {0.9f, 0.8f, 0.7f, 0.7f};
  for (int k = 0; k < 4; ++k) {
    // The first round still uses the fix from before the loop; each run() then raises the count of
    // cycles since that fix, which sets how many thirds are covered.
    if (k > 0) loc().run();  // no fix: one more cycle since the last
    ASSERT_EQ(loc().cycles_since_update, k);
    cycle(s);
    EXPECT_NEAR(lastKickIn[37], expected[k], 1e-5f) << k;
    EXPECT_NEAR(lastKickIn[38], expected[k] == 0.7f ? 0.3f : (k + 1) * 0.1f, 1e-5f) << "y negated twice";
    EXPECT_EQ(lastKickIn[0], static_cast<float>(k + 1));
  }
  while (!s.finished()) {
    // Ends the test if the kick does not finish; the kick network is expected to be called 20
    // times in total.
    ASSERT_LT(kickCalls, 25);
    const std::string text = cycle(s);
    if (s.finished()) {
      EXPECT_EQ(kickCalls, 20);
      EXPECT_EQ(count(text, "("), 22);
      for (int j = 2; j <= 23; ++j) EXPECT_EQ(sent[j], 0.0f) << j;
    }
  }
  // Once finished, a further execute() sends nothing.
  EXPECT_EQ(cycle(s), "");
}

TEST_F(NeuralSprintRotTest, TimelineFromPostureThroughWarmUp) {
  NeuralSprintRot s = make();
  // Body at the policy's posture: reached in the first cycle.
  for (int c = 0; c < 22; ++c) setAngle(c + 2, SYM_MLZ5_R4_C::kPosture[c]);
  testing_support::takeCycleText();
  s.init();
  const std::string head = testing_support::takeCycleText();
  // init() itself already sends two joint commands, before the first cycle.
  EXPECT_EQ(count(head, "("), 2);
  int cycles = 0;
  while (s.phase == 0) {
    const std::string text = cycle(s);
    EXPECT_EQ(count(text, "("), 22);
    for (int j = 2; j <= 23; ++j) EXPECT_EQ(sent[j], 0.0f);
    ASSERT_LT(++cycles, 100);
  }
  // The phase keeps its 32 cycles even though the posture is reached at once.
  EXPECT_EQ(cycles, 32);
  int warm = 0;
  while (s.phase == 1) {
    // The head is released ten cycles before the warm-up ends: locked for rounds 0 to 58, free for
    // 59 to 68.
    EXPECT_EQ(s.getVar("lockhead", -1), warm < 59 ? 1.0f : 0.0f) << warm;
    EXPECT_EQ(count(cycle(s), "("), 22);
    ++warm;
  }
  EXPECT_EQ(warm, 69);
  EXPECT_EQ(s.phase, 2);
  EXPECT_TRUE(s.waitSwitch);
}

// Started while the player's walk steps (the walk-kick path turns on the walk, then starts the skill), it steps on
// in place on that walk before its posture, as the sprint and the run do; from a stand it starts as before.
TEST_F(NeuralSprintRotTest, StartWhileTheWalkStepsStepsOnInPlaceFirst) {
  struct Case {
    const char* what;
    float idleSeconds;  // since the walk last stepped
    int leadIn;         // cycles before the posture
  };
  const Case cases[] = {
      {"walking", 0.02f, 40},
      {"stopped a second ago", 1.0f, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    world().clockTime = 10;
    OmniWalkZMP walking;
    walking.init();
    for (int k = 0; k < 30; ++k) {
      walking.setWalkParameter(0.14, 0.05, 0, 0, true);
      walking.execute();
      world().clockTime += 0.02f;
    }
    // The loop has already moved the clock 0.02 s past the last step, so that much is taken off
    // the idle time.
    world().clockTime += c.idleSeconds - 0.02f;
    // The joints stay on the posture during the lead-in because nothing here moves the body, so
    // the posture phase can pass afterwards.
    for (int j = 0; j < 22; ++j) setAngle(j + 2, SYM_MLZ5_R4_C::kPosture[j]);
    NeuralSprintRot s = make();
    s.setHandoverWalk(&walking);
    s.init();
    EXPECT_EQ(s.phase, -c.leadIn);
    const double planned = walking.stepStartTime;
    for (int k = 0; k < c.leadIn; ++k) {
      EXPECT_GT(count(cycle(s), "("), 0) << "the walk sends its joints";
      world().clockTime += 0.02f;
    }
    EXPECT_EQ(s.phase, 0);
    // A later step start time shows that this walk was stepped on; from a stand it must stay
    // untouched.
    EXPECT_EQ(walking.stepStartTime > planned, c.leadIn > 0) << "the lead-in steps the walk it continues";
    int cycles = 0;
    while (s.phase == 0 && cycles < 100) {
      cycle(s);
      ++cycles;
    }
    EXPECT_EQ(s.phase, 1) << "then the posture and the warm-up";
    EXPECT_FALSE(s.finished());
  }
}

TEST_F(NeuralSprintRotTest, OtherRobotTypesAreRefused) {
  testing_support::loadRobot(0);
  NeuralSprintRot s = make();
  s.init();
  EXPECT_TRUE(s.finished());
  EXPECT_EQ(testing_support::takeCycleText(), "");
  for (int k = 0; k < 5; ++k) EXPECT_EQ(cycle(s), "");
}

}  // namespace
