/*
 * Drives the position and velocity filter from rest, first through its separate prediction and
 * gain steps, then through whole measurements. The tests read back both the estimates and the raw
 * X and P arrays, so they also fix the state layout. The last test checks row-major matrix helpers
 * on small hand-worked arrays.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "geometry/KalmanFilterPV.h"

namespace {

TEST(KalmanFilterPV, FirstStepGains) {
  KalmanFilterPV f;
  EXPECT_EQ(f.GetPosition(), Vector(0, 0));
  EXPECT_EQ(f.GetVelocity(), Vector(0, 0));
  float xest[4], pest[16], gain[8];
  f.ComputeXest(xest);
  // The order matters: ComputeK takes the predicted covariance that ComputePest has just written.
  f.ComputePest(pest);
  f.ComputeK(gain, pest);
  EXPECT_NEAR(gain[0], 5.0e-4, 0.3e-4);
  // Gain has four rows of two, so index 4 is row 2, column 0: the x velocity's response to
  // measured x. From a zero state the innovation is 1, so the first estimate equals these gains.
  EXPECT_NEAR(gain[4], 0.020, 0.001);
  EXPECT_EQ(gain[1], 0);
  f.NewMeasure(1, 0);
  EXPECT_NEAR(f.GetPosition().x, 5.0e-4, 0.3e-4);
  EXPECT_NEAR(f.GetVelocity().x, 0.020, 0.001);
  EXPECT_EQ(f.GetPosition().y, 0);
  EXPECT_EQ(f.GetVelocity().y, 0);
}

TEST(KalmanFilterPV, ConstantMeasurementOvershootsThenSettles) {
  KalmanFilterPV f;
  for (int i = 0; i < 50; ++i) f.NewMeasure(1, 0);
  // After 50 steps the estimate has passed the target, and the negative velocity is bringing it
  // back.
  EXPECT_NEAR(f.GetPosition().x, 1.02, 0.01);
  EXPECT_NEAR(f.GetVelocity().x, -0.12, 0.01);
  for (int i = 50; i < 500; ++i) f.NewMeasure(1, 0);
  EXPECT_NEAR(f.GetPosition().x, 1, 1e-3);
  EXPECT_NEAR(f.GetVelocity().x, 0, 1e-2);
  EXPECT_EQ(f.GetPosition().y, 0);
  EXPECT_EQ(f.GetVelocity().y, 0);
}

TEST(KalmanFilterPV, NonFiniteMeasurementIsIgnored) {
  KalmanFilterPV f;
  for (int i = 0; i < 10; ++i) f.NewMeasure(0.5f * i, 1);
  KalmanFilterPV before = f;
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  // One bad coordinate is enough to reject the whole pair; the finite one must not reach X or P
  // either.
  for (auto m : {std::make_pair(nan, 1.0f), std::make_pair(1.0f, nan), std::make_pair(inf, 0.0f),
                 std::make_pair(0.0f, -inf)}) {
    f.NewMeasure(m.first, m.second);
    EXPECT_EQ(std::memcmp(f.X, before.X, sizeof f.X), 0);
    EXPECT_EQ(std::memcmp(f.P, before.P, sizeof f.P), 0);
  }
  f.NewMeasure(5, 1);
  EXPECT_TRUE(std::isfinite(f.GetPosition().x));
}

TEST(KalmanFilterPV, FlatArrayHelpers) {
  float in[4] = {2, 1, 1, 1}, out[4];
  MatrixInverse2x2(out, in, 0, 0);
  EXPECT_FLOAT_EQ(out[0], 1);
  EXPECT_FLOAT_EQ(out[1], -1);
  EXPECT_FLOAT_EQ(out[2], -1);
  EXPECT_FLOAT_EQ(out[3], 2);
  float a[6] = {1, 2, 3, 4, 5, 6}, b[3] = {1, 0, -1}, p[2];
  // A 2x3 times 3x1 product: 1*1 + 2*0 + 3*(-1) = -2. The 99 must not be used as a loop bound,
  // since b holds three values.
  MatrixMult(p, a, b, 2, 3, 99, 1);
  EXPECT_FLOAT_EQ(p[0], -2);
  EXPECT_FLOAT_EQ(p[1], -2);
  float t[6];
  MatrixTranspose(t, a, 2, 3);
  EXPECT_FLOAT_EQ(t[1], 4);
  EXPECT_FLOAT_EQ(t[4], 3);
  float s[6], d[6];
  MatrixSum(s, a, a, 2, 3);
  MatrixSub(d, a, a, 2, 3);
  EXPECT_FLOAT_EQ(s[5], 12);
  EXPECT_FLOAT_EQ(d[5], 0);
  EXPECT_EQ(Matrix2String(a, 2, 3), "");
}

}  // namespace
