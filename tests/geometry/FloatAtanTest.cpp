// The inline atanf/atan2f must give the C library's float values bit for bit: the localiser's
// results depend on every rounding.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>

#include "geometry/FloatAtan.h"

namespace {

std::uint32_t bits(float f) {
  std::uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  return u;
}

float fromBits(std::uint32_t u) {
  float f;
  std::memcpy(&f, &u, sizeof f);
  return f;
}

// Equal bits, or both NaN.
bool same(float a, float b) { return bits(a) == bits(b) || (std::isnan(a) && std::isnan(b)); }

TEST(FloatAtan, AtanEqualsLibraryOnASweepOfAllFloats) {
  // Every 61st bit pattern: all exponents, both signs, each reduction interval and its edges.
  int failures = 0;
  for (std::uint64_t u = 0; u <= 0xffffffffu && failures < 5; u += 61) {
    const float x = fromBits(static_cast<std::uint32_t>(u));
    if (!same(floatAtan(x), std::atan(x))) {
      ADD_FAILURE() << "atan(" << x << ") bits " << std::hex << u;
      ++failures;
    }
  }
  // The interval edges themselves, and their neighbours.
  for (std::uint32_t edge : {0x31000000u, 0x3ee00000u, 0x3f300000u, 0x3f980000u, 0x401c0000u, 0x4c000000u})
    for (std::uint32_t d = 0; d < 3; ++d)
      for (std::uint32_t sign : {0u, 0x80000000u}) {
        const float x = fromBits((edge - 1 + d) | sign);
        EXPECT_TRUE(same(floatAtan(x), std::atan(x))) << x;
      }
}

TEST(FloatAtan, Atan2EqualsLibrary) {
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  const float special[] = {0.0f, -0.0f, 1.0f, -1.0f, inf, -inf, nan, 1e-45f, -1e-45f, 3.4e38f, -3.4e38f,
                           0.5f, 2.0f,  1e-30f, 1e30f, 1.1875f, 2.4375f, 0.4375f};
  for (float y : special)
    for (float x : special) EXPECT_TRUE(same(floatAtan2(y, x), std::atan2(y, x))) << y << ", " << x;

  // Random pairs: any bit patterns (huge and tiny quotients), pitch-sized values, and nearly
  // equal magnitudes of every sign combination.
  std::uint64_t s = 88172645463325252ull;
  auto next = [&s] {
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    return s;
  };
  int failures = 0;
  for (int i = 0; i < 3000000 && failures < 5; ++i) {
    const std::uint64_t r = next();
    float y, x;
    if (i % 3 == 0) {
      y = fromBits(static_cast<std::uint32_t>(r));
      x = fromBits(static_cast<std::uint32_t>(r >> 32));
    } else if (i % 3 == 1) {
      y = static_cast<float>(static_cast<std::int32_t>(r)) / 2147483648.0f * 20;
      x = static_cast<float>(static_cast<std::int32_t>(r >> 32)) / 2147483648.0f * 20;
    } else {
      const float b = fromBits(static_cast<std::uint32_t>(r >> 32));
      y = b * (1 + static_cast<float>(static_cast<int>(r & 1023) - 512) * 1e-7f);
      x = (r >> 10) & 1 ? b : -b;
    }
    for (const auto& [a, b] : {std::pair<float, float>{y, x}, {x, y}}) {
      if (!same(floatAtan2(a, b), std::atan2(a, b))) {
        ADD_FAILURE() << "atan2(" << a << ", " << b << ")";
        ++failures;
      }
    }
  }
}

TEST(FloatAtan, FourLanesEqualOneAtATime) {
  // Every lane against floatAtan2 alone: the special values in every lane position beside
  // ordinary ones, then random pairs of the kinds above and the reduction intervals' edges.
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  const float special[] = {0.0f, -0.0f, 1.0f, -1.0f, inf, -inf, nan, 1e-45f, -1e-45f, 3.4e38f, -3.4e38f, 1e-30f, 1e30f};
  std::uint64_t s = 0x9e3779b97f4a7c15ull;
  auto next = [&s] {
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    return s;
  };
  auto pitchValue = [](std::uint64_t r) { return static_cast<float>(static_cast<std::int32_t>(r)) / 2147483648.0f * 20; };
  int failures = 0;
  // Also eight lanes: the four pairs and the same four in reverse order.
  auto check = [&](const float* y, const float* x) {
    float out[4], y8[8], x8[8], out8[8];
    floatAtan2x4(y, x, out);
    for (int i = 0; i < 4; ++i) {
      y8[i] = y8[7 - i] = y[i];
      x8[i] = x8[7 - i] = x[i];
    }
    floatAtan2Lanes<8>(y8, x8, out8);
    for (int i = 0; i < 8 && failures < 5; ++i)
      if (!same(out8[i], floatAtan2(y8[i], x8[i])) || (i < 4 && !same(out[i], floatAtan2(y[i], x[i])))) {
        ADD_FAILURE() << "lane " << i << ": atan2(" << y8[i] << ", " << x8[i] << ")";
        ++failures;
      }
  };
  for (float a : special)
    for (float b : special)
      for (int lane = 0; lane < 4; ++lane) {
        float y[4], x[4];
        for (int i = 0; i < 4; ++i) {
          y[i] = pitchValue(next());
          x[i] = pitchValue(next());
        }
        y[lane] = a;
        x[lane] = b;
        check(y, x);
      }
  const std::uint32_t edges[] = {0x31000000u, 0x3ee00000u, 0x3f300000u, 0x3f980000u, 0x401c0000u, 0x4c000000u};
  for (int n = 0; n < 2000000 && failures < 5; ++n) {
    float y[4], x[4];
    for (int i = 0; i < 4; ++i) {
      const std::uint64_t r = next();
      switch ((n + i) % 4) {
        case 0:
          y[i] = fromBits(static_cast<std::uint32_t>(r));
          x[i] = fromBits(static_cast<std::uint32_t>(r >> 32));
          break;
        case 1:
          y[i] = pitchValue(r);
          x[i] = pitchValue(r >> 32);
          break;
        case 2: {
          const float b = fromBits(static_cast<std::uint32_t>(r >> 32));
          y[i] = b * (1 + static_cast<float>(static_cast<int>(r & 1023) - 512) * 1e-7f);
          x[i] = (r >> 10) & 1 ? b : -b;
          break;
        }
        default: {
          // A quotient at an edge of atanf's intervals, give or take a few units in the last place.
          const float q = fromBits(edges[r % 6] - 4 + static_cast<std::uint32_t>((r >> 8) % 9));
          x[i] = pitchValue(r >> 32);
          y[i] = ((r >> 20) & 1 ? q : -q) * x[i];
        }
      }
    }
    check(y, x);
  }
}

}  // namespace
