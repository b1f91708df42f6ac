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

// Float and integer vectors of N lanes.
template <int N>
struct Lanes;
template <>
struct Lanes<4> {
  typedef float F __attribute__((vector_size(16)));
  typedef std::int32_t I __attribute__((vector_size(16)));
};
template <>
struct Lanes<8> {
  typedef float F __attribute__((vector_size(32)));
  typedef std::int32_t I __attribute__((vector_size(32)));
};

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

// floatAtan2 of N pairs at once (4 or 8), each lane in the same operations and so the same
// values: without the branches that unpredictable signs and ranges cost a scalar loop. The rare
// lanes (zeros, infinities, NaN, x exactly 1, quotients beyond the polynomial's ranges) take
// floatAtan2. Always inlined, so that a caller built for wider registers takes eight in one.
template <int N>
inline __attribute__((always_inline)) void floatAtan2Lanes(const float* y, const float* x, float* out) {
#if defined(__SSE2__)
  using namespace float_atan_detail;
  typedef typename Lanes<N>::F F4;
  typedef typename Lanes<N>::I I4;
  F4 vy, vx;
  std::memcpy(&vy, y, sizeof vy);
  std::memcpy(&vx, x, sizeof vx);
  I4 hy, hx;
  std::memcpy(&hy, &vy, sizeof hy);
  std::memcpy(&hx, &vx, sizeof hx);
  const I4 absMask = I4{} + 0x7fffffff;
  const I4 iy = hy & absMask, ix = hx & absMask;
  const I4 k = (iy - ix) >> 23;
  const F4 q = vy / vx;
  I4 hq;
  std::memcpy(&hq, &q, sizeof hq);
  const I4 ir = hq & absMask;
  F4 r;
  std::memcpy(&r, &ir, sizeof r);
  const I4 special = (ix == 0) | (iy == 0) | (ix >= 0x7f800000) | (iy >= 0x7f800000) | (hx == 0x3f800000) |
                     (k > 26) | ((hx < 0) & (k < -26)) | (ir >= 0x4c000000) | (ir < 0x31000000);

  // atanf's reduction of r = |y / x| > 0: one quotient per lane, numerator and denominator chosen.
  const I4 id0 = ir >= 0x3ee00000, id1 = ir >= 0x3f300000, id2 = ir >= 0x3f980000, id3 = ir >= 0x401c0000;
  const F4 one = F4{} + 1.0f;
  const F4 num = (id3 ? F4{} - 1.0f : (id2 ? r - 1.5f : (id1 ? r - 1.0f : (id0 ? 2.0f * r - 1.0f : r))));
  const F4 den = (id3 ? r : (id2 ? 1.0f + 1.5f * r : (id1 ? r + 1.0f : (id0 ? 2.0f + r : one))));
  const F4 t = num / den;

  const float* c = kAtanCoef;
  const F4 z = t * t;
  const F4 w = z * z;
  const F4 s1 = z * (c[0] + w * (c[2] + w * (c[4] + w * (c[6] + w * (c[8] + w * c[10])))));
  const F4 s2 = w * (c[1] + w * (c[3] + w * (c[5] + w * (c[7] + w * c[9]))));
  const F4 hi = (id3 ? F4{} + kAtanHi[3] : (id2 ? F4{} + kAtanHi[2] : (id1 ? F4{} + kAtanHi[1] : F4{} + kAtanHi[0])));
  const F4 lo = (id3 ? F4{} + kAtanLo[3] : (id2 ? F4{} + kAtanLo[2] : (id1 ? F4{} + kAtanLo[1] : F4{} + kAtanLo[0])));
  const F4 a = (id0 ? hi - ((t * (s1 + s2) - lo) - t) : t - t * (s1 + s2));

  // The quadrant from the signs: y < 0 negates, x < 0 reflects about pi/2.
  const F4 reflected = a - kPiLow;
  const F4 res = (hx < 0 ? (hy < 0 ? reflected - kPiAbove : kPiAbove - reflected) : (hy < 0 ? -a : a));
  std::memcpy(out, &res, sizeof res);
  // Special lanes are rare: one test for all of them first.
  std::uint64_t words[N / 2], any = 0;
  std::memcpy(words, &special, sizeof special);
  for (int i = 0; i < N / 2; ++i) any |= words[i];
  if (any)
    for (int i = 0; i < N; ++i)
      if (special[i]) out[i] = floatAtan2(y[i], x[i]);
#else
  for (int i = 0; i < N; ++i) out[i] = floatAtan2(y[i], x[i]);
#endif
}

inline void floatAtan2x4(const float* y, const float* x, float* out) { floatAtan2Lanes<4>(y, x, out); }

#endif
