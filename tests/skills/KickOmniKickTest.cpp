// The omnidirectional kick on the type 0 body standing at the origin.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "KickFixture.h"
#include "skills/OmniDirectionalKick.h"

namespace {

using kicks_test::KickTest;

// Plans and plays the omnidirectional kick against a simulated clock and checks the foot choice,
// the control points, the leg angles and the joint speeds sent. A test places the ball relative to
// an ankle, calls init and then computeTrajectory, and steps execute while moving the world's
// clock; init must come first because it drops an earlier plan. The joint commands are read back
// from the text of each cycle. Feet are coded 1 for left, 0 for right and -1 for none.
class OmniKickTest : public KickTest {
 protected:
  void SetUp() override {
    KickTest::SetUp();
    savedBall = world().ball->position;
  }
  void TearDown() override {
    world().ball->position = savedBall;
    KickTest::TearDown();
  }

  // Ball placed relative to an ankle in the kick's frame; target 1 m beyond
  // it at a2 degrees. Returns the target's field position.
  Vector3f place(int ankleJoint, const Vector3f& offset, float a2) {
    // A throwaway kick supplies the ankle positions, so the offset is measured in the same frame
    // the planner uses. The target passed here has no influence on the ankles.
    OmniDirectionalKick probe;
    probe.computeRelativePositions(Vector3f());
    const Vector3f ankle = ankleJoint == 12 ? probe.leftAnkle : probe.rightAnkle;
    const Vector3f ball = ankle + offset;
    // The kick's frame has y mirrored against the field, so ball and target both go through the
    // fixture's conversion.
    world().ball->position = fieldFromKickFrame(ball);
    const double r = a2 * M_PI / 180;
    return fieldFromKickFrame(ball + Vector3f(std::cos(r), std::sin(r), 0));
  }

  void at(float t) { world().clockTime = t; }

