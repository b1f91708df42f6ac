/*
 * Drives PID and JointControl through small numeric cases and reads the results back as the speeds
 * sent to each effector. A case sets angles in the shared AgentModel and targets or limits in a
 * controller, calls commit, commitHead or fastExecute, then takes the cycle text and looks speeds
 * up in it. Angles have to be set before that call, since it works out the error from them. SetUp
 * loads type 0 before each fixture case.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "geometry/Singleton.h"
#include "physics/AgentModel.h"
#include "physics/JointControl.h"
#include "physics/PID.h"
#include "support/RobotSetup.h"

using testing_support::loadRobot;
using testing_support::sentSpeed;
using testing_support::takeCycleText;

namespace {

AgentModel& jointModel() { return Singleton<AgentModel>::getInstance(); }

class JointControlTest : public testing::Test {
 protected:
  void SetUp() override { loadRobot(0); }
  // A fresh controller for every case: the process-wide one keeps PID state.
  JointControl jc;
};

}  // namespace

// getOutput takes the current value, the target and then the three gains. The first error has no
// predecessor, so its derivative is 0; the second rises from 10 to 20 within 0.02 s and gives 500.
// The integral grows even while its gain is 0: 10 * 0.02 + 20 * 0.02 = 0.6.
TEST(PIDTest, NoDerivativeOnTheFirstStep) {
  PID pid;
  EXPECT_FLOAT_EQ(pid.getOutput(0, 10, 0, 0, 1), 0);
  EXPECT_FLOAT_EQ(pid.getOutput(0, 20, 0, 0, 1), 10 / 0.02f);
  EXPECT_FLOAT_EQ(pid.integral, 0.6f);
  EXPECT_FLOAT_EQ(pid.getOutput(0, 20, 0, 1, 0), 0.6f + 20 * 0.02f);
  // If started stayed set, the next step would take a derivative against the old error of 20.
  pid.reset();
  EXPECT_EQ(pid.started, 0);
  EXPECT_FLOAT_EQ(pid.getOutput(0, 10, 1, 0, 1), 10);
}

TEST_F(JointControlTest, CommitFeedsTheLastRateBack) {
  jc.setJointTarget(5, 10, -1, -1, -1);
  jc.commit();
  std::string text = takeCycleText();
  EXPECT_FLOAT_EQ(sentSpeed(text, "rle2"), 1);
  EXPECT_FLOAT_EQ(jc.getLastRate(5), 1);
  // Joints 2..21 are all commanded, the head and the toes of type 0 are not.
  EXPECT_TRUE(std::isnan(sentSpeed(text, "he1")));
  EXPECT_TRUE(std::isnan(sentSpeed(text, "lle7")));
  EXPECT_FLOAT_EQ(sentSpeed(text, "lle1"), 0);
  EXPECT_FLOAT_EQ(sentSpeed(text, "rae4"), 0);
  jc.commit();
  // The model's angle is still 0, so the drop comes from the remembered rate: 0.915 / 0.1 is an
  // error of 9.15 degrees instead of 10.
  EXPECT_NEAR(sentSpeed(takeCycleText(), "rle2"), 0.915f, 1e-6f);
}

TEST_F(JointControlTest, SpeedLimitsAndFactors) {
  // A kp of -1 keeps the default gain of 0.1. An output of 200 is sent as 100 but stored as 6.
  struct Case {
    int id;
    float target, kp, maxSpeed, sent, stored;
  };
  const Case cases[] = {
      {4, 200, 1, 100, 100, 6},     // limited by the maximum; the stored rate by 6
      {6, 30, -1, -2, 6, 6},        // a negative maximum is a factor: 0.1 * 30 * 2
      {8, -20, 1, 0, -20, -6},      // a maximum of 0 sends the output unlimited
      {10, 100, 1, 5, 5, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    JointControl ctl;
    ctl.setJointTarget(c.id, c.target, c.kp, -1, -1);
    ctl.setMaxSpeed(c.id, c.maxSpeed);
    ctl.commit();
    EXPECT_FLOAT_EQ(sentSpeed(takeCycleText(), jointModel().getJoint(c.id)->getEffector()), c.sent);
    EXPECT_FLOAT_EQ(ctl.getLastRate(c.id), c.stored);
  }
}

TEST_F(JointControlTest, ToesOfTypeFourGoBackToZero) {
  // jc was built before this second load, so commit has to go by the robot present when it runs.
  loadRobot(4);
  jointModel().getJoint(22)->setAngle(20);
  jointModel().getJoint(23)->setAngle(-4);
  jc.commit();
  std::string text = takeCycleText();
  // At -4 degrees the speed is 2, half the angle back toward 0. Half of 20 would be 10, but the
  // speed stops at 6.
  EXPECT_FLOAT_EQ(sentSpeed(text, "lle7"), -6);
  EXPECT_FLOAT_EQ(sentSpeed(text, "rle7"), 2);
}

TEST_F(JointControlTest, FastExecute) {
  jointModel().getJoint(3)->setAngle(10);
  jc.setMaxSpeed(4, 5);
  jointModel().getJoint(4)->setAngle(10);
  // Here a maximum of 0 holds the joint still, whereas in commit it lifts the limit.
  jc.setMaxSpeed(6, 0);
  jointModel().getJoint(6)->setAngle(10);
  jc.fastExecute();
  std::string text = takeCycleText();
  // The error is scaled by 100 / 180 and the offset of 0.5 added in its direction: 5.56 + 0.5 =
  // 6.06 toward 0. Joint 4 has the same error but is held at 5.
  EXPECT_NEAR(sentSpeed(text, "rle1"), -(10.0f / 180 * 100) - 0.5f, 1e-5f);
  EXPECT_FLOAT_EQ(sentSpeed(text, "lle2"), -5);
  EXPECT_FLOAT_EQ(sentSpeed(text, "lle3"), 0);
  EXPECT_FLOAT_EQ(sentSpeed(text, "he1"), 0.5f);  // at the target: +offset
  EXPECT_FLOAT_EQ(jc.getLastRate(3), 0);
  jc.setFastControlerParameters(180, 1);
  jointModel().getJoint(3)->setAngle(-1);
  jc.fastExecute();
  EXPECT_FLOAT_EQ(sentSpeed(takeCycleText(), "rle1"), 2);  // 1 from the error, 1 toward the target
}

TEST_F(JointControlTest, CommitHeadHasNoRateFeedbackOrSixLimit) {
  // 0.1 * 90 = 9 lies above the 6 at which commit caps the stored rate and below the head's
  // default maximum of 10.
  jc.setJointTarget(0, 90, -1, -1, -1);
  jc.commitHead();
  std::string text = takeCycleText();
  EXPECT_FLOAT_EQ(sentSpeed(text, "he1"), 9);
  EXPECT_FLOAT_EQ(sentSpeed(text, "he2"), 0);
  EXPECT_TRUE(std::isnan(sentSpeed(text, "lle1")));
  EXPECT_FLOAT_EQ(jc.getLastRate(0), 9);
  jc.commitHead();
  EXPECT_FLOAT_EQ(sentSpeed(takeCycleText(), "he1"), 9);
}

TEST_F(JointControlTest, TargetsGainsAndTheirRange) {
  // Targets and gains cover joints 0 to 21. Outside that range the setters change nothing, and the
  // getters return 0, or 1000 for kp.
  jc.setJointTarget(22, 50, 1, 1, 1);
  jc.setJointTarget(-1, 50, 1, 1, 1);
  jc.setMaxSpeed(22, 1);
  jc.setKp(-3, 5);
  EXPECT_EQ(jc.getJointTarget(22), 0);
  EXPECT_EQ(jc.getLastRate(-1), 0);
  EXPECT_EQ(jc.getKp(22), 1000);
  EXPECT_EQ(jc.getKp(-1), 1000);

  jc.setJointTarget(5, 30, -1, -1, 0.2f);
  EXPECT_EQ(jc.getJointTarget(5), 30);
  EXPECT_FLOAT_EQ(jc.gains[5].x, 0.1f);
  EXPECT_FLOAT_EQ(jc.gains[5].y, 0);
  EXPECT_FLOAT_EQ(jc.gains[5].z, 0.2f);
  jc.setKp(5, 2);
  jc.setKi(5, 3);
  jc.setKd(5, 4);
  EXPECT_EQ(jc.getKp(5), 2);
  jc.setMaxSpeed(0, 3);
  jc.setMaxSpeed(7, -1);
  jc.resetPID();
  EXPECT_FLOAT_EQ(jc.getKp(5), 0.1f);
  EXPECT_FLOAT_EQ(jc.gains[5].z, 0);
  EXPECT_EQ(jc.maxSpeeds[0], 10);
  EXPECT_EQ(jc.maxSpeeds[7], 100);
  EXPECT_EQ(jc.getJointTarget(5), 30);  // targets survive
}

TEST_F(JointControlTest, NotANumberAngleSendsZeroAndRecovers) {
  jc.setJointTarget(9, 10, 0.1f, 0.5f, 0.01f);
  // A NaN kept in the integral or the last error would spoil every later output, so the controller
  // state has to be dropped along with the bad step.
  jointModel().getJoint(9)->setAngle(std::nanf(""));
  jc.commit();
  std::string text = takeCycleText();
  EXPECT_EQ(sentSpeed(text, "rle4"), 0);
  EXPECT_EQ(text.find("nan"), std::string::npos);
  EXPECT_EQ(jc.getLastRate(9), 0);
  jointModel().getJoint(9)->setAngle(0);
  jc.commit();
  // A fresh controller step: 0.1 * 10 + 0.5 * 0.2, no derivative term.
  EXPECT_NEAR(sentSpeed(takeCycleText(), "rle4"), 1.1f, 1e-5f);
}
