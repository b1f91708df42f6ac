#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "geometry/Singleton.h"
#include "world/NewBallEstimator.h"
#include "world/WorldState.h"

namespace {

WorldState& world() { return Singleton<WorldState>::getInstance(); }

// Stand-in predictor networks with known outputs.
std::vector<float> gLastInput;
float gOut[3];
float gSpeed = 0.1f;  // metres per step along +x

// Records its input and predicts the newest sighting moving gSpeed per step along x.
template <int N>
float* linear(const float* in) {
  gLastInput.assign(in, in + 3 * N + 1);
  const float k = in[0];
  gOut[0] = in[3 * N - 2] + gSpeed * k;
  gOut[1] = in[3 * N - 1];
  gOut[2] = in[3 * N];
  return gOut;
}

class NewBallEstimatorTest : public testing::Test {
 protected:
  void SetUp() override {
    world().me->position = Vector3f(1.0f, -2.0f, 0.5f);
    world().cycle = 7;
    world().me->lastUpdateCycle = 7;
    gSpeed = 0.1f;
    est.setNetwork(3, linear<3>);
    est.setNetwork(4, linear<4>);
    est.setNetwork(5, linear<5>);
    est.setNetwork(10, linear<10>);
  }
  void TearDown() override { world().ball->seen = false; }

  void see(float x, float y, float z = 0.04f) {
    world().ball->seen = true;
    world().ball->position = Vector3f(x, y, z);
    est.update();
  }

  NewBallEstimator est;
};

void expectNewBallVec(const Vector3f& v, float x, float y, float z, float tol = 1e-5f) {
  EXPECT_NEAR(v.x, x, tol);
  EXPECT_NEAR(v.y, y, tol);
  EXPECT_NEAR(v.z, z, tol);
}

}  // namespace

TEST_F(NewBallEstimatorTest, HistoryAndItsResetRules) {
  // Not seen, or seen without a localisation in this cycle: nothing recorded.
  world().ball->seen = false;
  est.update();
  EXPECT_EQ(est.observations.size(), 0u);
  world().me->lastUpdateCycle = 6;
  see(0, 0);
  EXPECT_EQ(est.observations.size(), 0u);
  world().me->lastUpdateCycle = 7;

  see(0, 0);  // first sighting: no check fires
  see(0.1f, 0);
  EXPECT_FALSE(est.estimationAvailable());
  see(0.2f, 0);
  EXPECT_TRUE(est.estimationAvailable());
  ASSERT_EQ(est.observations.size(), 3u);
  EXPECT_EQ(est.observations[0].x, 0.2f);

  see(0.205f, 0);  // moved less than 1 cm: restart
  EXPECT_EQ(est.observations.size(), 1u);
  see(2.3f, 0);  // jumped more than 2 m (one stored: only that rule can fire)
  EXPECT_EQ(est.observations.size(), 1u);
  see(2.4f, 0);
  see(2.5f, 0);
  see(3.0f, 0.2f);  // displacement changes by more than 0.4 m
  EXPECT_EQ(est.observations.size(), 1u);
  see(3.1f, 0.2f);
  see(3.2f, 0.2f);
  EXPECT_EQ(est.observations.size(), 3u);

  // Ten at most: the oldest drops out first.
  for (int i = 0; i < 12; ++i) see(3.3f + 0.1f * i, 0.2f);
  ASSERT_EQ(est.observations.size(), 10u);
  EXPECT_NEAR(est.observations[0].x, 4.4f, 1e-5);
  EXPECT_NEAR(est.observations[9].x, 3.5f, 1e-5);
}

