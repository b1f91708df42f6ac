/*
 * Checks the ball estimator in two ways: samples fed straight into addSample, and samples taken by
 * update from the shared world state. The direct tests compare velocity, rest position and travel
 * time with a closed-form decay model, and pin down which older sample each of the three estimates
 * pairs with the newest. The fixture tests check when update accepts a sighting and when it
 * restarts the away reference.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "geometry/Singleton.h"
#include "world/BallEstimator.h"
#include "world/WorldState.h"

namespace {

const float k = -1.05719f;
// Given for both distance arguments of addSample; the fixture below puts the same 20 into the
// world state's closest distances.
const double kFar = 20;

// Rolled position under the estimator's own decay model.
Vector3f model(const Vector3f& p0, const Vector3f& u0, float t) {
  // Integral of u0 * e^(kt) from 0 to t. As k is negative, the factor grows from 0 toward -1/k,
  // about 0.946, so a ball rolls at most 0.946 m per m/s of starting speed.
  return p0 + u0 * ((expf(k * t) - 1) / k);
}

void expectVec(const Vector3f& v, const Vector3f& w, float eps) {
  EXPECT_NEAR(v.x, w.x, eps);
  EXPECT_NEAR(v.y, w.y, eps);
  EXPECT_NEAR(v.z, w.z, eps);
}

TEST(BallEstimator, FollowsItsOwnModel) {
  BallEstimator e;
  const Vector3f p0(1, 2, 0.042f), u0(3, -1.5f, 0);
  const float base = 100;
  for (int i = 0; i < 8; ++i) e.addSample(model(p0, u0, 0.06f * i), base + 0.06f * i, kFar, kFar);
  // Queries count time from the newest sample, the eighth at 0.42 s, and not from base. A query at
  // 0 must therefore give the already slowed velocity un.
  const float tn = 0.06f * 7;
  const Vector3f un = u0 * expf(k * tn);
  for (const Vector3f& v : {e.estimatedVel(0), e.estimatedVel4(0), e.estimatedVel5(0)}) expectVec(v, un, 2e-3f);
  // The model's limit for large t: x = 1 + 3 / 1.05719 = 3.838 and y = 2 - 1.5 / 1.05719 = 0.581.
  const Vector3f rest = p0 - u0 / k;
  for (const Vector3f& f : {e.estimatedFinalPos(), e.estimatedFinalPos4(), e.estimatedFinalPos5()})
    expectVec(f, Vector3f(rest.x, rest.y, 0.042f), 2e-3f);
  expectVec(e.estimatedPos(0.5f), model(p0, u0, tn + 0.5f), 2e-3f);
  expectVec(e.estimatedVel(0.5f), un * expf(k * 0.5f), 2e-3f);
  // Rolling 0.4 m from the newest sample takes t with |un| (1 - e^{kt}) / -k = 0.4.
  const float d = 0.4f;
  const float t = e.estimatedTime(d);
  EXPECT_NEAR(un.length() * (1 - expf(k * t)) / -k, d, 1e-3f);
  EXPECT_EQ(e.positions.size(), 6u);
}

TEST(BallEstimator, PairingTable) {
  BallEstimator e;
  for (float t : {10.00f, 10.06f, 10.12f, 10.18f}) e.addSample(Vector3f(t, 0, 0), t, kFar, kFar);
  // Index 0 is the newest sample and stands for no pairing. The base pairing takes 10.00, 0.18 s
  // back, since 0.12 s is too short; the other two need longer gaps still and stay at 0.
  EXPECT_EQ(e.olderIndex, 3);
  EXPECT_EQ(e.olderTime, 10.00f);
  EXPECT_EQ(e.olderIndex4, 0);
  EXPECT_EQ(e.olderIndex5, 0);
  EXPECT_EQ(e.estimatedVel4(0), Vector3f(0, 0, 0));
  for (float t : {10.24f, 10.30f}) e.addSample(Vector3f(t, 0, 0), t, kFar, kFar);
  // From 10.30 the three pairings reach back 0.18, 0.24 and 0.30 s, each to the nearest sample
  // that is old enough for it.
  EXPECT_EQ(e.olderTime, 10.12f);
  EXPECT_EQ(e.olderTime4, 10.06f);
  EXPECT_EQ(e.olderTime5, 10.00f);
  EXPECT_EQ(e.olderIndex5, 5);
  // The seventh sample pushes out the first.
  e.addSample(Vector3f(1, 0, 0), 10.36f, kFar, kFar);
  EXPECT_EQ(e.positions.size(), 6u);
  EXPECT_EQ(e.times.back(), 10.06f);
  EXPECT_EQ(e.times.front(), 10.36f);
  // A long gap pairs everything with the last sample before it.
  e.addSample(Vector3f(2, 0, 0), 12.36f, kFar, kFar);
  EXPECT_EQ(e.olderIndex, 1);
  EXPECT_EQ(e.olderIndex4, 1);
  EXPECT_EQ(e.olderIndex5, 1);
}

TEST(BallEstimator, GapMustBeStrictlyGreater) {
  BallEstimator e;
  // 0.25 and 0.5 are exact in binary: the gap equals 0.25 exactly.
  e.addSample(Vector3f(0, 0, 0), 0.25f, kFar, kFar);
  e.addSample(Vector3f(1, 0, 0), 0.5f, kFar, kFar);
  EXPECT_EQ(e.olderIndex, 1);
  EXPECT_EQ(e.olderIndex4, 1);
  // The third pairing needs more than 0.25 s, so a gap of exactly that leaves it without a
  // partner, while the other two accept it.
  EXPECT_EQ(e.olderIndex5, 0);
  BallEstimator g;
  g.addSample(Vector3f(0, 0, 0), 1.0f, kFar, kFar);
  g.addSample(Vector3f(1, 0, 0), 1.125f, kFar, kFar);  // gap 0.125: none
  EXPECT_EQ(g.olderIndex, 0);
}

TEST(BallEstimator, VelocityIgnoresHeight) {
  BallEstimator e;
  e.addSample(Vector3f(0, 0, 0.04f), 1.0f, kFar, kFar);
  e.addSample(Vector3f(1, 1, 0.5f), 1.25f, kFar, kFar);
  // The height rises 0.46 m in 0.25 s, a gap wide enough to pair, so a vertical speed would show
  // here if height were counted.
  EXPECT_EQ(e.estimatedVel(0).z, 0);
  EXPECT_EQ(e.estimatedVel(0.3f).z, 0);
  EXPECT_EQ(e.estimatedFinalPos().z, 0.5f);
}

TEST(BallEstimator, OneSampleAndEmptyEdges) {
  BallEstimator e;
  EXPECT_EQ(e.estimatedFinalPos(), Vector3f(0, 0, 0));
  EXPECT_EQ(e.estimatedTime(0), 0);
  e.addSample(Vector3f(3, 4, 0.04f), 5, kFar, kFar);
  EXPECT_EQ(e.estimatedVel(0), Vector3f(0, 0, 0));
  EXPECT_EQ(e.estimatedVelAway(0), Vector3f(0, 0, 0));
  EXPECT_EQ(e.estimatedPos(1), Vector3f(3, 4, 0.04f));
  EXPECT_EQ(e.estimatedFinalPos4(), Vector3f(3, 4, 0.04f));
  // One sample gives no speed, so a positive distance is out of reach and 100000 is the answer.
  for (float d : {0.01f, 1.0f, 50.0f}) EXPECT_EQ(e.estimatedTime5(d), 100000);
  EXPECT_EQ(e.estimatedTime(0), 0);  // never 0/0
  // Non-finite samples are skipped.
  e.addSample(Vector3f(NAN, 0, 0), 6, kFar, kFar);
  e.addSample(Vector3f(0, 0, 0), INFINITY, kFar, kFar);
  EXPECT_EQ(e.positions.size(), 1u);
  EXPECT_EQ(e.newestTime, 5);
}

TEST(BallEstimator, OneMetrePerSecond) {
  // Samples 0.25 s apart of a ball whose speed is exactly 1 m/s at the newest one.
  BallEstimator e;
  const float D = 0.25f, a = -k;
  // Turns the average speed over D into the speed at its end, here about 0.874. The ball thus
  // covers 0.25 / 0.874 = 0.286 m, an average of 1.14 m/s, to end at 1 m/s.
  const float factor = a / (expf(a * D) - 1) * D;
  e.addSample(Vector3f(0, 0, 0), 1, kFar, kFar);
  e.addSample(Vector3f(D / factor, 0, 0), 1 + D, kFar, kFar);
  EXPECT_NEAR(e.estimatedVel(0).x, 1, 1e-5);
  EXPECT_NEAR(e.estimatedFinalPos().x - e.newestPos.x, 0.946f, 1e-3);
  EXPECT_NEAR(e.estimatedTime(0.5f), std::log(1 - 0.5 * 1.05719) / -1.05719, 1e-4);
  EXPECT_NEAR(e.estimatedTime(0.5f), 0.71, 0.01);
  // At 1 m/s the ball stops after 0.946 m, so 1 m is never reached.
  EXPECT_EQ(e.estimatedTime(1.0f), 100000);
}

// The base pairing's estimate stands for the ball's motion only when no step of it jumps.
TEST(BallEstimator, UnsettledWhileThePairingSpansAJumpOfTheBall) {
  struct Case {
    const char* what;
    std::vector<std::pair<float, float>> samples;  // (x, time), oldest first
    bool unsettled;
  };
  // The speed of a step decides, not its length: 10 m in 2 s is 5 m/s and passes, while 8 m in
  // 0.06 s is 133 m/s and does not. In the last case the base pairing runs from 1.24 back to 1.06,
  // so the jump before 1.06 no longer counts.
  const Case cases[] = {
      {"no pairing yet", {{0, 1.00f}, {8, 1.06f}}, false},
      {"at rest", {{0, 1.00f}, {0, 1.06f}, {0, 1.12f}, {0, 1.18f}}, false},
      {"rolling at 6 m/s", {{0, 1.00f}, {0.36f, 1.06f}, {0.71f, 1.12f}, {1.05f, 1.18f}}, false},
      {"kicked from rest at 25 m/s", {{0, 1.00f}, {0, 1.06f}, {0, 1.12f}, {1.5f, 1.18f}}, false},
      {"seen again 10 m on after 2 s", {{0, 1.00f}, {10, 3.00f}}, false},
      {"placed 8 m away", {{0, 1.00f}, {0, 1.06f}, {0, 1.12f}, {8, 1.18f}}, true},
      {"placed, then rolling", {{0, 1.00f}, {0, 1.06f}, {8, 1.12f}, {7.64f, 1.18f}}, true},
      {"placed, then four rolling samples", {{0, 1.00f}, {8, 1.06f}, {7.64f, 1.12f}, {7.29f, 1.18f}, {6.95f, 1.24f}},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BallEstimator e;
    for (const auto& s : c.samples) e.addSample(Vector3f(s.first, 0, 0.042f), s.second, kFar, kFar);
    EXPECT_EQ(e.unsettled(), c.unsettled);
  }
}

class BallEstimatorWorld : public ::testing::Test {
 protected:
  void SetUp() override {
    // Equal cycles mark the own pose as renewed in this cycle, which update requires before it
    // takes a sample.
    ws.me->lastUpdateCycle = ws.cycle = 7;
    ws.ball->seen = true;
    ws.closestToBallDistance[0] = ws.closestToBallDistance[1] = 20;
  }
  // The world state is a singleton that outlives the test, so a ball left as seen would carry over
  // into later ones.
  void TearDown() override { ws.ball->seen = false; }
  void sample(float x, float t) {
    ws.ballSeenPosition = Vector3f(x, 0, 0.042f);
    ws.clockTime = t;
    e.update();
  }
  WorldState& ws = Singleton<WorldState>::getInstance();
  BallEstimator e;
};

TEST_F(BallEstimatorWorld, SamplesOnlyWithRenewedPose) {
  sample(1, 10);
  EXPECT_EQ(e.positions.size(), 1u);
  // Each of the next two samples breaks one condition alone: first a pose one cycle old, then an
  // unseen ball.
  ws.me->lastUpdateCycle = 6;
  sample(2, 10.06f);
  ws.me->lastUpdateCycle = 7;
  ws.ball->seen = false;
  sample(3, 10.12f);
  EXPECT_EQ(e.positions.size(), 1u);
  EXPECT_EQ(e.newestTime, 10);
}

TEST_F(BallEstimatorWorld, AwayReferenceFromPreviousDistances) {
  ws.ballPosition = Vector(5, 6);
  sample(0, 10);
  EXPECT_EQ(e.estimatedVelAway(0), Vector3f(0, 0, 0));
  // The away estimate starts from the world state's ballPosition, not from the seen position,
  // whose x is 0 here.
  EXPECT_EQ(e.estimatedFinalPosAway(), Vector3f(5, 6, 0.042f));
  ws.closestToBallDistance[1] = 0.29f;  // left by the previous update
  sample(0.1f, 10.06f);
  EXPECT_EQ(e.awayTime, 10.06f);
  EXPECT_EQ(e.estimatedVelAway(0), Vector3f(0, 0, 0));  // touch recorded in this very update
  ws.closestToBallDistance[1] = 20;
  // The reference is now the sample at 10.06, so the ball has moved 0.4 m in 0.3 s along x, and
  // only x may grow.
  sample(0.5f, 10.36f);
  EXPECT_GT(e.estimatedVelAway(0).x, 0);
  EXPECT_GT(e.estimatedFinalPosAway().x, 5);
  EXPECT_EQ(e.estimatedFinalPosAway().y, 6);
}

}  // namespace
