/*
 * Checks the leg solver, which turns a foot pose into six joint angles in degrees and a reachable
 * flag. It takes the robot type from the shared AgentModel on each call, so a test sets the type
 * first and one solver can serve several types.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geometry/HomogMatrix.h"
#include "geometry/RotationMatrix.h"
#include "geometry/Singleton.h"
#include "geometry/Vector3f.h"
#include "physics/AgentModel.h"
#include "physics/InverseKinematics.h"

namespace {

// Sets just the type number, without loading a model file. The value outlives the test.
void setRobotType(unsigned type) { Singleton<AgentModel>::getInstance().robotType = type; }

HomogMatrix footAt(float x, float y, float z) { return HomogMatrix(RotationMatrix(), Vector3f(x, y, z)); }

}  // namespace

TEST(InverseKinematicsTest, KnownLegPoses) {
  struct Case {
    unsigned type;
    bool left;
    float x, y, z;
    bool reachable;
    float angles[6];
  };
  // In the reachable rows the three pitch angles cancel out to keep the foot level: -22.33 + 49.46
  // - 27.13 = 0. A depth of 0.3 exceeds the leg's 0.12 + 0.1 = 0.22, giving false and zeros.
  const Case cases[] = {
      {0, true, 0, 0.055f, -0.2f, true, {0, 0, -22.33f, 49.46f, -27.13f, 0}},
      {0, false, 0, -0.055f, -0.2f, true, {0, 0, -22.33f, 49.46f, -27.13f, 0}},
      {0, true, 0, 0.055f, -0.18f, true, {0, 0, -31.59f, 70.53f, -38.94f, 0}},
      {0, true, 0.02f, 0.055f, -0.19f, true, {0, 0, -32.88f, 59.72f, -26.84f, 0}},
      {0, true, 0, 0.055f, -0.3f, false, {0, 0, 0, 0, 0, 0}},
      {1, true, 0, 0.055f, -0.2f, true, {0, 0, -35.34f, 77.89f, -42.55f, 0}},
      {1, false, 0, -0.055f, -0.2f, true, {0, 0, -35.34f, 77.89f, -42.55f, 0}},
  };
  InverseKinematics ik;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << (c.left ? " left " : " right ") << c.x << " " << c.y
                                    << " " << c.z);
    setRobotType(c.type);
    // Eight junk values show that the call cuts the vector to six and overwrites it, even when out
    // of reach.
    std::vector<float> angles{1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(ik.calcLegJoints(footAt(c.x, c.y, c.z), angles, c.left), c.reachable);
    ASSERT_EQ(angles.size(), 6u);
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(angles[i], c.angles[i], 0.005f) << "angle " << i;
  }
}

TEST(InverseKinematicsTest, DimensionsFollowTheRobotType) {
  InverseKinematics ik;
  std::vector<float> angles;
  struct Case {
    unsigned type;
    float hip, thigh, shank;
  };
  for (const Case& c : {Case{2, 0.11f, 0.12f, 0.1f}, Case{4, 0.11f, 0.12f, 0.1f}, Case{1, 0.11f, 0.13832f, 0.11832f},
                        Case{3, 0.145908286f, 0.147868424f, 0.127868424f},
                        Case{7, 0.145908286f, 0.147868424f, 0.127868424f}}) {
    setRobotType(c.type);
    // The lengths are set during this call, so they are read after it.
    ik.calcLegJoints(footAt(0, 0.055f, -0.2f), angles, true);
    EXPECT_EQ(ik.hipWidth, c.hip);
    EXPECT_EQ(ik.thighLength, c.thigh);
    EXPECT_EQ(ik.shankLength, c.shank);
  }
  // A straight leg under the hip of type 3 is at full reach and rolls nowhere.
  setRobotType(3);
  // The depth is thigh plus shank, 0.147868424 + 0.127868424, and y is half the hip width.
  EXPECT_TRUE(ik.calcLegJoints(footAt(0, -0.072954143f, -0.275736848f), angles, false));
  for (float a : angles) EXPECT_NEAR(a, 0, 0.05f);
}

TEST(InverseKinematicsTest, FiniteNearFullStretch) {
  setRobotType(0);
  InverseKinematics ik;
  std::vector<float> angles;
  for (int i = 0; i <= 100; ++i) {
    // Runs from -0.2195 to -0.2205, crossing the full reach of 0.22 halfway, where rounding can
    // push a cosine past 1 and make acos return not-a-number.
    float z = -0.2195f - 0.001f * i / 100;
    for (bool left : {true, false}) {
      ik.calcLegJoints(footAt(0.0001f * (i % 3), left ? 0.055f : -0.055f, z), angles, left);
      for (float a : angles) ASSERT_TRUE(std::isfinite(a)) << "z " << z;
    }
  }
}

TEST(InverseKinematicsTest, RotatedFootComesBackThroughTheAnkle) {
  setRobotType(0);
  InverseKinematics ik;
  std::vector<float> angles;
  RotationMatrix r;
  r.rotateY(0.2f);
  ASSERT_TRUE(ik.calcLegJoints(HomogMatrix(r, Vector3f(0, 0.055f, -0.2f)), angles, true));
  std::vector<float> flat;
  ik.calcLegJoints(footAt(0, 0.055f, -0.2f), flat, true);
  // Tilting the foot about y changes only the ankle pitch, by the size of the tilt.
  EXPECT_NEAR(std::fabs(angles[4] - flat[4]), 0.2f * 180 / 3.1415927f, 0.01f);
  // The pose places the ankle, so tilting the foot leaves hip and knee alone.
  for (int i : {0, 1, 2, 3, 5}) EXPECT_NEAR(angles[i], flat[i], 0.01f);
}
