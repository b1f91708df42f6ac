#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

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

// Angles near the expected one take a series instead of the difference of two erf values:
// the two agree to rounding across the whole range where the series is used.
TEST(FieldNoise, AngleSeriesMatchesErfDifference) {
  const struct {
    double (*f)(double, double);
    double scale;
  } models[] = {{FieldNoise::log_prob_h, 0.17324116139070414}, {FieldNoise::log_prob_v, 0.20930360723121808}};
  int compared = 0;
  for (const auto& model : models) {
    for (double e : {-59.37, -12.5, 0.0, 3.25, 41.9}) {
      for (double off = -0.45; off <= 0.45; off += 0.00737) {
        const double m = std::round((e + off) * 100) / 100;
        const double A = (e - (m - 0.005)) / model.scale, B = (e - (m + 0.005)) / model.scale;
        if (!(std::fabs(A) < 2 || std::fabs(B) < 2)) continue;
        const double byErf = std::log(std::erf(A) - std::erf(B)) - std::log(2.0);
        EXPECT_NEAR(model.f(e, m), byErf, 1e-11) << "e " << e << " m " << m;
        ++compared;
      }
    }
  }
  EXPECT_GT(compared, 300);
}

// Both angles of a reading at once: the same values bit for bit as one at a time, whichever of
// the two takes the series and whichever the tails.
TEST(FieldNoise, AnglesTogetherEqualEachAlone) {
  int compared = 0;
  for (double e : {-59.37, -0.4, 0.0, 7.93, 41.9})
    for (double offH : {0.0, 0.013, -0.2, 0.35, 0.5, -3.0})
      for (double offV : {0.0, -0.021, 0.3, -0.45, 1.0, 12.0}) {
        const double mh = std::round((e + offH) * 100) / 100, mv = std::round((e / 3 + offV) * 100) / 100;
        double h = 0, v = 0;
        FieldNoise::log_prob_angles(e, mh, e / 3, mv, h, v);
        EXPECT_EQ(h, FieldNoise::log_prob_h(e, mh)) << e << " " << mh;
        EXPECT_EQ(v, FieldNoise::log_prob_v(e / 3, mv)) << e / 3 << " " << mv;
        ++compared;
      }
  EXPECT_EQ(compared, 180);
}

// Many readings at once, four to a step and the rest one by one: the same values bit for bit as
// each reading alone, also where some lanes of a step leave the series' range.
TEST(FieldNoise, ReadingsInBlocksEqualEachAlone) {
  std::vector<float> eh, mh, ev, mv;
  for (float e : {-59.37f, -0.4f, 0.0f, 7.93f, 41.9f})
    for (float offH : {0.0f, 0.013f, -0.2f, 0.5f, -3.0f})
      for (float offV : {0.0f, -0.021f, 0.3f, 12.0f}) {
        eh.push_back(e);
        mh.push_back(std::round((e + offH) * 100) / 100);
        ev.push_back(e / 3);
        mv.push_back(std::round((e / 3 + offV) * 100) / 100);
      }
  // And many readings near their expected angles, where every lane takes the series.
  unsigned seed = 12345;
  auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) / 4294967296.0f; };
  for (int i = 0; i < 2000; ++i) {
    const float e = -60 + 120 * next(), f = -60 + 120 * next();
    eh.push_back(e);
    mh.push_back(std::round((e + 0.3f * (next() - 0.5f)) * 100) / 100);
    ev.push_back(f);
    mv.push_back(std::round((f + 0.3f * (next() - 0.5f)) * 100) / 100);
  }
  for (std::size_t n : {eh.size(), std::size_t{7}, std::size_t{3}}) {
    std::vector<double> h(n), v(n);
    FieldNoise::log_prob_angles(eh.data(), mh.data(), ev.data(), mv.data(), h.data(), v.data(), n);
    for (std::size_t j = 0; j < n; ++j) {
      double h1 = 0, v1 = 0;
      FieldNoise::log_prob_angles(eh[j], mh[j], ev[j], mv[j], h1, v1);
      EXPECT_EQ(h[j], h1) << n << " " << j;
      EXPECT_EQ(v[j], v1) << n << " " << j;
    }
  }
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

