// The keyframe forward kick with counting stand-ins for its three motions.
#include <gtest/gtest.h>

#include "KickFixture.h"
#include "physics/BodyPart.h"
#include "skills/ForwardKick.h"

namespace {

using kicks_test::CountingBehavior;
using kicks_test::KickTest;

// Drives the forward kick through its phases with counting behaviours in place of the approach and
// the two foot motions. The kick runs the approach until it reports done, picks a foot from the
// ball's sideways position, starts that motion and ends with it. Ball, feet and fall state come
// from shared singletons, so the tests set them before calling init or execute, and teardown
// restores the ball.
class ForwardKickTest : public KickTest {
 protected:
  void SetUp() override {
    KickTest::SetUp();
    savedBall = world().ballPosition;
    kick.approach = &approach;
    kick.leftKick = &left;
    kick.rightKick = &right;
    feet(Vector3f(0, 0.05f, 0), Vector3f(0, -0.05f, 0));
  }
  void TearDown() override {
    world().ballPosition = savedBall;
    KickTest::TearDown();
  }
  static void feet(const Vector3f& l, const Vector3f& r) {
    model().getBodyPart(Types::LFOOT)->setPosition(l);
    model().getBodyPart(Types::RFOOT)->setPosition(r);
  }

  ForwardKick kick;
  CountingBehavior approach, left, right;
  Vector savedBall;
};

TEST_F(ForwardKickTest, FootNearerTheBallLineKicks) {
  struct Case {
    float ballY;
    Behavior* chosen;
  };
  // The feet are at y = 0.05 and -0.05. A ball at 0.04 is 0.01 from the left line and 0.09 from
  // the right, so left kicks; at 0 the distances tie and right is chosen.
  const Case cases[] = {{0, &right}, {0.04f, &left}, {-0.04f, &right}, {0.3f, &left}};
  for (const Case& c : cases) {
    world().ballPosition = Vector(0.2f, c.ballY);
    kick.init();
    approach.done = true;
    kick.execute();
    EXPECT_EQ(kick.chosenKick, c.chosen) << c.ballY;
    EXPECT_EQ(kick.state, ForwardKick::KICK);
  }
}

TEST_F(ForwardKickTest, ApproachEndsWithoutAKeyframeStep) {
  world().ballPosition = Vector(0.2f, 0);
  kick.init();
  EXPECT_EQ(approach.inits, 1);
  kick.execute();
  EXPECT_EQ(approach.executes, 1);
  approach.done = true;
  kick.execute();
  EXPECT_EQ(approach.executes, 1);
  // The cycle that sees the approach done only initialises the chosen motion; its first step comes
  // one execute later.
  EXPECT_EQ(right.inits, 1);
  EXPECT_EQ(right.executes, 0);
  kick.execute();
  EXPECT_EQ(right.executes, 1);
  right.done = true;
  kick.execute();
  EXPECT_TRUE(kick.finished());
  // A finished motion is noticed before it is stepped again, so the count stays at 1.
  EXPECT_EQ(right.executes, 1);
}

TEST_F(ForwardKickTest, FallEndsItAtOnce) {
  kick.init();
  model().fallen = true;
  kick.execute();
  EXPECT_TRUE(kick.finished());
  EXPECT_EQ(approach.executes, 0);
  kick.init();
  model().fallen = false;
  approach.done = true;
  kick.execute();
  kick.execute();
  model().fallen = true;
  // This test sets no ball position, so it asks the kick which foot was chosen instead of assuming
  // one.
  const int before = kick.chosenKick == &left ? left.executes : right.executes;
  kick.execute();
  EXPECT_TRUE(kick.finished());
  EXPECT_EQ(kick.chosenKick == &left ? left.executes : right.executes, before);
}

TEST_F(ForwardKickTest, MissingKickEndsIt) {
  // A ball at y = 0 selects the right foot, so this is the motion that will be needed.
  kick.rightKick = nullptr;
  world().ballPosition = Vector(0.2f, 0);
  kick.init();
  approach.done = true;
  kick.execute();
  EXPECT_TRUE(kick.finished());
}

TEST_F(ForwardKickTest, KickChecks) {
  world().ballPosition = Vector(0.15f, 0.05f);
  world().myPosition = Vector(0, 0);
  EXPECT_TRUE(ForwardKick::isPossible());
  EXPECT_TRUE(kick.canKickWithThe(Types::LFOOT));
  // Sideways distance only: |0.05 - (-0.05)| = 0.1, whatever the ball's 0.15 ahead.
  EXPECT_NEAR(kick.lateralDeviationFromBallTo(Types::RFOOT), 0.1f, 1e-6f);
  world().ballPosition = Vector(0.15f, 0.2f);
  EXPECT_FALSE(kick.canKickWithThe(Types::LFOOT));  // 0.21 m from the foot
  world().ballPosition = Vector(-0.1f, 0.05f);
  EXPECT_FALSE(kick.canKickWithThe(Types::LFOOT));  // behind
  world().ballPosition = Vector(0.2f, 0);
  // The ball is now about 0.206 m from either foot.
  EXPECT_FALSE(ForwardKick::isPossible());
}

}  // namespace
