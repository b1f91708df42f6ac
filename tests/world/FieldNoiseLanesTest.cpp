#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "world/FieldNoise.h"
#include "world/FieldNoiseLanes.h"

namespace {

typedef FieldNoiseLanes::Quad Quad;

// Distance in units in the last place; NaN against NaN is none, NaN against a number is huge.
int64_t ulps(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b) ? 0 : INT64_MAX;
  int64_t ia, ib;
  std::memcpy(&ia, &a, 8);
  std::memcpy(&ib, &b, 8);
  if (ia < 0) ia = INT64_MIN - ia;
  if (ib < 0) ib = INT64_MIN - ib;
  return ia > ib ? ia - ib : ib - ia;
}

enum Spread { kUniform, kExponents, kExponentsBothSigns };  // kExponents: exp of a value in [low, high]

struct Range {
  double low, high;
  Spread spread;
};

// The largest distance from the library over random arguments in each range and the given ones.
template <class Lanes, class Library>
void expectWithinOneUlp(const char* name, Lanes lanes, Library library, const std::vector<Range>& ranges,
                        std::vector<double> points) {
  std::mt19937_64 gen(20261214);
  for (const Range& r : ranges) {
    std::uniform_real_distribution<double> u(r.low, r.high);
    for (int i = 0; i < 200000; ++i) {
      const double v = u(gen);
      const double sign = r.spread == kExponentsBothSigns && gen() % 2 ? -1 : 1;
      points.push_back(r.spread == kUniform ? v : sign * std::exp(v));
    }
  }
  while (points.size() % 4) points.push_back(0.5);
  int64_t worst = 0;
  double at = 0;
  for (size_t i = 0; i < points.size(); i += 4) {
    const Quad x = {points[i], points[i + 1], points[i + 2], points[i + 3]};
    Quad y;
    lanes(x, y);
    for (int l = 0; l < 4; ++l) {
      const int64_t d = ulps(y[l], library(x[l]));
      if (d > worst) worst = d, at = x[l];
    }
  }
  EXPECT_LE(worst, 1) << name << " at " << at;
}

// Each boundary of a rational form and the doubles right next to it, both signs.
std::vector<double> around(std::initializer_list<double> edges) {
  std::vector<double> v;
  for (double e : edges)
    for (double s : {1.0, -1.0}) {
      v.push_back(s * e);
      v.push_back(std::nextafter(s * e, 0.0));
      v.push_back(std::nextafter(s * e, s * 1e300));
    }
  return v;
}

TEST(FieldNoiseLanes, ErfWithinOneUlpOfTheLibrary) {
  const double inf = std::numeric_limits<double>::infinity();
  std::vector<double> points = around({3.725290298461914e-09, 0.84375, 1.25, 2.8571434020996094, 6.0});
  for (double v : {0.0, -0.0, 1e-310, -1e-310, DBL_MIN, 1.0, 27.9, 1e300, inf, -inf,
                   std::numeric_limits<double>::quiet_NaN()})
    points.push_back(v);
  expectWithinOneUlp(
      "erf", [](const Quad& x, Quad& y) { FieldNoiseLanes::erf(x, y); }, [](double x) { return std::erf(x); },
      {{-7, 7, kUniform}, {-1.3, 1.3, kUniform}, {1.2, 3, kUniform}, {-745, 6, kExponentsBothSigns}}, points);
}

TEST(FieldNoiseLanes, ExpWithinOneUlpOfTheLibrary) {
  expectWithinOneUlp(
      "exp", [](const Quad& x, Quad& y) { FieldNoiseLanes::exp(x, y); }, [](double x) { return std::exp(x); },
      {{-745, 709.7, kUniform}, {-1, 1, kUniform}, {-40, 0, kUniform}, {-745, -700, kUniform}, {-1e-10, 1e-10, kUniform}},
      {0.0, -0.0, 709.78, -745.1, 1e-300, -1e-300});
}

TEST(FieldNoiseLanes, LogWithinOneUlpOfTheLibrary) {
  expectWithinOneUlp(
      "log", [](const Quad& x, Quad& y) { FieldNoiseLanes::log(x, y); }, [](double x) { return std::log(x); },
      {{-708, 709, kExponents}, {0.5, 2, kUniform}, {0.999, 1.001, kUniform}, {1e-300, 1e-3, kUniform}},
      {DBL_MIN, DBL_MAX, 1.0, std::nextafter(1.0, 0.0), std::nextafter(1.0, 2.0), 0.7071067811865476, 2.0});
}

// Distance readings in blocks: the same values bit for bit as one by one, and within rounding of
// the library's form, also for blocks whose lanes need the tails or the general interval.
TEST(FieldNoise, DistanceReadingsInBlocksEqualEachAlone) {
  std::vector<float> e, m;
  unsigned seed = 777;
  auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) / 4294967296.0f; };
  for (int i = 0; i < 3000; ++i) {
    const float d = 0.3f + 25 * next();
    e.push_back(d);
    // Mostly near the expected distance, some far off, as the fit's first steps are.
    const float off = i % 7 == 0 ? 0.5f * d * (next() - 0.5f) : 0.004f * d * (next() - 0.5f);
    m.push_back(std::round((d + off) * 100) / 100);
  }
  e.push_back(0);
  m.push_back(1);
  for (std::size_t n : {e.size(), std::size_t{6}, std::size_t{1}}) {
    std::vector<double> out(n);
    FieldNoise::log_prob_r(e.data(), m.data(), out.data(), n);
    for (std::size_t j = 0; j < n; ++j) {
      const double one = FieldNoise::log_prob_r(e[j], m[j]);
      EXPECT_TRUE(out[j] == one || (std::isnan(out[j]) && std::isnan(one))) << j << ": " << out[j] << " " << one;
      const double A = -100 * ((m[j] - 0.005) / e[j] - 1) / 0.1364716087690037,
                   B = -100 * ((m[j] + 0.005) / e[j] - 1) / 0.1364716087690037;
      if (std::fabs(A) < 2 || std::fabs(B) < 2) {
        const double byLibrary = std::log(std::erf(A) - std::erf(B)) - std::log(2.0);
        EXPECT_NEAR(one, byLibrary, 1e-12 * (1 + std::fabs(byLibrary)) / (std::erf(A) - std::erf(B))) << e[j] << " " << m[j];
      }
    }
  }
  EXPECT_FALSE(std::isfinite(FieldNoise::log_prob_r(0, 1)));
}

}  // namespace
