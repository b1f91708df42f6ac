// The SHMU kick: foot choice and its codes, the staged foot paths and the
// hand-over to the keyframe kick.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "KickFixture.h"
#include "skills/SHMUKick.h"

namespace {

using kicks_test::CountingBehavior;
using kicks_test::KickTest;

class SHMUKickTest : public KickTest {
 protected:
  void SetUp() override {
    KickTest::SetUp();
    // The world outlives a single test, so the ball's position is kept here and put back in
    // TearDown before the base class cleans up.
    savedBall = world().ball->position;
    world().getMe()->position = Vector3f(0, 0, 0.5f);
  }
  void TearDown() override {
    world().ball->position = savedBall;
    KickTest::TearDown();
  }
  static void ball(float x, float y) { world().ball->position = Vector3f(x, y, 0.04f); }
  Vector3f savedBall;
};

TEST_F(SHMUKickTest, FootChoiceCodes) {
  SHMUKick kick;
  struct Case {
    float bx, by;
    Vector target;
    int code, foot;
  };
  // A refused kick returns a negative code and stores the same code in kickFoot; a feasible one
  // returns 0 and stores 1 for left or 0 for right. In the last three rows the ball lies exactly
  // on the line to the target, at a slope of 0.3 for the refused ones and 0.25 for the accepted
  // one. One kick object serves all rows, so each call must overwrite the previous outcome.
  const Case cases[] = {
      {0.1f, 0, Vector(5, 0), -1, -1},          // too close
      {0.35f, 0, Vector(5, 0), -2, -2},         // too far
      {0.2f, 0, Vector(-5, 0), -3, -3},         // target behind the player
      {0.2f, 0.06f, Vector(4, 1.2f), -4, -4},   // in line, but too far aside
      {0.2f, -0.06f, Vector(4, -1.2f), -4, -4},
      {0.2f, 0.05f, Vector(4, 1.0f), 0, 1},     // just inside: kicked with the left foot
  };
  for (const Case& c : cases) {
    ball(c.bx, c.by);
    EXPECT_EQ(kick.computeParameters(c.target), c.code) << c.bx << " " << c.by;
    EXPECT_EQ(kick.kickFoot, c.foot);
  }
}

TEST_F(SHMUKickTest, StraightKickTakesTheRightFoot) {
  SHMUKick kick;
  ball(0.2f, 0);
  ASSERT_EQ(kick.computeParameters(Vector(5, 0)), 0);
  EXPECT_EQ(kick.kickFoot, 0);
  EXPECT_FLOAT_EQ(kick.kickAngle, -0.6108653f);
  EXPECT_EQ(kick.finalKick, kick.kickLeft);
  // The strike point: 0.125 m from the ball, 20 degrees off the line behind it.
  EXPECT_NEAR(kick.kickPoint.getX(), 0.2f - 0.125f * std::cos(20 * M_PI / 180), 1e-5f);
  // The expected point is about (0.0825, 0.0428) in size; fabs leaves open on which side of the
  // line it lies.
  EXPECT_NEAR(std::fabs(kick.kickPoint.getY()), 0.125f * std::sin(20 * M_PI / 180), 1e-5f);
  EXPECT_EQ(kick.rightPos[2], Vector3f(kick.kickPoint.getX(), kick.kickPoint.getY(), -0.19f));
  EXPECT_FLOAT_EQ(kick.rightOri[3].z, kick.kickAngle);
  // A target a little to the right in the world model's frame: the left foot.
  ASSERT_EQ(kick.computeParameters(Vector(5, 0.5f)), 0);
  EXPECT_EQ(kick.kickFoot, 1);
  EXPECT_EQ(kick.finalKick, kick.kickRight);
  EXPECT_GT(kick.kickAngle, 0);
  EXPECT_EQ(kick.leftPos[2], Vector3f(kick.kickPoint.getX(), kick.kickPoint.getY(), -0.19f));
}

TEST_F(SHMUKickTest, HalfwayThroughTheFirstStage) {
  SHMUKick kick;
  ball(0.2f, 0);
  ASSERT_EQ(kick.computeParameters(Vector(5, 0)), 0);
  // The clock is set before init() because the kick measures its elapsed time from that moment.
  world().clockTime = 3;
  kick.init();
  world().clockTime = 3.6f;
  kick.execute();
  EXPECT_EQ(kick.phase, 1);
  // At 3.6 the kick has run 0.6 s; less the 0.4 s before this stage, 0.2 s of its 0.4 s have
  // passed. Positions and roll should therefore be midway between their end values.
  const float t = 3.6f - 3.0f - 0.4f;  // as the kick measures it
  const Vector3f ori(-0.08726647f / 0.4f * t, 0, 0);
  EXPECT_NEAR(ori.x, -0.04363323f, 1e-6f);
  const Vector3f left = kick.leftPos[0] + (kick.leftPos[1] - kick.leftPos[0]) * (t / 0.4f);
  const Vector3f right = kick.rightPos[0] + (kick.rightPos[1] - kick.rightPos[0]) * (t / 0.4f);
  EXPECT_NEAR(left.y, (0.0275f - 0.015f) / 2, 1e-4f);
  const std::vector<float> l = kick.legIK(1, left, ori);
  const std::vector<float> r = kick.legIK(0, right, ori);
  for (int i = 0; i < 6; ++i) {
    // The legs are interleaved in targetAngle: left leg joint i is at 2 + 2i and right leg joint i
    // at 3 + 2i, which covers 2 to 13.
    EXPECT_NEAR(kick.targetAngle[2 + 2 * i], l[i], 1e-3f) << i;
    EXPECT_NEAR(kick.targetAngle[3 + 2 * i], r[i], 1e-3f) << i;
  }
}

TEST_F(SHMUKickTest, KeyframeKickStartsOnceAndEndsTheSkill) {
  SHMUKick kick;
  CountingBehavior closing;
  kick.kickLeft = &closing;
  ball(0.2f, 0);
  ASSERT_EQ(kick.computeParameters(Vector(5, 0)), 0);
  world().clockTime = 0;
  kick.init();
  float maxSpeed = 0;
  int sentCycles = 0;
  for (int i = 0; i <= 105; ++i) {
    const float t = i * 0.02f;
    world().clockTime = t;
    kick.execute();
    const std::vector<kicks_test::Command> sent = commands();
    if (!sent.empty()) ++sentCycles;
    for (const kicks_test::Command& c : sent) maxSpeed = std::max(maxSpeed, std::fabs(c.speed));
    if (i == 95) { EXPECT_EQ(closing.inits, 0); }  // t = 1.9
    if (i == 100) {                             // t = 2.0
      EXPECT_EQ(closing.inits, 1);
      EXPECT_EQ(kick.phase, 5);
    }
  }
  EXPECT_EQ(closing.inits, 1);
  EXPECT_EQ(closing.executes, 10);
  // The 106 cycles split into 0 to 95, in which the skill sends joint commands, and 96 to 105, the
  // ten executes counted above. The hand-over thus falls at 1.92 s.
  EXPECT_EQ(sentCycles, 96);  // the keyframe kick commands its own joints
  EXPECT_GT(maxSpeed, 1);
  EXPECT_LE(maxSpeed, 6.1395447f);
  EXPECT_FALSE(kick.finished());
  closing.done = true;
  kick.execute();
  EXPECT_TRUE(kick.finished());
  EXPECT_EQ(kick.phase, 6);
  EXPECT_EQ(commands().size(), 18u);
}

TEST_F(SHMUKickTest, NothingRunsWithoutAPlan) {
  SHMUKick kick;
  kick.init();
  kick.execute();
  EXPECT_TRUE(kick.finished());
  EXPECT_TRUE(commands().empty());
  // The lower bound is excluded and the upper one included, so a value on the edge shared by two
  // intervals belongs to the earlier one only.
  EXPECT_TRUE(SHMUKick::isBetween(1, 0, 1));
  EXPECT_FALSE(SHMUKick::isBetween(0, 0, 1));
}

}  // namespace
