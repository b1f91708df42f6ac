/*
 * Checks the records that make up the world model: players and landmarks at construction, the
 * ball's short histories, the position filters and the inertial unit's orientation filter and fall
 * detector. The ball cases feed positions and follow them through velocity to acceleration, each
 * averaged over four entries. The IMU cases call init first where they need gains and a unit
 * quaternion, then step the filter or set its state directly and read back angles in degrees.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "world/Ball.h"
#include "world/IMU.h"
#include "world/LandMark.h"
#include "world/Player.h"

namespace {

void expectObjectVec(const Vector3f& v, float x, float y, float z, float eps = 1e-5f) {
  EXPECT_NEAR(v.x, x, eps);
  EXPECT_NEAR(v.y, y, eps);
  EXPECT_NEAR(v.z, z, eps);
}

// Shared by both constructors, which differ only in number and ball distance; those two are
// checked by the caller.
void expectFreshPlayerScalars(const Player& p) {
  EXPECT_FLOAT_EQ(p.headDirection, 0);
  EXPECT_FLOAT_EQ(p.orientation, 0);
  EXPECT_FLOAT_EQ(p.angularVelocity, 0);
  EXPECT_FLOAT_EQ(p.angularAcceleration, 0);
  EXPECT_FLOAT_EQ(p.inclinationFront, 0);
  EXPECT_FLOAT_EQ(p.inclinationSide, 0);
  EXPECT_FALSE(p.excluded);
  EXPECT_FLOAT_EQ(p.relativeDirection, 0);
  EXPECT_FLOAT_EQ(p.direction, 0);
  EXPECT_FLOAT_EQ(p.confidence, 0);
  EXPECT_EQ(p.lastUpdateCycle, 0);
  EXPECT_FALSE(p.seen);
  expectObjectVec(p.position, 0, 0, 0);
  expectObjectVec(p.head.position, 0, 0, 0);
  EXPECT_FALSE(p.leftFoot.seen);
}

TEST(WorldObjects, PlayerDefaults) {
  Player p(7);
  EXPECT_EQ(p.unum, 7);
  // A numbered player starts infinitely far from the ball, so it cannot be taken for the closest
  // before a distance is known.
  EXPECT_EQ(p.distanceToBall, std::numeric_limits<float>::infinity());
  expectFreshPlayerScalars(p);

  Player q;
  EXPECT_EQ(q.unum, 0);
  EXPECT_FLOAT_EQ(q.distanceToBall, 0);
  expectFreshPlayerScalars(q);

  LandMark l(3);
  EXPECT_EQ(l.id, 3);
  EXPECT_TRUE(l.name.empty());
  EXPECT_FALSE(l.seen);
}

TEST(WorldObjects, StandingAndHeading) {
  Player p(1);
  EXPECT_FALSE(p.isStanding());
  // The head height limit lies between 0.27, which is still down, and 0.3.
  p.head.position.z = 0.27f;
  EXPECT_FALSE(p.isStanding());
  p.head.position.z = 0.3f;
  EXPECT_TRUE(p.isStanding());

  p.orientation = 90;
  Vector h = p.globalHeading();
  EXPECT_NEAR(h.x, 0, 1e-6);
  // Orientation grows against the mathematical sense here: 90 degrees points to negative y.
  EXPECT_NEAR(h.y, -1, 1e-6);
  p.orientation = 0;
  h = p.globalHeading();
  EXPECT_NEAR(h.x, 1, 1e-6);
  EXPECT_NEAR(h.y, 0, 1e-6);
}

TEST(WorldObjects, BallHistoriesAverageOverFourEntries) {
  Ball b;
  EXPECT_EQ(b.positionHistory.size(), 4u);
  const Vector3f p(2, 4, 0);
  b.setPosition(p);
  expectObjectVec(b.position, 2, 4, 0);
  expectObjectVec(b.averagePosition, 0.5f, 1, 0);       // p plus three zero entries
  expectObjectVec(b.velocityHistory.back(), 10, 20, 0);  // (p - 0) / 0.2
  expectObjectVec(b.averageVelocity, 2.5f, 5, 0);
  // Each difference is divided by 0.2 again: 10 / 0.2 = 50. The histories start full of zeros, so
  // the first real position already yields a large velocity and acceleration.
  expectObjectVec(b.accelerationHistory.back(), 50, 100, 0);
  b.setPosition(p);
  b.setPosition(p);
  expectObjectVec(b.averagePosition, 1.5f, 3, 0);
  // The fourth equal position pushes out the last initial zero, so the average reaches the true
  // value.
  b.setPosition(p);
  expectObjectVec(b.averagePosition, 2, 4, 0);
  expectObjectVec(b.velocityHistory.back(), 0, 0, 0);
  EXPECT_EQ(b.positionHistory.size(), 4u);
  EXPECT_EQ(b.velocityHistory.size(), 4u);
  EXPECT_EQ(b.accelerationHistory.size(), 4u);
}

TEST(WorldObjects, KalmanFilterSeesMirroredY) {
  Player p(1);
  p.position = Vector3f(1, 2, 0);
  // Many repeats let the filter settle from its start state; the filter works with y negated.
  for (int i = 0; i < 1000; ++i) p.updateKalmanFilter();
  EXPECT_NEAR(p.filter.GetPosition().x, 1, 1e-3);
  EXPECT_NEAR(p.filter.GetPosition().y, -2, 1e-3);
  Ball b;
  b.position = Vector3f(-3, 1, 0);
  for (int i = 0; i < 1000; ++i) b.updateKalmanFilter();
  EXPECT_NEAR(b.filter.GetPosition().x, -3, 1e-3);
  EXPECT_NEAR(b.filter.GetPosition().y, -1, 1e-3);
}

TEST(Imu, ZeroFilledThenInit) {
  IMU imu;
  EXPECT_EQ(imu.fallCounterX, 0);
  EXPECT_FLOAT_EQ(imu.q0, 0);
  EXPECT_FLOAT_EQ(imu.filteredAcc.z, 0);
  imu.fallCounterY = 2;
  imu.init(5.5f);
  EXPECT_EQ(imu.fallCounterY, 2);  // init leaves the counters
  EXPECT_FLOAT_EQ(imu.startTime, 5.5f);
  EXPECT_FLOAT_EQ(imu.twoKp, 1.0f);
  EXPECT_FLOAT_EQ(imu.accFilterGain, 0.15f);
  EXPECT_FLOAT_EQ(imu.filteredAcc.z, 1);
  float r, p, y;
  imu.GetRollPitchYaw(&r, &p, &y);
  EXPECT_NEAR(r, 0, 1e-4);
  EXPECT_NEAR(p, 0, 1e-4);
  EXPECT_NEAR(y, 0, 1e-4);
  imu.yawOffset = 12;
  // The offset is added to yaw in degrees after the conversion.
  imu.GetRollPitchYaw(&r, &p, &y);
  EXPECT_NEAR(y, 12, 1e-4);
}

TEST(Imu, InvSqrtIsCloseToExact) {
  for (float x : {0.25f, 1.0f, 2.0f, 100.0f, 12345.0f}) {
    // The tolerance scales with the result, allowing a relative error of 0.2 percent.
    EXPECT_NEAR(IMU::invSqrt(x), 1 / std::sqrt(x), 2e-3 / std::sqrt(x)) << x;
  }
}

TEST(Imu, ZeroStepOnlyRenormalises) {
  IMU imu;
  imu.init(0);
  imu.q0 = 2;
  imu.q1 = 0;
  // With a step of 0 the rates add nothing, so only the length changes, from 2 to about 1.
  imu.IMUFilter(1, 2, 3, 0, 0, 1, 0);
  EXPECT_NEAR(imu.q0, 1, 2e-3);
  EXPECT_FLOAT_EQ(imu.q1, 0);
  EXPECT_FLOAT_EQ(imu.q2, 0);
  EXPECT_FLOAT_EQ(imu.q3, 0);
}

TEST(Imu, ZeroAccelerationIntegratesRatesOnly) {
  IMU imu;
  // A zero acceleration has no direction to correct towards, and normalising it would divide by
  // zero.
  imu.init(0);
  // 0.1 rad/s about z for 0.02 s: q3 = 0.5 * 0.1 * 0.02 before normalisation.
  imu.IMUFilter(0, 0, 0.1f, 0, 0, 0, 0.02f);
  // The normalisation uses the one-step fast inverse square root (about 0.2 % low).
  EXPECT_NEAR(imu.q3, 0.001f, 1e-5);
  EXPECT_NEAR(imu.q0, 1, 2e-3);
  float r, p, y;
  imu.GetRollPitchYaw(&r, &p, &y);
  EXPECT_NEAR(y, -0.1146f, 1e-3);  // -2 * 0.001 rad
  EXPECT_NEAR(r, 0, 1e-4);
}

TEST(Imu, SensorStepLowPassesAcceleration) {
  IMU imu;
  imu.init(0);
  // Input is divided by 9.81 and blended with gain 0.15: x becomes 0.15 * 1, and z stays 0.85 * 1
  // + 0.15 * 1 = 1.
  imu.UpdateSensorsData(0, 0, 0, 9.81f, 0, 9.81f, 0.02f);
  EXPECT_NEAR(imu.filteredAcc.x, 0.15f, 1e-6);
  EXPECT_NEAR(imu.filteredAcc.z, 1.0f, 1e-6);
  for (int i = 0; i < 500; ++i) imu.UpdateSensorsData(0, 0, 0, 0, 0, 9.81f, 0.02f);
  float r, p, y;
  imu.GetRollPitchYaw(&r, &p, &y);
  EXPECT_TRUE(std::isfinite(r) && std::isfinite(p) && std::isfinite(y));
  EXPECT_NEAR(imu.q0 * imu.q0 + imu.q1 * imu.q1 + imu.q2 * imu.q2 + imu.q3 * imu.q3, 1, 1e-2);
}

TEST(Imu, PitchStaysFiniteAtNinetyDegrees) {
  IMU imu;
  imu.init(0);
  // 2(q1 q3 + q0 q2) slightly above 1 through rounding.
  imu.q0 = 0.70710683f;
  imu.q2 = 0.70710683f;
  imu.q1 = imu.q3 = 0;
  float r, p, y;
  imu.GetRollPitchYaw(&r, &p, &y);
  EXPECT_TRUE(std::isfinite(p));
  EXPECT_NEAR(p, 90, 0.01);
}

// The code appears only on the fourth call in a row outside the band. It adds up bits: 1 for
// positive y, 2 for negative y, 4 for positive x and 8 for negative x, so both axes together give
// 2 + 4 = 6 or 1 + 8 = 9.
TEST(Imu, FallCheckCounts) {
  IMU imu;
  imu.init(0);
  imu.filteredAcc = {0, 0.9f, 0.4f};
  EXPECT_EQ(imu.CheckFalling(), 0);
  EXPECT_EQ(imu.CheckFalling(), 0);
  EXPECT_EQ(imu.CheckFalling(), 0);
  EXPECT_EQ(imu.CheckFalling(), 1);
  EXPECT_EQ(imu.CheckFalling(), 1);

  imu.filteredAcc = {0, 0.5f, 0.8f};  // back inside the band: restart
  EXPECT_EQ(imu.CheckFalling(), 0);
  imu.filteredAcc = {0, -0.9f, 0.4f};
  EXPECT_EQ(imu.CheckFalling(), 0);
  EXPECT_EQ(imu.CheckFalling(), 0);
  EXPECT_EQ(imu.CheckFalling(), 0);
  EXPECT_EQ(imu.CheckFalling(), 2);

  IMU both;
  both.init(0);
  both.filteredAcc = {0.8f, -0.8f, 0};
  for (int i = 0; i < 3; ++i) EXPECT_EQ(both.CheckFalling(), 0);
  EXPECT_EQ(both.CheckFalling(), 6);
  both.filteredAcc = {-0.8f, 0.8f, 0};  // swings across without the band: keeps counting
  EXPECT_EQ(both.CheckFalling(), 9);
}

}  // namespace
