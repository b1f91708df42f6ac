#include <gtest/gtest.h>

#include <cmath>

#include "world/FieldNoise.h"

namespace {

struct Case {
  char kind;  // 'h', 'v' or 'r'
  double expected, measured, logProb;
};

TEST(FieldNoise, ReferenceValues) {
  const Case cases[] = {
      {'h', 10, 10, -3.4247},     {'h', 10, 10.1, -3.7578},  {'h', 10, 11, -36.726},
      {'h', 10, 12, -1194.80},    {'h', 10, 8, -1194.80},    {'v', 0, 0, -3.6138},
      {'v', 0, 1, -26.432},       {'r', 5, 5, -0.35678},     {'r', 1, 1, -2.2e-07},
      {'r', 5, 5.05, -46.654},    {'r', 10, 10.2, -1.4783e6},
  };
  for (const Case& c : cases) {
    const double v = c.kind == 'h'   ? FieldNoise::log_prob_h(c.expected, c.measured)
                     : c.kind == 'v' ? FieldNoise::log_prob_v(c.expected, c.measured)
                                     : FieldNoise::log_prob_r(c.expected, c.measured);
    const double tolerance = c.kind == 'r' && c.expected == 1 ? 0.05 : 1e-4;
    EXPECT_NEAR(v / c.logProb, 1.0, tolerance) << c.kind << "(" << c.expected << ", " << c.measured << ") = " << v;
  }
  EXPECT_FALSE(std::isfinite(FieldNoise::log_prob_r(0, 1)));
}

TEST(FieldNoise, TailFunctionAndGeneralInterval) {
  for (double a : {2.0, 3.0, 4.0}) EXPECT_NEAR(FieldNoise::erf_aux(a), std::log(std::erfc(a)), 1e-9);
  EXPECT_NEAR(FieldNoise::erf_aux(-3.0), FieldNoise::erf_aux(3.0), 0);
  EXPECT_NEAR(FieldNoise::erf_aux(8.0), std::log(std::erfc(8.0)), 3e-4);
  // The horizontal model is the general one with sigma 0.1225 around the expected angle.
  EXPECT_NEAR(FieldNoise::log_prob_normal_distribution(10, 0.1225, 10.995, 11.005), FieldNoise::log_prob_h(10, 11),
              1e-9);
  EXPECT_NEAR(FieldNoise::log_prob_normal_distribution(0, 1, -1, 1), std::log(std::erf(1 / std::sqrt(2.0))), 1e-12);
}

}  // namespace