// erf_aux four at a time with the processor's fused multiply-add: the same bits as one at a time,
// for every block length and the values where the polynomial's sign or range matters.
TEST(FieldNoise, ErfAuxInBlocksEqualsOneByOne) {
  const double inf = std::numeric_limits<double>::infinity();
  std::vector<double> x = {0.0, -0.0, 2.0, -2.0, 1e-300, 5e-324, -7.5, 30.0, 1e300, inf, -inf,
                           std::numeric_limits<double>::quiet_NaN(), std::nextafter(2.0, 0.0), -1e-17};
  std::mt19937_64 rng(44);
  std::uniform_real_distribution<double> near(-12, 12), exponent(-40, 40);
  for (int i = 0; i < 20000; ++i) x.push_back(i % 2 ? near(rng) : std::ldexp(near(rng) / 12, static_cast<int>(exponent(rng))));
  for (std::size_t n : {x.size(), std::size_t{0}, std::size_t{1}, std::size_t{3}, std::size_t{4}, std::size_t{5},
                        std::size_t{7}, std::size_t{13}}) {
    std::vector<double> block(x.begin(), x.begin() + n);
    FieldNoise::erf_aux(block.data(), n);
    for (std::size_t j = 0; j < n; ++j) {
      const double one = FieldNoise::erf_aux(x[j]);
      EXPECT_TRUE(std::memcmp(&one, &block[j], sizeof one) == 0 || (std::isnan(one) && std::isnan(block[j])))
          << "n " << n << " x " << x[j] << ": " << block[j] << " against " << one;
    }
  }
}

// Readings whose intervals were taken once: the same values as one reading at a time, for
// readings near, in the tails and far off, and block lengths that end inside a quad.
TEST(FieldNoise, ReadingsFromTakenIntervalsEqualOneByOne) {
  std::mt19937 rng(12);
  std::uniform_real_distribution<float> u(0, 1);
  const std::size_t n = 203, padded = 204;
  std::vector<float> e[3], m[3];
  std::vector<double> low[3], high[3];
  for (int c = 0; c < 3; ++c) {
    e[c].resize(padded);
    m[c].resize(padded);
    low[c].resize(padded);
    high[c].resize(padded);
    for (std::size_t j = 0; j < n; ++j) {
      e[c][j] = c == 0 ? 0.4f + 20 * u(rng) : -60 + 120 * u(rng);
      const float off = j % 5 == 0 ? 4 * (u(rng) - 0.5f) : j % 5 == 1 ? 0.6f * (u(rng) - 0.5f) : 0.02f * (u(rng) - 0.5f);
      m[c][j] = std::round((e[c][j] + off) * 100) / 100;
      low[c][j] = FieldNoise::interval_low(m[c][j]);
      high[c][j] = FieldNoise::interval_high(m[c][j]);
    }
  }
  for (std::size_t count : {n, std::size_t{1}, std::size_t{2}, std::size_t{33}}) {
    std::vector<double> r(padded), h(padded), v(padded);
    FieldNoise::log_prob_r_ends(e[0].data(), low[0].data(), high[0].data(), r.data(), count);
    FieldNoise::log_prob_angles_ends(e[1].data(), low[1].data(), high[1].data(), e[2].data(), low[2].data(),
                                     high[2].data(), h.data(), v.data(), count);
    for (std::size_t j = 0; j < count; ++j) {
      const double r1 = FieldNoise::log_prob_r(e[0][j], m[0][j]);
      EXPECT_TRUE(r[j] == r1 || (std::isnan(r[j]) && std::isnan(r1))) << j << ": " << r[j] << " " << r1;
      EXPECT_EQ(h[j], FieldNoise::log_prob_h(e[1][j], m[1][j])) << j;
      EXPECT_EQ(v[j], FieldNoise::log_prob_v(e[2][j], m[2][j])) << j;
    }
  }
}

}  // namespace
