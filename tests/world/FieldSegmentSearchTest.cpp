#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "geometry/Angle.h"
#include "world/Field.h"
#include "world/FieldSegmentSearch.h"

namespace {

typedef FieldSegmentSearch::Line Line;

// The search as written out: every segment, both tests, the least sum.
float plainLeastSum(const Line& l) {
  float best = 1e6f;
  for (const Field::sFieldSegment& S : Field::cFieldLineSegments::list) {
    if (l.length > S.length + 0.7) continue;
    float delta = std::fabs(static_cast<float>(l.alpha - S.angle));
    if (delta > kPi / 2) delta = static_cast<float>(kPi - delta);
    if (delta > l.tolerance) continue;
    const float both = Field::segmentDist2D(S, l.sx, l.sy) + Field::segmentDist2D(S, l.ex, l.ey);
    if (both < best) best = both;
  }
  return best;
}

uint32_t bits(float f) {
  uint32_t b;
  std::memcpy(&b, &f, sizeof b);
  return b;
}

// Lines around the pitch's segments: ends near points of the table and at random, every kind of
// tolerance the localiser uses, lengths at the qualifying limits.
std::vector<Line> sampleLines() {
  std::vector<Line> lines;
  std::mt19937 gen(44);
  std::uniform_real_distribution<float> pitch(-17, 17), near(-0.3f, 0.3f), angle(0, 3.2f), length(0, 3);
  const float tolerances[] = {0.35f, 1.22f, 10, 0, static_cast<float>(kPi / 2), std::nextafter(static_cast<float>(kPi / 2), 0.0f)};
  for (int i = 0; i < 60000; ++i) {
    Line l;
    if (i % 3 == 0) {
      const Field::sFieldPoint& p = Field::cFieldPoints::list[gen() % 28];
      l.sx = static_cast<float>(p.x) + near(gen);
      l.sy = static_cast<float>(p.y) + near(gen);
    } else {
      l.sx = pitch(gen);
      l.sy = pitch(gen);
    }
    const float a = angle(gen), len = length(gen);
    l.ex = l.sx + len * std::cos(a);
    l.ey = l.sy + len * std::sin(a);
    l.length = i % 5 == 0 ? static_cast<float>(Field::cFieldLineSegments::list[gen() % 21].length + 0.7) : len;
    l.alpha = i % 7 == 0 ? static_cast<float>(Field::cFieldLineSegments::list[gen() % 21].angle) + near(gen) : a;
    l.tolerance = tolerances[gen() % 6];
    lines.push_back(l);
  }
  // Exact hits and boundaries: on a segment, at its ends, directions at the tolerance.
  lines.push_back({-15, -10, 15, -10, 30, 0, 0.35f});
  lines.push_back({0, 0, 0, 0, 0, 0, 10});
  lines.push_back({13.2f, -3, 13.2f, 3, 6, static_cast<float>(kPi / 2) + 0.35f, 0.35f});
  lines.push_back({2, 0, 1.618034f, 1.1755705f, 1.2360680f, 1.8849556f, 0.35f});
  lines.push_back({5, 5, 6, 5, 2.5360680f, 0, 10});
  lines.push_back({5, 5, 6, 5, 2.5360682f, 0, 10});
  // Directions a float's rounding from the fold: pi/2 as a float is above the double pi/2.
  const float halfPi = static_cast<float>(kPi / 2), belowHalfPi = std::nextafter(halfPi, 0.0f);
  for (const float t : {belowHalfPi, halfPi, std::nextafter(belowHalfPi, 0.0f)}) {
    lines.push_back({-3, -9.5f, -2, -9.5f, 1, halfPi, t});
    lines.push_back({-3, -9.5f, -2, -9.5f, 1, -halfPi, t});
    lines.push_back({-14.5f, 1, -14.5f, 2, 1, static_cast<float>(kPi), t});
  }
  // Ends straight out from a segment's end.
  for (const Field::sFieldSegment& S : Field::cFieldLineSegments::list) {
    const Field::SegmentEnds& g = Field::segmentEnds(S);
    lines.push_back({g.a.x - g.aby, g.a.y + g.abx, g.b.x + g.aby, g.b.y - g.abx, 0.5f, 0, 10});
  }
  // Not finite: such lines never win.
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  lines.push_back({nan, 0, 1, 0, 1, 0, 10});
  lines.push_back({0, 0, inf, 0, 1, 0, 10});
  lines.push_back({0, 0, 1, 0, nan, 0, 10});
  lines.push_back({0, 0, 1, 0, 1, nan, 0.35f});
  lines.push_back({1e30f, -1e30f, 1e30f, 1e30f, 1, 0, 10});
  return lines;
}

TEST(FieldSegmentSearch, EveryFormGivesTheWrittenOutValue) {
  const std::vector<Line> lines = sampleLines();
  for (const Line& l : lines) {
    SCOPED_TRACE(testing::Message() << l.sx << " " << l.sy << " " << l.ex << " " << l.ey << " length " << l.length
                                    << " alpha " << l.alpha << " tolerance " << l.tolerance);
    ASSERT_EQ(bits(FieldSegmentSearch::leastSum(l)), bits(plainLeastSum(l)));
  }
  // In blocks, with and without hints, the hints kept from call to call as the localiser keeps them.
  std::vector<float> out(lines.size()), again(lines.size());
  std::vector<signed char> hints(lines.size(), -1);
  FieldSegmentSearch::leastSums(lines.data(), lines.size(), nullptr, out.data());
  FieldSegmentSearch::leastSums(lines.data(), lines.size(), hints.data(), again.data());
  for (size_t i = 0; i < lines.size(); ++i) {
    ASSERT_EQ(bits(out[i]), bits(plainLeastSum(lines[i]))) << "line " << i;
    ASSERT_EQ(bits(again[i]), bits(out[i])) << "line " << i;
  }
  // Hints from other lines, and ones that name no segment.
  for (size_t i = 0; i < hints.size(); ++i) hints[i] = static_cast<signed char>(i % 3 == 0 ? hints[(i * 7) % hints.size()] : i % 3 == 1 ? 100 : -7);
  FieldSegmentSearch::leastSums(lines.data(), lines.size(), hints.data(), again.data());
  for (size_t i = 0; i < lines.size(); ++i) ASSERT_EQ(bits(again[i]), bits(out[i])) << "line " << i;
}

TEST(FieldSegmentSearch, KnownDistances) {
  struct Case {
    Line line;
    float sum;
  };
  const Case cases[] = {
      {{-15, -10, 15, -10, 30, 0, 0.35f}, 0},  // the side line itself
      {{-10, -9, -5, -9, 5, 0, 0.35f}, 2},     // a metre inside it
      {{-10, -9, -5, -9, 5, static_cast<float>(kPi / 2), 0.35f}, 10 + 5},  // across: only the goal line qualifies
      {{5, 9.5f, 5.5f, 9.5f, 0.5f, 2, 10}, 1},  // short, any direction: half a metre from the side line
      {{100, 100, 101, 100, 40, 0, 10}, 1e6f},  // longer than every segment
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.line.sx << " " << c.line.sy);
    float out;
    FieldSegmentSearch::leastSums(&c.line, 1, nullptr, &out);
    EXPECT_NEAR(out, c.sum, 1e-5f * std::max(1.0f, c.sum));
  }
}

}  // namespace
