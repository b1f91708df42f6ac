#ifndef GEOMETRY_FLOATATAN_H
#define GEOMETRY_FLOATATAN_H

#include <cmath>
#include <cstdint>
#include <cstring>

// The C library's single-precision atanf and atan2f, operation for operation, inline: the same
// float values bit for bit (atanf checked on every input, atan2f on 8e8 pairs and the special
// values; tests/geometry/FloatAtanTest) at a fraction of the cost of three nested library calls.
// The self-localiser's fits call them thousands of times a cycle. Results depend on every
// rounding, so no term may be reordered or fused.

namespace float_atan_detail {

inline std::uint32_t bitsOf(float f) {
  std::uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  return u;
}

// atan of 0.5, 1, 1.5 and infinity, split into a high and a low part.
constexpr float kAtanHi[] = {4.6364760399e-01f, 7.8539812565e-01f, 9.8279368877e-01f, 1.5707962513e+00f};
constexpr float kAtanLo[] = {5.0121582440e-09f, 3.7748947079e-08f, 3.4473217170e-08f, 7.5497894159e-08f};
constexpr float kAtanCoef[] = {3.3333334327e-01f,  -2.0000000298e-01f, 1.4285714924e-01f, -1.1111110449e-01f,
                               9.0908870101e-02f,  -7.6918758452e-02f, 6.6610731184e-02f, -5.8335702866e-02f,
                               4.9768779427e-02f,  -3.6531571299e-02f, 1.6285819933e-02f};
constexpr float kHalfPi = 1.5707963705e+00f;
// pi rounded up to float, and pi minus that.
constexpr float kPiAbove = 3.1415927410e+00f;
constexpr float kPiLow = -8.7422776573e-08f;

}  // namespace float_atan_detail

inline float floatAtan(float x) {
  using namespace float_atan_detail;
  const std::uint32_t hx = bitsOf(x), ix = hx & 0x7fffffffu;
  int id;
  if (ix >= 0x4c000000u) {  // |x| >= 2^25, or NaN
    if (ix > 0x7f800000u) return x + x;
    return (hx >> 31) != 0 ? -kAtanHi[3] - kAtanLo[3] : kAtanHi[3] + kAtanLo[3];
  }
  if (ix < 0x3ee00000u) {  // |x| < 0.4375
    if (ix < 0x31000000u) return x;
    id = -1;
  } else {
    x = std::fabs(x);
    if (ix < 0x3f980000u) {  // |x| < 1.1875
      if (ix < 0x3f300000u) {
        id = 0;
        x = (2.0f * x - 1.0f) / (2.0f + x);
      } else {
        id = 1;
        x = (x - 1.0f) / (x + 1.0f);
      }
    } else if (ix < 0x401c0000u) {  // |x| < 2.4375
      id = 2;
      x = (x - 1.5f) / (1.0f + 1.5f * x);
    } else {
      id = 3;
      x = -1.0f / x;
    }
  }
  const float* c = kAtanCoef;
  float z = x * x;
  const float w = z * z;
  const float s1 = z * (c[0] + w * (c[2] + w * (c[4] + w * (c[6] + w * (c[8] + w * c[10])))));
  const float s2 = w * (c[1] + w * (c[3] + w * (c[5] + w * (c[7] + w * c[9]))));
  if (id < 0) return x - x * (s1 + s2);
  z = kAtanHi[id] - ((x * (s1 + s2) - kAtanLo[id]) - x);
  return (hx >> 31) != 0 ? -z : z;
}

inline float floatAtan2(float y, float x) {
  using namespace float_atan_detail;
  const std::uint32_t hx = bitsOf(x), hy = bitsOf(y), ix = hx & 0x7fffffffu, iy = hy & 0x7fffffffu;
  if (ix > 0x7f800000u || iy > 0x7f800000u) return x + y;
  if (hx == 0x3f800000u) return floatAtan(y);
  const unsigned quadrant = ((hy >> 31) & 1u) | ((hx >> 30) & 2u);  // 2 * sign(x) + sign(y)
  if (iy == 0) return quadrant < 2 ? y : (quadrant == 2 ? kPiAbove : -kPiAbove);
  if (ix == 0) return (hy >> 31) != 0 ? -kHalfPi : kHalfPi;
  if (ix == 0x7f800000u) {
    if (iy == 0x7f800000u) {
      const float a = quadrant < 2 ? 0.25f * kPiAbove : 0.75f * kPiAbove;
      return (quadrant & 1u) != 0 ? -a : a;
    }
    const float a = quadrant < 2 ? 0.0f : kPiAbove;
    return (quadrant & 1u) != 0 ? -a : a;
  }
  if (iy == 0x7f800000u) return (hy >> 31) != 0 ? -kHalfPi : kHalfPi;
  const int k = (static_cast<int>(iy) - static_cast<int>(ix)) >> 23;
  float z;
  if (k > 26)
    z = kHalfPi + 0.5f * kPiLow;
  else if ((hx >> 31) != 0 && k < -26)
    z = 0.0f;
  else
    z = floatAtan(std::fabs(y / x));
  switch (quadrant) {
    case 0:
      return z;
    case 1:
      return -z;
    case 2:
      return kPiAbove - (z - kPiLow);
    default:
      return (z - kPiLow) - kPiAbove;
  }
}

#endif