TEST_F(NewBallEstimatorTest, InputIsOldestFirstRelativeToTheOwnPosition) {
  see(2, 1, 0.04f);
  see(2.1f, 1.05f, 0.05f);
  // One or two sightings: the newest is the prediction, whatever k.
  expectNewBallVec(est.processNN(30), 2.1f, 1.05f, 0.05f);
  see(2.2f, 1.1f, 0.06f);
  const Vector3f p = est.processNN(4);
  const std::vector<float> want = {4, 1.0f, 3.0f, 0.04f, 1.1f, 3.05f, 0.05f, 1.2f, 3.1f, 0.06f};
  ASSERT_EQ(gLastInput.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(gLastInput[i], want[i], 1e-5) << i;
  expectNewBallVec(p, 2.2f + 0.4f, 1.1f, 0.06f);
  expectNewBallVec(est.lastEstimate, p.x, p.y, p.z, 0);
  const std::vector<float> obs = est.observe(4, 3);
  for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(obs[i], want[i], 1e-5);
  EXPECT_EQ(est.observe(4, 9).size(), 10u);  // at most the stored count
  expectNewBallVec(est.noisyInput(Vector3f(3, 3, 1)), 2, 5, 1);
}

TEST_F(NewBallEstimatorTest, InterpolationAndVelocity) {
  see(0, 0);
  see(0.2f, 0);
  see(0.4f, 0);
  expectNewBallVec(est.estimatedPos(0), 0.4f, 0, 0.04f);
  expectNewBallVec(est.estimatedPos(0.03f), 0.45f, 0, 0.04f);
  expectNewBallVec(est.estimatedPos(0.06f), 0.5f, 0, 0.04f);
  expectNewBallVec(est.estimatedVel(0.5f), 0.1f * 16.666666f, 0, 0, 1e-4f);
  gSpeed = 0;
  expectNewBallVec(est.estimatedVel(0.5f), 0, 0, 0, 0);
}

TEST_F(NewBallEstimatorTest, BoundedSearches) {
  see(0, 0);
  see(0.2f, 0);
  see(0.4f, 0);
  float t = 0;
  // Moving along +x by 0.1 per step from x = 0.4: x = 0.95 halfway between steps 5 and 6.
  Vector3f p = est.estimatedPosInX(0.95f, &t);
  EXPECT_NEAR(p.x, 0.95f, 1e-5);
  EXPECT_NEAR(t, 0.33f, 1e-5);
  // Never crossing: the newest sighting and no time.
  p = est.estimatedPosInX(-5.0f, &t);
  expectNewBallVec(p, 0.4f, 0, 0.04f);
  EXPECT_EQ(t, -1.0f);

  EXPECT_NEAR(est.estimatedTime(0.25f), 0.15f, 1e-5);
  EXPECT_EQ(est.estimatedTime(50.0f), 100000.0f);
  // Start step 2 already lies 10 m away: its own time.
  gSpeed = 5;
  EXPECT_NEAR(est.estimatedTime(8.0f), 0.12f, 1e-6);
  gSpeed = 0.1f;

  // A ball that never stops: the prediction of step 100.
  expectNewBallVec(est.estimatedFinalPos(), 0.4f + 10.0f, 0, 0.04f, 1e-4f);
  gSpeed = 0.001f;
  expectNewBallVec(est.estimatedFinalPos(), 0.401f, 0, 0.04f);
}

TEST_F(NewBallEstimatorTest, EmptyHistoryAnswersWithoutReading) {
  EXPECT_FALSE(est.estimationAvailable());
  expectNewBallVec(est.processNN(3), 0, 0, 0);
  expectNewBallVec(est.estimatedPos(0.1f), 0, 0, 0);
  expectNewBallVec(est.estimatedVel(0.1f), 0, 0, 0);
  expectNewBallVec(est.estimatedFinalPos(), 0, 0, 0);
  float t = 5;
  expectNewBallVec(est.estimatedPosInX(1, &t), 0, 0, 0);
  EXPECT_EQ(t, -1.0f);
  EXPECT_EQ(est.estimatedTime(1), 100000.0f);
  EXPECT_EQ(est.observe(2, 3), std::vector<float>{2.0f});
}

TEST_F(NewBallEstimatorTest, PrintDequeLine) {
  see(0.5f, 2, 0.04f);
  see(1, 2, 0.04f);
  testing::internal::CaptureStdout();
  est.printDeque();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Deque: 1 2 0.04|0.5 2 0.04|\n");
}

TEST_F(NewBallEstimatorTest, CompiledNetworksByDefault) {
  NewBallEstimator plain;
  world().ball->seen = true;
  for (int i = 0; i < 10; ++i) {
    world().ball->position = Vector3f(0.3f * i, 0.1f * i, 0.04f);
    plain.update();
  }
  ASSERT_EQ(plain.observations.size(), 10u);
  const Vector3f p = plain.estimatedPos(0.5f);
  EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
}
