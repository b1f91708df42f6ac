/*
 * Measures the ball prediction networks on generated trajectories against two simple guesses: the
 * ball stays at its newest sighting, or it keeps its last step. Horizontal errors are summed per
 * number of sightings n and compared as means; height is judged on rolling balls alone. A second
 * test runs the noiseless network on noiseless data. Both use fixed seeds.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "skills/networks/NeuralNetwork.h"
#include "tools/netdata/BallData.h"

namespace {

typedef float* (*Net)(const float*);
// Indexed by n - 3, so n must lie in 3 to 10; the entries have to stay in order of their sighting
// count.
const Net kNets[8] = {NeuralNetwork::NoisyTimedBallEstimator3, NeuralNetwork::NoisyTimedBallEstimator4,
                      NeuralNetwork::NoisyTimedBallEstimator5, NeuralNetwork::NoisyTimedBallEstimator6,
                      NeuralNetwork::NoisyTimedBallEstimator7, NeuralNetwork::NoisyTimedBallEstimator8,
                      NeuralNetwork::NoisyTimedBallEstimator9, NeuralNetwork::NoisyTimedBallEstimator10};

struct Errors {
  double net = 0, stay = 0, cv = 0, zRolling = 0;
  long count = 0, rolling = 0;
};

}  // namespace

// Held-out balls (another seed than the training data): for every number of stored
// sightings the network beats keeping the newest sighting by half and beats
// constant-velocity extrapolation of the two newest sightings, over k = 1..30.
TEST(BallPredictorQuality, BeatsStayPutAndConstantVelocityOnHeldOutBalls) {
  balldata::Options o;
  o.seed = 2;
  o.trajectories = 3000;
  const std::vector<balldata::Sample> samples = balldata::generate(o);
  Errors e[8];
  const bool report = std::getenv("NETS_REPORT") != nullptr;
  // One row of 31 per n, so k from 1 to 30 indexes directly and column 0 stays empty: n = 4, k =
  // 10 lands at 41. These sums feed the printed report only.
  std::vector<double> perK(8 * 31, 0.0), countK(8 * 31, 0.0);
  for (const balldata::Sample& s : samples) {
    const int k = static_cast<int>(s.input[0]);
    if (k < 1 || k > 30) continue;
    const int n = s.n;
    const float* p = kNets[n - 3](s.input);
    // Input 0 holds k and the sightings follow in threes, oldest first. For n = 3 the newest
    // starts at 7 and the one before it at 4.
    const float* newest = s.input + 3 * n - 2;
    const float* before = s.input + 3 * n - 5;
    // Repeats the last step k times: 0.1 m between the two sightings and k = 10 puts the guess 1 m
    // past the newest.
    const float cvx = newest[0] + (newest[0] - before[0]) * k, cvy = newest[1] + (newest[1] - before[1]) * k;
    Errors& r = e[n - 3];
    const double en = std::hypot(p[0] - s.target[0], p[1] - s.target[1]);
    r.net += en;
    r.stay += std::hypot(newest[0] - s.target[0], newest[1] - s.target[1]);
    r.cv += std::hypot(cvx - s.target[0], cvy - s.target[1]);
    ++r.count;
    if (s.rolling) {
      r.zRolling += std::fabs(p[2] - s.target[2]);
      ++r.rolling;
    }
    perK[(n - 3) * 31 + k] += en;
    countK[(n - 3) * 31 + k] += 1;
  }
  for (int i = 0; i < 8; ++i) {
    Errors& r = e[i];
    // These two asserts end the test on too few samples, which also keeps the divisions below from
    // a zero count.
    ASSERT_GT(r.count, 1000) << "n = " << i + 3;
    ASSERT_GT(r.rolling, 100);
    const double net = r.net / r.count, stay = r.stay / r.count, cv = r.cv / r.count, z = r.zRolling / r.rolling;
    EXPECT_LT(net, 0.5 * stay) << "n = " << i + 3;
    EXPECT_LT(net, cv) << "n = " << i + 3;
    EXPECT_LT(z, 0.05) << "n = " << i + 3;
    if (report) {
      std::printf("n=%d samples=%ld net=%.3f stay=%.3f cv=%.3f zRolling=%.4f k1=%.3f k10=%.3f k20=%.3f k30=%.3f\n",
                  i + 3, r.count, net, stay, cv, z, perK[i * 31 + 1] / countK[i * 31 + 1],
                  perK[i * 31 + 10] / countK[i * 31 + 10], perK[i * 31 + 20] / countK[i * 31 + 20],
                  perK[i * 31 + 30] / countK[i * 31 + 30]);
    }
  }
}

// Without noise the noiseless predictor (three sightings) is well below stay-put too.
TEST(BallPredictorQuality, NoiselessPredictor) {
  balldata::Options o;
  o.seed = 4;
  o.trajectories = 1500;
  o.noisy = false;
  double net = 0, stay = 0;
  long count = 0;
  for (const balldata::Sample& s : balldata::generate(o)) {
    const int k = static_cast<int>(s.input[0]);
    // This network takes three sightings, so other counts are skipped; the newest then sits at
    // inputs 7 and 8.
    if (s.n != 3 || k < 1 || k > 30) continue;
    const float* p = NeuralNetwork::NoiselessTimedBallEstimator(s.input);
    net += std::hypot(p[0] - s.target[0], p[1] - s.target[1]);
    stay += std::hypot(s.input[7] - s.target[0], s.input[8] - s.target[1]);
    ++count;
  }
  ASSERT_GT(count, 1000);
  EXPECT_LT(net / count, 0.5 * stay / count);
}
