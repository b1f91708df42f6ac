// The analytic omnidirectional walk: leg angles from the gait phase, its
// cycle length, and what it hands the joint controller.
#include <gtest/gtest.h>

#include <cmath>

#include "geometry/Angle.h"
#include "physics/JointControl.h"
#include "skills/OmniDirectionalWalk.h"
#include "KickFixture.h"

namespace {

using kicks_test::KickTest;

// Drives a walk object by hand and compares its leg angles, cycle end and joint targets with
// worked values. Parameters go in through setOdwParameters, init starts the cycle, and execute
// sends one phase step to the JointControl singleton, whose contents outlive a test. Two tests
// move gaitPhase themselves to get the angles at a chosen phase.
class AnalyticWalkTest : public KickTest {};

TEST_F(AnalyticWalkTest, StandingCommandSwaysTheHipsOnly) {
  OmniDirectionalWalk walk;
  walk.init();
  float left[6], right[6];
  walk.getLegCurrentAngles(OmniDirectionalWalk::LEFT, left);
  walk.getLegCurrentAngles(OmniDirectionalWalk::RIGHT, right);
  // Left leg at phase pi/2: sway -0.12, roll -0.11; right leg at -pi/2: sway 0.12, roll 0.13.
  EXPECT_NEAR(left[1], Rad2Deg(-0.11f), 1e-3f);
  EXPECT_NEAR(right[1], Rad2Deg(-0.13f), 1e-3f);
  EXPECT_NEAR(left[0], 0, 1e-6f);
  EXPECT_NEAR(right[0], 0, 1e-6f);
  for (const float* leg : {left, right}) {
    // No swing: hip pitch, knee and ankle pitch come from the knee bend alone.
    EXPECT_NEAR(leg[3], -2 * leg[2], 1e-3f);
    for (int i = 0; i < 6; ++i) EXPECT_TRUE(std::isfinite(leg[i]));
  }
}

TEST_F(AnalyticWalkTest, SwingProfile) {
  // k works out as 2 / (3 * pi), about 0.2122: at this slope a straight fall from 1 to -1 takes 3
  // * pi radians.
  const float k = 2 / (6.2831855f * 2 - 3.1415927f);
  EXPECT_NEAR(k, 0.2122066f, 1e-6f);
  EXPECT_EQ(OmniDirectionalWalk::swing(1.5707964f, k), 1.0f);
  // One radian past pi/2 the value has dropped by exactly k, to about 0.788; between -pi/2 and
  // pi/2 the curve is the plain sine.
  EXPECT_NEAR(OmniDirectionalWalk::swing(2.5707964f, k), 1 - k, 1e-6f);
  EXPECT_NEAR(OmniDirectionalWalk::swing(-2.5707964f, k), -1 + k, 1e-6f);
  EXPECT_NEAR(OmniDirectionalWalk::swing(0.5f, k), std::sin(0.5f), 1e-7f);
  EXPECT_NEAR(OmniDirectionalWalk::swing(-1.5707964f, k), -1, 1e-6f);
}

TEST_F(AnalyticWalkTest, OneGaitCycleIsFortyTwoStepsOfPointFifteen) {
  OmniDirectionalWalk walk;
  walk.setOdwParameters(Vector3f(0, 0, 0.3f), 0.15f, false);
  walk.init();
  // 41 steps reach 6.15, still short of 2 * pi (6.283); the 42nd gives 6.30 and ends the cycle.
  for (int i = 0; i < 41; ++i) walk.execute();
  EXPECT_FALSE(walk.finished());
  walk.execute();
  EXPECT_TRUE(walk.finished());
  walk.init();
  EXPECT_FALSE(walk.finished());
}

TEST_F(AnalyticWalkTest, ShouldersHeldUnlessTheArmsAreFree) {
  JointControl& control = Singleton<JointControl>::getInstance();
  OmniDirectionalWalk walk;
  walk.setOdwParameters(Vector3f(0.1f, 0.2f, 0), 0.15f, true);
  walk.init();
  // Two different values, so that a swapped target shows as well as an overwritten one.
  control.setJointTarget(14, 12, -1, -1, -1);
  control.setJointTarget(15, 13, -1, -1, -1);
  walk.execute();
  EXPECT_EQ(control.getJointTarget(14), 12);
  EXPECT_EQ(control.getJointTarget(15), 13);
  walk.setOdwParameters(Vector3f(0.1f, 0.2f, 0), 0.15f, false);
  walk.execute();
  EXPECT_EQ(control.getJointTarget(14), -75);
  EXPECT_EQ(control.getJointTarget(15), -75);
  EXPECT_FLOAT_EQ(control.getKp(14), 0.17453292f);
  EXPECT_FLOAT_EQ(control.getKp(2), 0.08726646f);
  float left[6];
  // execute sends the angles and then advances the phase, so one step is taken back to recompute
  // the angles just sent. The left leg has the even joints 2 to 12.
  walk.gaitPhase -= 0.15f;
  walk.getLegCurrentAngles(OmniDirectionalWalk::LEFT, left);
  for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(control.getJointTarget(2 + 2 * i), left[i]) << i;
  // The control is a singleton, so the gains set by this walk would otherwise carry over into
  // later tests.
  control.resetPID();
}

TEST_F(AnalyticWalkTest, LargePlanarCommandKeepsTheKneeFinite) {
  OmniDirectionalWalk walk;
  walk.setOdwParameters(Vector3f(3, 4, 0.5f), 0.15f, false);
  walk.init();
  for (int c = 0; c < 42; ++c) {
    float leg[6];
    for (OmniDirectionalWalk::LegSide s : {OmniDirectionalWalk::LEFT, OmniDirectionalWalk::RIGHT}) {
      walk.getLegCurrentAngles(s, leg);
      for (int i = 0; i < 6; ++i) ASSERT_TRUE(std::isfinite(leg[i])) << c << " " << i;
      ASSERT_GE(leg[3], -360.001f);
    }
    // Stepping the phase directly covers a whole cycle without sending joint commands.
    walk.gaitPhase += 0.15f;
  }
}

TEST_F(AnalyticWalkTest, PlaneRotations) {
  const Vector v(1, 0);
  // rotate turns clockwise for a positive angle, invrotate counterclockwise.
  EXPECT_NEAR(rotate(v, 1.5707964f).getY(), -1, 1e-6f);
  EXPECT_NEAR(invrotate(v, 1.5707964f).getY(), 1, 1e-6f);
  EXPECT_FLOAT_EQ(norm(Vector(3, 4)), 5);
  EXPECT_FLOAT_EQ(norm(-2.5f), 2.5f);
}

}  // namespace
