// The approach-and-kick skills: direction to speed, the walk commands of the
// path controller, the kick window, the tuning variant's gates and rules, and
// the construction of every kick skill from the embedded files.
#include <gtest/gtest.h>

#include <cmath>

#include "KickFixture.h"
#include "geometry/Angle.h"
#include "skills/ForwardKick.h"
#include "skills/OmniDirectionalKick.h"
#include "skills/OmniDirectionalWalk.h"
#include "skills/SHMUKick.h"
#include "skills/fastKickOptSkill.h"
#include "skills/kickToTarget.h"
#include "world/GameState.h"

namespace {

using kicks_test::CountingBehavior;
using kicks_test::KickTest;

class ApproachKickTest : public KickTest {};

TEST_F(ApproachKickTest, EverySkillBuildsFromTheEmbeddedFiles) {
  for (unsigned int type : {0u, 2u, 4u}) {
    testing_support::loadRobot(type);
    kickToTarget approach;
    EXPECT_EQ(approach.getName(), "kickTotarget");
    EXPECT_EQ(approach.kick->getName(), "superKick");
    EXPECT_FLOAT_EQ(approach.minX, type == 4 ? 0.185f : 0.165f);
    EXPECT_FLOAT_EQ(approach.maxX, type == 4 ? 0.21f : 0.19f);
    EXPECT_FLOAT_EQ(approach.backDist, type == 4 ? 0.21f : 0.18f);
    EXPECT_FLOAT_EQ(approach.maxY, 0.025f);
    EXPECT_EQ(approach.current, &approach.walk);
    fastKickOptSkill tuning;
    EXPECT_EQ(tuning.kick->getName(), "actualKickBehavior");
    EXPECT_FLOAT_EQ(tuning.stepDuration, 0.32f);
  }
  testing_support::loadRobot(0);
  ForwardKick forward;
  EXPECT_EQ(forward.chosenKick, forward.rightKick);
  EXPECT_FALSE(forward.finished());
  OmniDirectionalKick omni;
  omni.init();
  EXPECT_EQ(omni.paramTable.size(), 32u);
  SHMUKick shmu;
  EXPECT_NE(shmu.kickLeft, nullptr);
  EXPECT_NE(shmu.kickRight, nullptr);
  OmniDirectionalWalk walk;
  EXPECT_EQ(walk.getName(), "OWalk");
  EXPECT_STREQ(kickToTarget::getRobotTypeBehavior("movs/type%d/kick/superKick.xml"), "movs/type0/kick/superKick.xml");
}

TEST_F(ApproachKickTest, DirectionToSpeed) {
  struct Case {
    float theta, x, y;
  };
  const Case cases[] = {{0, 0.7f, 0}, {90, 0, 0.6f}, {-90, 0, -0.6f}, {180, -0.5f, 0}, {45, 0.7f, 0.7f},
                        {30, 0.7f, 0.7f * 0.57735f}, {-135, -0.5f, -0.5f}};
  for (const Case& c : cases) {
    const Vector v = kickToTarget::thetaToSpeed(0.7f, -0.5f, 0.6f, -0.6f, c.theta);
    EXPECT_NEAR(v.getX(), c.x, 1e-5f) << c.theta;
    EXPECT_NEAR(v.getY(), c.y, 1e-5f) << c.theta;
  }
  EXPECT_EQ(kickToTarget::whatregion(0), 1);
  EXPECT_EQ(kickToTarget::whatregion(180), 2);
  EXPECT_EQ(kickToTarget::whatregion(-90), 3);
  EXPECT_EQ(kickToTarget::whatregion(-91), 4);
  EXPECT_EQ(kickToTarget::whatregion(-180), 1);
}

TEST_F(ApproachKickTest, PathControllerCommands) {
  kickToTarget skill;
  struct Case {
    float heading, turn;
  };
  const Case cases[] = {{30, 17.85f}, {10, 8.4f}, {-30, -17.85f}, {0, 0}, {21, 17.64f}};
  for (const Case& c : cases) {
    skill.pathController(Vector(), 0, Vector(1, 0), 2, false, 0, c.heading);
    EXPECT_NEAR(skill.lastWalkCommand.turn, c.turn, 1e-4f) << c.heading;
    EXPECT_DOUBLE_EQ(skill.lastWalkCommand.period, 0.14);
    EXPECT_NEAR(skill.lastWalkCommand.x, 0.7 * 1.6 * 0.14 * 0.5, 1e-6);
  }
  EXPECT_EQ(skill.current, &skill.walk);
  EXPECT_DOUBLE_EQ(skill.walk.stepHeight, 0.07);
  EXPECT_DOUBLE_EQ(skill.walk.comHeight, 0.2);
  // Speed 0.5 halves the maxima; speeds above 1 use those of 1.
  skill.pathController(Vector(), 0, Vector(1, 0), 0.5f, false, 0, 0);
  EXPECT_NEAR(skill.lastWalkCommand.x, 0.35 * 1.6 * 0.14 * 0.5, 1e-6);
  skill.pathController(Vector(), 0, Vector(0, 1), 0.5f, false, 0, 0);
  EXPECT_NEAR(skill.lastWalkCommand.y, -0.3 * 0.14 * 0.5, 1e-6);
  skill.pathController(Vector(), 0, Vector(0, 1), 1, false, 0, 0);
  EXPECT_NEAR(skill.lastWalkCommand.y, -0.6 * 0.14 * 0.5, 1e-6);
  // Toward a point: the turn follows its direction.
  skill.pathController(Vector(), 0, Vector(1, 0.0874887f), 2, true, 0, 0);
  EXPECT_NEAR(skill.lastWalkCommand.turn, 4 * 5 * 1.5 * 0.14, 1e-3);
  skill.walkCall(1, 0, 100, 0, 0.05, 0.2);
  EXPECT_NEAR(skill.lastWalkCommand.turn, 127.5 * 0.2, 1e-6);
  EXPECT_NEAR(skill.lastWalkCommand.x, 1.6 * 0.2 * 0.5, 1e-6);
  EXPECT_DOUBLE_EQ(skill.walk.stepHeight, 0.05);
}

// Robot at the origin with the given heading; ball 0.18 m ahead of the
// kicking-foot point; target far away in the direction `dir`.
struct Window {
  Vector ball, target;
};
Window windowFor(kickToTarget& skill, float heading, float dir) {
  Singleton<WorldState>::getInstance().getMe()->orientation = heading;
  const Vector foot = Vector(0, skill.footOffset).rotate(heading);
  const Vector ball = foot + Vector(0.18f, 0).rotate(heading);
  return {ball, ball + Vector(10, 0).rotate(dir)};
}

TEST_F(ApproachKickTest, KickWindowNeedsBothAlignmentsWithinFiveDegrees) {
  kickToTarget skill;
  Window w = windowFor(skill, 0, 0);
  EXPECT_TRUE(skill.kickCondition(w.ball, w.target));
  w = windowFor(skill, 0, 6);
  EXPECT_FALSE(skill.kickCondition(w.ball, w.target));
  w = windowFor(skill, 0, -4);
  EXPECT_TRUE(skill.kickCondition(w.ball, w.target));
  // The robot turned 6 degrees against a window that is otherwise met.
  w = windowFor(skill, 6, 6);
  const Window turned{w.ball, w.ball + Vector(10, 0)};
  EXPECT_FALSE(skill.kickCondition(turned.ball, turned.target));
  // Facing 179 degrees with the target at -179: 2 degrees apart the short way round.
  w = windowFor(skill, 179, -179);
  EXPECT_TRUE(skill.kickCondition(w.ball, w.target));
  // Ball too near or too far ahead of the foot.
  w = windowFor(skill, 0, 0);
  EXPECT_FALSE(skill.kickCondition(w.ball + Vector(0.02f, 0), w.target + Vector(0.02f, 0)));
  EXPECT_FALSE(skill.kickCondition(w.ball - Vector(0.02f, 0), w.target - Vector(0.02f, 0)));
}

TEST_F(ApproachKickTest, WalkPoseKickStepInTurn) {
  WorldState& ws = world();
  const Vector3f savedFinal = ws.ball->finalPosition;
  const Vector savedBall = ws.ballPosition;
  ws.setSide("left");
  kickToTarget skill;
  skill.init();
  // Far from the window: the approach walks.
  ws.ball->finalPosition = Vector3f(1, 0, 0);
  ws.ballPosition = Vector(1, 0);
  skill.lastWalkCommand.period = 0;
  skill.execute();
  EXPECT_EQ(skill.current, &skill.walk);
  EXPECT_DOUBLE_EQ(skill.lastWalkCommand.period, 0.14);
  // In the window, facing the goal: pose, then the kick step of the preview walk.
  ws.myPosition = Vector(0, -skill.footOffset);
  ws.ball->finalPosition = Vector3f(0.18f, 0, 0);
  ws.ballPosition = Vector(0.18f, 0);
  skill.execute();
  EXPECT_EQ(skill.current, &skill.pose);
  skill.execute();
  EXPECT_EQ(skill.current, &skill.kickWalk);
  EXPECT_EQ(skill.kickWalk.target, Vector(15, 0));
  commands();
  ws.ball->finalPosition = savedFinal;
  ws.ballPosition = savedBall;
  ws.myPosition = Vector(0, 0);
}

TEST_F(ApproachKickTest, TuningRules) {
  struct Case {
    float in, out;
  };
  const Case durations[] = {{0.30f, 0.32f}, {0.333f, 0.34f}, {0.35f, 0.36f}, {0.36f, 0.36f}, {0.32f, 0.32f},
                            {0.371f, 0.38f}, {-1, 0.32f}};
  for (const Case& c : durations) EXPECT_FLOAT_EQ(fastKickOptSkill::roundStepDuration(c.in), c.out) << c.in;
  EXPECT_FLOAT_EQ(fastKickOptSkill::clampStepAngle(2.0f), 1.5707964f);
  EXPECT_FLOAT_EQ(fastKickOptSkill::clampStepAngle(-1.0f), -0.7853982f);
  EXPECT_FLOAT_EQ(fastKickOptSkill::clampStepAngle(0.3f), 0.3f);
}

class TuningKickTest : public KickTest {
 protected:
  void SetUp() override {
    KickTest::SetUp();
    WorldState& ws = world();
    savedRelative = ws.ball->relativePosition;
    savedFinal = ws.ball->finalPosition;
    ws.setSide("left");
    // Ball ahead of the right foot in the torso frame, goal straight ahead.
    ws.ball->relativePosition = Vector3f(0.2f, -0.05f, 0);
    ws.ball->finalPosition = Vector3f(0, 0, 0);
    ws.gameState->clockTime = 1;
    ws.lastVisionTime = 0.98f;
  }
  void TearDown() override {
    world().ball->relativePosition = savedRelative;
    world().ball->finalPosition = savedFinal;
    KickTest::TearDown();
  }
  Vector3f savedRelative, savedFinal;
};

TEST_F(TuningKickTest, PoseStartsOnlyInAVisionCycleAndTheCrouchWaitsForStillness) {
  fastKickOptSkill skill;
  skill.init();
  ASSERT_EQ(skill.convertBallFromHeadToTorso_opti().getY(), 0.05f);
  skill.execute();
  EXPECT_EQ(skill.current, &skill.walk);
  commands();
  world().lastVisionTime = world().gameState->clockTime;
  skill.execute();
  EXPECT_EQ(skill.current, &skill.pose);

  CountingBehavior crouch;
  skill.zeroPose = &crouch;
  // The 0.06 s pose runs its cycles, then the crouch starts.
  int cycles = 0;
  while (skill.current == &skill.pose && cycles < 10) {
    skill.execute();
    ++cycles;
  }
  EXPECT_EQ(cycles, 3);
  EXPECT_EQ(skill.current, &crouch);
  EXPECT_EQ(crouch.inits, 1);
  EXPECT_EQ(crouch.executes, 1);
  crouch.done = true;
  skill.stepDuration = 0.333f;
  for (const Vector3f& gyro : {Vector3f(5, 0, 0), Vector3f(0, -7, 0), Vector3f(0, 0, 5.5f)}) {
    model().setGyroRate(gyro);
    skill.execute();
    EXPECT_EQ(skill.current, &crouch);
  }
  EXPECT_EQ(crouch.executes, 4);
  EXPECT_FLOAT_EQ(skill.stepDuration, 0.333f);  // nothing placed or queued yet
}

TEST_F(TuningKickTest, HeadingTestTakesTheShortWayRound) {
  fastKickOptSkill skill;
  skill.init();
  world().lastVisionTime = world().gameState->clockTime;
  // Beyond the goal line the goal lies at 180 degrees; facing -179 is 1 degree off.
  world().ball->finalPosition = Vector3f(16, 0, 0);
  world().getMe()->orientation = -179;
  skill.execute();
  EXPECT_EQ(skill.current, &skill.pose);
  commands();
}

}  // namespace