  Vector3f savedBall;
};

TEST_F(OmniKickTest, SpeedFactor) {
  // The values lie on one line, 1.6375 - 3.75 * distance: at 0.17 this gives 1 and at 0.25 it
  // gives 0.7. Outside 0 to 0.25 the end values hold.
  EXPECT_FLOAT_EQ(OmniDirectionalKick::speedFactor(0), 1.6375f);
  EXPECT_FLOAT_EQ(OmniDirectionalKick::speedFactor(0.17f), 1);
  EXPECT_FLOAT_EQ(OmniDirectionalKick::speedFactor(0.25f), 0.7f);
  EXPECT_FLOAT_EQ(OmniDirectionalKick::speedFactor(0.3f), 0.7f);
  EXPECT_FLOAT_EQ(OmniDirectionalKick::speedFactor(-0.1f), 1.6375f);
}

TEST_F(OmniKickTest, RelativePositionsPutTheLeftFootAtPositiveY) {
  OmniDirectionalKick kick;
  kick.computeRelativePositions(Vector3f(1, 0, 0));
  EXPECT_NEAR(kick.leftAnkle.y, 0.055f, 1e-4f);
  EXPECT_NEAR(kick.rightAnkle.y, -0.055f, 1e-4f);
  EXPECT_NEAR(kick.leftAnkle.z, -0.22f, 1e-4f);  // straight legs
  // Turned by the heading: facing +90 degrees, the point 1 m that way lies ahead.
  world().getMe()->orientation = 90;
  // The kick measures from the midpoint of the hip joints, so the target is built from that point
  // to be exactly 1 m away.
  const Vector3f hip = Vector3f::determineMidpoint(jointPos(3), jointPos(2));
  kick.computeRelativePositions(hip + Vector3f(0, 1, 0));
  EXPECT_NEAR(kick.targetRel.x, 1, 1e-5f);
  EXPECT_NEAR(kick.targetRel.y, 0, 1e-5f);
}

TEST_F(OmniKickTest, FootChoice) {
  OmniDirectionalKick kick;
  struct Case {
    Vector3f left, right, ball, target;
    int foot;
  };
  // In the first case the ball is about 0.21 m from the left ankle and 0.40 m from the right. The
  // line from ankle to ball is off the target direction by about 14 degrees for the left and 7 for
  // the right, so right is expected. The last case uses fractions that are exact in binary, so
  // both squared distances are exactly 0.11328125 and the tie is real.
  const Case cases[] = {
      // Inside the band the angle test decides, not the nearer ankle.
      {{0, 0.05f, 0}, {-0.2f, -0.05f, 0}, {0.2f, 0, 0}, {1, 0, 0}, 0},
      // Both ankles 0.4 m away.
      {{0, 0.055f, 0}, {0, -0.055f, 0}, {0.4f, 0.055f, 0.0f}, {1, 0, 0}, -1},
      // Outside the band the nearer ankle kicks.
      {{0, 0.055f, 0}, {0, -0.055f, 0}, {0.1f, 0.2f, 0}, {1, 0, 0}, 1},
      {{0, 0.055f, 0}, {0, -0.055f, 0}, {0.1f, -0.2f, 0}, {1, 0, 0}, 0},
      // Outside the band at equal distances with equal angles: the left foot.
      {{0, 0.0625f, 0.125f}, {0, -0.0625f, -0.125f}, {0.125f, 0.25f, -0.125f}, {1, 0.5f, -0.25f}, 1},
  };
  for (const Case& c : cases) {
    // The positions are written straight into the kick, so the choice is tested apart from the
    // robot's posture.
    kick.leftAnkle = c.left;
    kick.rightAnkle = c.right;
    kick.ballRel = c.ball;
    kick.targetRel = c.target;
    EXPECT_EQ(kick.chooseFoot(Vector3f()), c.foot) << c.ball;
  }
  // The 0.4 m case is really 0.4 m from both.
  EXPECT_NEAR((cases[1].ball - cases[1].left).length(), 0.4f, 1e-6f);
  EXPECT_GE((cases[1].ball - cases[1].right).length(), 0.4f);
}

TEST_F(OmniKickTest, NoPlanWithoutAFootOrADirection) {
  OmniDirectionalKick kick;
  kick.init();
  // A ball 1 m ahead is beyond the reach of both ankles, so planning reports -1 and leaves no foot
  // chosen.
  world().ball->position = fieldFromKickFrame(Vector3f(1, 0, -0.4f));
  EXPECT_EQ(kick.computeTrajectory(Vector3f(5, 0, 0)), -1);
  EXPECT_EQ(kick.kickFoot, -1);
  const Vector3f target = place(13, Vector3f(0.15f, 0, 0), 0);
  EXPECT_EQ(kick.computeTrajectory(world().ball->position), -1);  // target at the ball
  // The same ball with a target 1 m beyond it does give a plan, which shows that the missing
  // direction caused the failure above.
  EXPECT_EQ(kick.computeTrajectory(target), 0);
  // Without a plan the kick ends at once and sends nothing.
  kick.init();
  kick.execute();
  EXPECT_TRUE(kick.finished());
  EXPECT_TRUE(commands().empty());
}

TEST_F(OmniKickTest, PlanningTwiceGivesTheSamePathAndKeepsTheTable) {
  OmniDirectionalKick kick;
  kick.init();
  const Vector3f target = place(13, Vector3f(0.02f, -0.1f, 0), 100);
  ASSERT_EQ(kick.computeTrajectory(target), 0);
  EXPECT_EQ(kick.kickFoot, 0);
  ASSERT_EQ(kick.param, &kick.paramTable[2]);
  const Vector3f c1 = kick.ctrlPoint1, c3 = kick.ctrlPoint3;
  // The ball is about 0.102 m from the ankle, which gives a factor of about 1.255 and so a planned
  // hP1 of about 0.01255.
  const float k = OmniDirectionalKick::speedFactor(std::sqrt(0.02f * 0.02f + 0.1f * 0.1f));
  EXPECT_NEAR(kick.plannedRow.hP1, 0.01f * k, 1e-6f);
  // Planning again must start from the unscaled table row. If the factor were written into the
  // table, hP1 would be scaled twice, to about 0.0158, and the path would change.
  ASSERT_EQ(kick.computeTrajectory(target), 0);
  EXPECT_EQ(kick.ctrlPoint1, c1);
  EXPECT_EQ(kick.ctrlPoint3, c3);
  EXPECT_FLOAT_EQ(kick.paramTable[2].hP1, 0.01f);
  EXPECT_FLOAT_EQ(kick.paramTable[2].hP3, 0.02f);
  // Control points: behind the ball by a, beyond it by b, shifted back by footOffset.
  const Vector3f ball = kick.ballRel;
  EXPECT_NEAR(kick.ctrlPoint2.x, ball.x - 0.025f, 1e-6f);
  EXPECT_NEAR(kick.ctrlPoint3.y, ball.y + 0.4f * std::sin(100 * M_PI / 180), 1e-4f);
  EXPECT_NEAR(kick.ctrlPoint0.z, kick.footStart.z + 0.03f, 1e-6f);
  EXPECT_NEAR(kick.endTime, 2.2f, 1e-5f);
}

TEST_F(OmniKickTest, RowWithDurationPointThreeEndsJustAfterTwoPointTwoSeconds) {
  OmniDirectionalKick kick;
  at(0);
  kick.init();
  ASSERT_EQ(kick.computeTrajectory(place(13, Vector3f(0.02f, -0.1f, 0), 100)), 0);
  ASSERT_EQ(kick.param->descricao, "zone1dir3");
  int lastCycle = -1;
  for (int i = 0; i <= 120; ++i) {
    const float t = i * 0.02f;
    at(t);
    kick.execute();
    // The result is unused; the call takes this cycle's text away so that it does not pile up.
    commands();
    ASSERT_EQ(kick.finished(), t > kick.endTime) << t;
    if (kick.finished() && lastCycle < 0) lastCycle = i;
  }
  // Cycle 110 is at 2.2 s, which does not yet exceed the end time. Cycle 111, at 2.22 s, is the
  // first that does.
  EXPECT_EQ(lastCycle, 111);
}

TEST_F(OmniKickTest, StanceShiftsBothFeetTowardTheKickingSide) {
  OmniDirectionalKick kick;
  at(0);
  kick.init();
  ASSERT_EQ(kick.computeTrajectory(place(12, Vector3f(0.02f, 0.1f, 0), -100)), 0);
  ASSERT_EQ(kick.kickFoot, 1);
  // At this moment half of the full sideways shift of 0.065 is reached: the ankles move from 0.055
  // and -0.055 by 0.0325 to 0.0875 and -0.0225. Their height of -0.2 against -0.22 for straight
  // legs means bent knees.
  at(0.35f);
  kick.execute();
  // Minus 3 degrees in radians.
  const Vector3f pitch(-0.05235988f, 0, 0);
  const std::vector<float> left = kick.legInvKin(1, Vector3f(-0.02f, 0.0875f, -0.2f), pitch);
  const std::vector<float> right = kick.legInvKin(0, Vector3f(-0.02f, -0.0225f, -0.2f), pitch);
  for (int i = 0; i < 6; ++i) {
    // Leg angles are interleaved from index 2 on: even entries belong to the left leg, odd ones to
    // the right.
    EXPECT_NEAR(kick.targetAngle[2 + 2 * i], left[i], 1e-3f) << i;
    EXPECT_NEAR(kick.targetAngle[3 + 2 * i], right[i], 1e-3f) << i;
  }
  // The paths are shifted with the body, the plan itself is not.
  EXPECT_NEAR(kick.liftPath.p0.y, kick.footStart.y + 0.065f, 1e-6f);
  EXPECT_NEAR(kick.kickPath.p3.y, kick.ctrlPoint3.y + 0.065f, 1e-6f);
  EXPECT_EQ(kick.param->descricao, "zone1dir7");
  EXPECT_FLOAT_EQ(kick.kickPath.getDuration(), 0.3f);
}

TEST_F(OmniKickTest, HoldsStillBeforeTheStanceAndAfterTheEnd) {
  OmniDirectionalKick kick;
  at(0);
  kick.init();
  ASSERT_EQ(kick.computeTrajectory(place(13, Vector3f(0.02f, -0.1f, 0), 100)), 0);
  for (float t : {0.0f, 0.04f, 0.1f}) {
    at(t);
    kick.execute();
    const std::vector<kicks_test::Command> sent = commands();
    ASSERT_EQ(sent.size(), 16u);
    for (const kicks_test::Command& c : sent) EXPECT_EQ(c.speed, 0) << c.joint;
  }
  // The clock jumps from 0.1 s past the end at about 2.2 s, so the motion between is never played.
  at(2.3f);
  kick.execute();
  std::vector<kicks_test::Command> sent = commands();
  EXPECT_TRUE(kick.finished());
  // Past the end, 22 more commands are sent besides the 16 of the earlier cycles.
  ASSERT_EQ(sent.size(), 22u + 16u);
  for (const kicks_test::Command& c : sent) EXPECT_EQ(c.speed, 0) << c.joint;
  // Being finished does not silence the kick: a further execute still sends the full set with zero
  // speeds.
  at(2.5f);
  kick.execute();
  sent = commands();
  EXPECT_EQ(sent.size(), 38u);
  for (const kicks_test::Command& c : sent) EXPECT_EQ(c.speed, 0) << c.joint;
}

TEST_F(OmniKickTest, WholeKickStaysWithinTheSpeedLimit) {
  OmniDirectionalKick kick;
  at(0);
  kick.init();
  ASSERT_EQ(kick.computeTrajectory(place(13, Vector3f(0.15f, 0, 0), 20)), 0);
  // Guards against a hollow pass: without it, a kick that sent nothing or only zeros would also
  // stay within the limit.
  bool moved = false;
  for (int i = 0; i <= 150; ++i) {
    at(i * 0.02f);
    kick.execute();
    for (const kicks_test::Command& c : commands()) {
      ASSERT_LE(std::fabs(c.speed), 16.1395447f);
      moved = moved || c.speed != 0;
    }
  }
  EXPECT_TRUE(moved);
  EXPECT_TRUE(kick.finished());
}

TEST_F(OmniKickTest, HelpersAndTheSingleLegPose) {
  // Time form: 1 + (3 - 1) * 0.5 / 2 = 1.5. The next call maps 1.5 from the range 1 to 2 onto 10
  // to 20.
  EXPECT_FLOAT_EQ(OmniDirectionalKick::linearInterpolation(1.0f, 3.0f, 0.5f, 2.0f), 1.5f);
  EXPECT_FLOAT_EQ(OmniDirectionalKick::linearInterpolation(1.5f, 1.0f, 2.0f, 10.0f, 20.0f), 15);
  OmniDirectionalKick kick;
  world().deltaTime = 0;
  EXPECT_DOUBLE_EQ(kick.predictEffector(4, 0, 2), 0.5);  // a clock step of 0 counts as 0.02 s
  world().deltaTime = 0.02f;
  // A demand this large is cut to the speed limit, and lastSpeed keeps the cut value.
  EXPECT_FLOAT_EQ(static_cast<float>(kick.predictEffector(4, 0, 400)), 16.1395447f);
  EXPECT_FLOAT_EQ(kick.lastSpeed[4], 16.1395447f);
  kick.kickFoot = 1;
  // The filler 99 shows which entries the call writes. With the left foot kicking, the left leg's
  // entries 6 and 8 are replaced while entry 3, of the right leg, keeps it.
  for (float& a : kick.targetAngle) a = 99;
  kick.computeLegIKold(Vector3f(0, 0.055f, -0.2f), false);
  const std::vector<float> pose = kick.legInvKin(1, Vector3f(0, 0.055f, -0.2f), Vector3f());
  EXPECT_NEAR(kick.targetAngle[6], pose[2], 1e-4f);
  EXPECT_NEAR(kick.targetAngle[8], pose[3], 1e-4f);
  EXPECT_EQ(kick.targetAngle[3], 99);
}

}  // namespace
