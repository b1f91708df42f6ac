/*
 * Checks the observation builders, which append joint, body part, sensor and world values to a
 * float vector, and the matching builders for their limits. Each test starts from a type 4 robot
 * posed from a recorded message, then writes known values into the model and world singletons and
 * compares what is appended. The _L variants must give the left-right mirror image of what the _R
 * variants give. Since the singletons outlive a test, the fixture resets part of their state
 * before each one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <regex>
#include <string>
#include <vector>

#include "support/PerceptionFiles.h"
#include "support/RobotSetup.h"
#include "geometry/Matrix4D.h"
#include "geometry/Singleton.h"
#include "physics/AgentModel.h"
#include "skills/TovGymCommons.h"
#include "world/WorldState.h"

namespace tc = tovgym::commons;

namespace {

// Both accessors return process-wide objects, so whatever a test writes stays until something
// overwrites it.
AgentModel& model() { return Singleton<AgentModel>::getInstance(); }
WorldState& world() { return Singleton<WorldState>::getInstance(); }

// Loads a robot type and fills its joints and inertial sensors from the first
// recorded message of that type.
void loadFromFirstMessage(unsigned int type, const std::string& file) {
  testing_support::loadRobot(type);
  // at(0) throws if the recording holds no message, instead of carrying on with an unposed robot.
  const std::string msg = readPerceptionFile(file).at(0);
  // Matches entries such as (HJ (n abc) (ax -12.5)), with the joint name as group 1 and the angle
  // in degrees as group 2.
  const std::regex hj("\\(HJ \\(n (\\w+)\\) \\(ax ([-0-9.]+)\\)\\)");
  for (std::sregex_iterator it(msg.begin(), msg.end(), hj), end; it != end; ++it)
    model().setHingeJointAngle((*it)[1].str(), std::stof((*it)[2].str()));
  world().headToField = Matrix4D();
  world().fieldToHead = Matrix4D();
  world().me->position = Vector3f(0, 0, 0);
  // Has to come after the angles are set, because the body part positions are worked out from the
  // pose.
  model().update();
}

// Fixture for a type 4 robot, which has 24 joints with the toes as 22 and 23.
class Commons : public testing::Test {
 protected:
  void SetUp() override { loadFromFirstMessage(4, "perceptions-type4.txt"); }
};

}  // namespace

TEST_F(Commons, JointCountsFollowTheRobotType) {
  std::vector<float> obs = {7.0f};
  tc::joints_ang(obs);
  // One value was there before and 24 joints follow, hence 25.
  EXPECT_EQ(obs.size(), 25u);  // appended after what was there
  EXPECT_EQ(obs[0], 7.0f);
  EXPECT_EQ(tc::joints_ang_vel().size(), 24u);
  LimVector lims;
  tc::joints_ang_vel_lim(lims);
  EXPECT_EQ(lims.size(), 24u);

  // Changing the robot in mid-test shows that the counts follow the loaded model and are not fixed
  // at first use.
  loadFromFirstMessage(0, "perceptions-type0.txt");
  EXPECT_EQ(tc::joints_ang().size(), 22u);
  EXPECT_EQ(tc::joints_ang_acc().size(), 22u);
}

TEST_F(Commons, MirroredJointOrderAndSigns) {
  // Each joint holds its id plus 1, so a value tells which joint it was read from.
  for (int id = 0; id < 24; ++id) model().setHingeJointAngle(id, static_cast<float>(id + 1));
  std::vector<int> list;
  for (int id = 2; id <= 21; ++id) list.push_back(id);
  std::vector<float> obs;
  tc::joints_ang_L(obs, list);
  // Entry 0 asks for joint 2 and gets joint 3's value, 4. Entry 2 asks for joint 4 and gets joint
  // 5's 6 with the sign turned, -6.
  const float want[20] = {4, 3, -6, -5, 8, 7, 10, 9, 12, 11, -14, -13, 16, 15, -18, -17, -20, -19, -22, -21};
  ASSERT_EQ(obs.size(), 20u);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(obs[i], want[i]) << i;

  // Listed form: unmirrored, list order. Toes swap without a sign; unknown ids append 0.
  obs.clear();
  tc::joints_ang_R(obs, {5, 0, 23});
  EXPECT_EQ(obs, (std::vector<float>{6, 1, 24}));
  obs.clear();
  tc::joints_ang_L(obs, {22, 23, 24, -1});
  EXPECT_EQ(obs, (std::vector<float>{24, 23, 0, 0}));
  obs.clear();
  tc::joints_ang_L(obs, {});
  tc::joints_ang_vel_R(obs, {});
  EXPECT_TRUE(obs.empty());

  // Velocities mirror the same way (angle change over one 0.02 s cycle, in rad/s).
  for (int id = 0; id < 24; ++id) model().setHingeJointAngle(id, static_cast<float>(2 * (id + 1)));
  obs.clear();
  tc::joints_ang_vel_L(obs, {4, 2});
  // Joint 4 mirrors joint 5, which went from 6 to 12 degrees: 6 degrees in 0.02 s is about 5.24
  // rad/s, negated by the mirroring.
  EXPECT_NEAR(obs[0], -6 * 0.017453292f / 0.02f, 1e-4);
  EXPECT_NEAR(obs[1], 4 * 0.017453292f / 0.02f, 1e-4);
}

TEST_F(Commons, MirroredBodyParts) {
  world().me->position = Vector3f(1, 2, 0.4f);
  // The two matrices are inverse to each other, and with them a mix-up of field and head frame
  // shows in the results.
  world().headToField = Matrix4D::rotation(Vector3f(0, 0, 1), 30);
  world().fieldToHead = Matrix4D::rotation(Vector3f(0, 0, 1), -30);
  model().setHingeJointAngle(2, -20);  // an asymmetric pose
  model().setHingeJointAngle(14, -60);
  model().update();
  std::vector<float> mirrored, listed;
  tc::parts_pos_L(mirrored, {2, 9, 10, 17, 18, 21, 22});
  // Names the opposite part of each pair, while part 2 lies on the middle line and stands for
  // itself.
  tc::parts_pos_R(listed, {2, 10, 9, 18, 17, 22, 21});
  ASSERT_EQ(mirrored.size(), 21u);
  ASSERT_EQ(listed.size(), 21u);
  // Every part gives x, y, z, so index i % 3 == 1 is the sideways coordinate, the one that changes
  // sign.
  for (int i = 0; i < 21; ++i) EXPECT_NEAR(mirrored[i], i % 3 == 1 ? -listed[i] : listed[i], 1e-5) << i;
  // Relative positions are head-frame positions.
  const Vector3f rel = model().getBodyPart(22)->getRelPosition();
  // Part 22 is sixth in the list, so its coordinates start at 5 * 3 = 15.
  EXPECT_NEAR(listed[15], rel.x, 1e-4);
  EXPECT_NEAR(listed[16], rel.y, 1e-4);
  EXPECT_NEAR(listed[17], rel.z, 1e-4);
  EXPECT_EQ(tc::parts_pos().size(), 75u);
  std::vector<float> unknown;
  // Type 4 has parts 0 to 24, and an unknown id still fills its three places so that later values
  // do not shift.
  tc::parts_pos_L(unknown, {25});
  EXPECT_EQ(unknown, (std::vector<float>{0, 0, 0}));
}

TEST_F(Commons, MirroredSensors) {
  model().setFootForce(Types::LEFT, Vector3f(1, 2, 3));
  model().setFootContact(Types::LEFT, Vector3f(4, 5, 6));
  model().setFootForce(Types::RIGHT, Vector3f(7, 8, 9));
  model().setFootContact(Types::RIGHT, Vector3f(10, 11, 12));
  const std::vector<float> plain = tc::feet_force_resist();
  std::vector<float> mirrored;
  tc::feet_force_resist_L(mirrored);
  ASSERT_EQ(plain.size(), 12u);
  ASSERT_EQ(mirrored.size(), 12u);
  for (int i = 0; i < 12; ++i) {
    // Each half of the 12 values belongs to one foot, so an offset of 6 reaches the other foot:
    // mirrored[0] is -plain[6].
    const float swapped = plain[(i + 6) % 12];
    EXPECT_EQ(mirrored[i], i % 3 == 0 ? -swapped : swapped) << i;
  }
  model().setGyroRate(Vector3f(1, 2, 3));
  model().setAccRate(Vector3f(4, 5, 6));
  std::vector<float> obs;
  tc::gyro_L(obs);
  tc::accelerometer_L(obs);
  // The gyro turns the signs of y and z, the accelerometer only that of x.
  EXPECT_EQ(obs, (std::vector<float>{1, -2, -3, -4, 5, 6}));
}

TEST_F(Commons, BallRelativeToTheBody) {
  world().ball->relativePosition = Vector3f(1, 0, 0);
  world().headYawAtVision = 90;
  world().headPitchAtVision = 0;
  Vector3f p = tc::ball_rel_pos();
  EXPECT_NEAR(p.x, 0, 1e-6);
  // At yaw 90 the ball straight ahead of the camera ends up on the y axis, and y comes out
  // negated, as the next case shows without any rotation.
  EXPECT_NEAR(p.y, -1, 1e-6);
  EXPECT_NEAR(p.z, 0, 1e-6);
  world().ball->relativePosition = Vector3f(0.5f, 0.3f, -0.2f);
  world().headYawAtVision = 0;
  p = tc::ball_rel_pos();
  EXPECT_FLOAT_EQ(p.x, 0.5f);
  EXPECT_FLOAT_EQ(p.y, -0.3f);
  EXPECT_FLOAT_EQ(p.z, -0.2f);
  // Tilt only: rotation about the camera's y axis.
  world().ball->relativePosition = Vector3f(1, 0, 0);
  world().headPitchAtVision = 30;
  p = tc::ball_rel_pos();
  EXPECT_NEAR(p.x, std::cos(M_PI / 6), 1e-6);
  EXPECT_NEAR(p.z, 0.5, 1e-6);
  std::vector<float> obs;
  tc::ball_rel_pos(obs);
  EXPECT_EQ(obs.size(), 3u);
  // SetUp does not touch this angle, so it is put back for the tests that follow.
  world().headPitchAtVision = 0;
}

TEST_F(Commons, Bounds) {
  LimVector lims;
  tc::joints_ang_acc_lim(lims);
  ASSERT_EQ(lims.size(), 24u);
  EXPECT_EQ(model().getJoint(2)->getMaxAngVel(), 6.1395445f);
  // 100 times the speed limit: going from -6.1395445 to 6.1395445 within one 0.02 s cycle.
  EXPECT_FLOAT_EQ(lims[2].second, 613.95445f);
  EXPECT_EQ(lims[2].first, -lims[2].second);
  lims.clear();
  tc::joints_ang_lim(lims);
  EXPECT_EQ(lims[2], std::make_pair(-90.0f, 1.0f));
  lims.clear();
  tc::joints_ang_required_lim(lims, {4, 99});
  EXPECT_EQ(lims[0], std::make_pair(-25.0f, 45.0f));
  // Joint 99 does not exist but still takes its place, with an empty range.
  EXPECT_EQ(lims[1], std::make_pair(0.0f, 0.0f));
  lims.clear();
  tc::torso_ang_lim(lims);
  EXPECT_EQ(lims[0], std::make_pair(-180.0f, 180.0f));
  tc::feet_force_resist_lim(lims);
  tc::parts_pos_required_lim(lims, {1, 2});
  // One torso angle, 12 foot values and three coordinates for each of two parts.
  EXPECT_EQ(lims.size(), 1u + 12 + 6);
  const float inf = std::numeric_limits<float>::infinity();
  EXPECT_EQ(lims.back(), std::make_pair(-inf, inf));
  // Zero and negative counts append nothing.
  add_inf_limits(lims, 0);
  add_inf_limits(lims, -3);
  EXPECT_EQ(lims.size(), 19u);
}

TEST_F(Commons, WorldValues) {
  world().me->position = Vector3f(1, 2, 0.5f);
  world().me->orientation = 45;
  world().ballSeenPosition = Vector3f(3, 4, 0.04f);
  world().myTruePosition = Vector3f(-1, -2, 0.5f);
  world().imuRoll = 1;
  world().imuPitch = 2;
  world().imuYaw = 3;
  std::vector<float> obs;
  tc::head_pos(obs);
  tc::torso_ang(obs);
  tc::ball_pos(obs);
  tc::imu(obs);
  add_vector(obs, tc::head_pos_noiseless());
  // Almost every source holds its own numbers, so a swapped or misplaced block shows up in the
  // comparison.
  EXPECT_EQ(obs, (std::vector<float>{1, 2, 0.5f, 45, 3, 4, 0.04f, 1, 2, 3, -1, -2, 0.5f}));
}
