/*
 * Checks the pose skill from single formulas up to whole moves: the speed law, the order of the
 * commands, interpolation over time and the leg angles. A move begins with init(), which reads the
 * start feet from the body model, and each execute() then computes a pose, stores it in
 * targetAngle and sends joint speeds. The last test closes the loop by feeding the computed angles
 * back into the body model and measuring where the feet end up. All of it depends on the shared
 * clock step and on a body posture that has been updated beforehand.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "agent/Actions.h"
#include "geometry/Singleton.h"
#include "physics/AgentModel.h"
#include "physics/Joint.h"
#include "skills/IKPose.h"
#include "skills/SkillsFixture.h"
#include "world/WorldState.h"

namespace {

using skills_test::SkillsTest;

class IKPoseTest : public SkillsTest {
 protected:
  void SetUp() override {
    SkillsTest::SetUp();
    // With this step the speed law divides an angle difference by 200 * 0.02 = 4.
    world().deltaTime = 0.02f;
    world().getMe()->orientation = 0;
    // The world model's field frame has y negated against the body's own frame.
    Matrix4D mirror;
    mirror.set(1, 1, -1);
    world().headToField = mirror;
    // Negating y twice gives the original value, so the same matrix serves in both directions.
    world().fieldToHead = mirror;
    // Joint positions are derived from the angles, so this has to run before a test lets init()
    // read the feet.
    model().updatePosture();
  }
  static AgentModel& model() { return Singleton<AgentModel>::getInstance(); }
  static float speed(int joint) { return Singleton<Actions>::getInstance().jointSpeeds[joint]; }
  // Foot position in the skill's frame, read from the body tree as init() does.
  static Vector3f footFromModel(int ankle) {
    const Vector3f mid =
        Vector3f::determineMidpoint(model().getJoint(3)->getPosition(), model().getJoint(2)->getPosition());
    Vector3f p = model().getJoint(ankle)->getPosition() - mid;
    p.y = -p.y;
    return p;
  }
};

// The whole left leg comes first, then the right leg, then the arms as 14, 16, 15, 17.
const int kOrder[16] = {2, 4, 6, 8, 10, 12, 3, 5, 7, 9, 11, 13, 14, 16, 15, 17};

TEST_F(IKPoseTest, SpeedLawScalesByTheClockStepAndClamps) {
  IKPose pose;
  struct Case {
    float angle, target, dt, speed;
  };
  const Case cases[] = {
      {0, 4, 0.02f, 1.0f},                    // 4 / (200 * 0.02)
      {0, 4, 0.0f, 1.0f},                     // no clock step: nominal cycle
      {0, 4, -0.02f, 1.0f},                   // clock went back: nominal cycle
      {0, 4, 0.04f, 0.5f},                    // a skipped cycle halves the speed
      {0, 1000, 0.02f, IKPose::kMaxSpeed},    // clamped exactly
      {0, -1000, 0.02f, -IKPose::kMaxSpeed},  //
  };
  for (const Case& c : cases) {
    world().deltaTime = c.dt;
    EXPECT_FLOAT_EQ(pose.PredictEffector(6, c.angle, c.target), c.speed) << c.target << " dt " << c.dt;
    EXPECT_EQ(pose.lastAngle[6], c.angle);
  }
  // Compared exactly and not within a tolerance: however large the difference, the result is the
  // limit itself.
  EXPECT_EQ(pose.PredictEffector(6, 0, 1e9f), 16.1395447f);
}

TEST_F(IKPoseTest, CommandsSixteenJointsInFixedOrder) {
  IKPose pose;
  pose.init(Vector3f(0, 0.055f, -0.2f), Vector3f(0, -0.055f, -0.2f), 0.1f, Vector3f(), Vector3f());
  // Drops whatever text is pending, so that the text read next comes from a single execute().
  testing_support::takeCycleText();
  pose.execute();
  const std::string text = testing_support::takeCycleText();
  std::size_t at = 0;
  for (int j : kOrder) {
    const std::string key = "(" + model().getJoint(j)->getEffector() + " ";
    // Each search starts where the previous joint was found, so a command that comes too early in
    // the text is not found and the test fails.
    const std::size_t found = text.find(key, at);
    ASSERT_NE(found, std::string::npos) << "joint " << j;
    at = found;
  }
  for (int j : {0, 1, 18, 19, 20, 21})
    EXPECT_EQ(text.find("(" + model().getJoint(j)->getEffector() + " "), std::string::npos) << j;
  // Counting every opening parenthesis also rules out duplicates and any other kind of command.
  EXPECT_EQ(skills_test::SkillsTest::count(text, "("), 16);
}

TEST_F(IKPoseTest, ShortMoveCommandsTheStartPoseOnceThenHolds) {
  IKPose pose;
  // A duration of 0.02 s is exactly one cycle. The only pose computed is the one at elapsed time
  // 0, which is the start pose.
  pose.init(Vector3f(0.05f, 0.055f, -0.18f), Vector3f(0, -0.055f, -0.2f), 0.02f, Vector3f(), Vector3f());
  EXPECT_FALSE(pose.finished());
  pose.execute();
  EXPECT_TRUE(pose.finished());
  // The start pose, not the target, is what was commanded.
  float first[22];
  for (int j = 2; j <= 13; ++j) first[j] = pose.targetAngle[j];
  const std::vector<float> start = pose.LegInvKin(1, pose.startLeftPos, pose.startLeftOri);
  // The six results for the left leg belong to joints 2, 4, 6, 8, 10 and 12 in that order.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(first[2 + 2 * i], start[i]) << i;
  EXPECT_NEAR(pose.startLeftPos.y, 0.055f, 1e-4f);
  EXPECT_NEAR(pose.startRightPos.y, -0.055f, 1e-4f);
  pose.execute();
  pose.execute();
  for (int j = 2; j <= 13; ++j) EXPECT_EQ(pose.targetAngle[j], first[j]) << j;
}

TEST_F(IKPoseTest, NonPositiveDurationFinishesAtOnceKeepingPreviousLegTargets) {
  IKPose pose;
  pose.init(Vector3f(0, 0.055f, -0.2f), Vector3f(0, -0.055f, -0.2f), 0.1f, Vector3f(), Vector3f());
  // Five cycles of 0.02 s complete the 0.1 s move, leaving known leg targets to compare against.
  for (int i = 0; i < 5; ++i) pose.execute();
  float legs[22];
  for (int j = 2; j <= 13; ++j) legs[j] = pose.targetAngle[j];
  for (float d : {0.0f, -1.0f}) {
    // The feet asked for differ clearly from the earlier ones, so any leg computation would show
    // up in the comparison. The arm targets do not depend on the duration and are still set.
    pose.init(Vector3f(0.05f, 0.1f, -0.15f), Vector3f(0, -0.1f, -0.15f), d, Vector3f(), Vector3f());
    EXPECT_TRUE(pose.finished());
    pose.execute();
    for (int j = 2; j <= 13; ++j) EXPECT_EQ(pose.targetAngle[j], legs[j]) << j;
    EXPECT_EQ(pose.targetAngle[14], -90);
    EXPECT_EQ(pose.targetAngle[15], -90);
    EXPECT_EQ(pose.targetAngle[16], 15);
    EXPECT_EQ(pose.targetAngle[17], -15);
    // Shoulder at 0: 90 degrees away, clamped.
    EXPECT_FLOAT_EQ(speed(14), -IKPose::kMaxSpeed);
  }
}

TEST_F(IKPoseTest, InterpolatesAndNeverComputesTheFullDuration) {
  IKPose pose;
  const Vector3f target(0.04f, 0.055f, -0.18f);
  pose.init(target, Vector3f(0, -0.055f, -0.2f), 0.1f, Vector3f(), Vector3f());
  const Vector3f start = pose.startLeftPos;
  int cycles = 0;
  while (!pose.finished()) {
    pose.execute();
    ++cycles;
  }
  // The poses are computed at elapsed times 0, 0.02, 0.04, 0.06 and 0.08. The move is finished
  // once 0.1 is reached, so the exact target is never computed.
  EXPECT_EQ(cycles, 5);
  // Last pose computed at elapsed 0.08: 80 % of the way.
  const Vector3f expected = start + (target - start) * 0.8f;
  const std::vector<float> want = pose.LegInvKin(1, expected, Vector3f());
  const int left[6] = {2, 4, 6, 8, 10, 12};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(pose.targetAngle[left[i]], want[i], 1e-3f) << i;
  // Arguments are start, end, elapsed and duration: 1 + (3 - 1) * 0.5 / 1 = 2.
  EXPECT_EQ(IKPose::LinearInterpolation(1.0f, 3.0f, 0.5f, 1.0f), 2.0f);
}

TEST_F(IKPoseTest, LeftRollsAreFlippedRightOnesKept) {
  IKPose pose;
  InverseKinematics ik;
  const Vector3f ori(0.1f, 0.15f, 0.05f);
  for (int leg : {1, 0}) {
    const Vector3f pos(0.02f, leg ? 0.07f : -0.04f, -0.19f);
    std::vector<float> raw;
    // ori.x turns about the Y axis and ori.y about the X axis. The product order must match the
    // one used by the skill, because rotations do not commute.
    const RotationMatrix r = GetRotationMatrixY(ori.x) * GetRotationMatrixX(ori.y) * GetRotationMatrixZ(ori.z);
    ik.calcLegJoints(HomogMatrix(r, pos), raw, leg != 0);
    const std::vector<float> got = pose.LegInvKin(leg, pos, ori);
    ASSERT_EQ(got.size(), 6u);
    // Row 0 is the right leg and row 1 the left. The rows differ only in entries 1 and 5, the
    // rolls; entries 2 to 4 are negated for both legs.
    const float sign[2][6] = {{1, 1, -1, -1, -1, 1}, {1, -1, -1, -1, -1, -1}};
    for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(got[i], sign[leg][i] * raw[i]) << "leg " << leg << " entry " << i;
    // A zero roll would pass with either sign, so this makes sure the comparison above could have
    // failed.
    EXPECT_NE(raw[1], 0.0f);
    EXPECT_NE(raw[5], 0.0f);
  }
}

// The model files place the knee 5 mm forward of the straight thigh, which the
// analytic solver does not know; that offset, turned with the thigh, is the
// only difference allowed.
TEST_F(IKPoseTest, LegAnglesPutTheFootBackWhereAskedThroughTheBodyModel) {
  IKPose pose;
  const Vector3f feet[][2] = {
      {Vector3f(0, 0.055f, -0.2f), Vector3f(0, -0.055f, -0.2f)},
      {Vector3f(0.04f, 0.06f, -0.19f), Vector3f(-0.03f, -0.05f, -0.2f)},
      {Vector3f(0.0f, 0.09f, -0.18f), Vector3f(0.02f, -0.08f, -0.17f)},
      {Vector3f(0.06f, 0.045f, -0.16f), Vector3f(0.0f, -0.065f, -0.21f)},
  };
  for (const auto& pair : feet) {
    pose.ComputePose(pair[0], Vector3f(), pair[1], Vector3f());
    // Treats the computed targets as if the joints had reached them. Positions are valid only
    // after the posture update that follows.
    for (int j = 2; j <= 13; ++j) model().getJoint(j)->angle = pose.targetAngle[j];
    model().updatePosture();
    const Vector3f l = footFromModel(10), r = footFromModel(11);
    EXPECT_NEAR(l.dist(pair[0]), 0.005f, 0.001f) << l.x << " " << l.y << " " << l.z;
    EXPECT_NEAR(r.dist(pair[1]), 0.005f, 0.001f) << r.x << " " << r.y << " " << r.z;
  }
}

}  // namespace
