#include <gtest/gtest.h>

#include "world/BallMovementPrediction.h"

namespace {

TEST(BallMovementPrediction, Steps) {
  const Vector p0(1, 2), v0(1, 0), a0(0, 0);
  const Vector p1 = BallMovementPrediction::positionInNCycles(p0, v0, a0, 1);
  EXPECT_FLOAT_EQ(p1.x, 1.02f);
  EXPECT_FLOAT_EQ(p1.y, 2);
  // V1 = V0, so p2 moves a full 0.02 again; V2 = 0.979 shows in p3.
  const Vector p2 = BallMovementPrediction::positionInNCycles(p0, v0, a0, 2);
  EXPECT_FLOAT_EQ(p2.x, 1.04f);
  const Vector p3 = BallMovementPrediction::positionInNCycles(p0, v0, a0, 3);
  EXPECT_NEAR(p3.x, 1.04f + 0.02f * 0.979f, 1e-6);
  // The given acceleration acts on V1 only.
  const Vector q2 = BallMovementPrediction::positionInNCycles(p0, Vector(0, 0), Vector(10, 0), 2);
  EXPECT_NEAR(q2.x, 1 + 0.02f * 0.2f, 1e-6);
  const Vector same = BallMovementPrediction::positionInNCycles(p0, v0, a0, 0);
  EXPECT_EQ(same.x, p0.x);
  EXPECT_EQ(same.y, p0.y);
  const Vector still = BallMovementPrediction::positionInNCycles(p0, Vector(0, 0), Vector(0, 0), 50);
  EXPECT_EQ(still.x, p0.x);
  EXPECT_EQ(still.y, p0.y);
}

TEST(BallMovementPrediction, CyclesToPosition) {
  const Vector p0(0, 0), v0(1, 0), a0(0, 0);
  EXPECT_EQ(BallMovementPrediction::nCyclesToPosition(p0, v0, a0, Vector(0.05f, 0), 0.1f), 1u);
  EXPECT_EQ(BallMovementPrediction::nCyclesToPosition(p0, v0, a0, Vector(5, 0), 0.1f), 51u);
  EXPECT_EQ(BallMovementPrediction::nCyclesToPosition(p0, v0, a0, p0, -1), 51u);
  // Positions 0.02 apart at first: 0.1 m is reached at step 5 (result 6) with a small tolerance.
  EXPECT_EQ(BallMovementPrediction::nCyclesToPosition(p0, v0, a0, Vector(0.1f, 0), 0.005f), 6u);
}

}  // namespace
