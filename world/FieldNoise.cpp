#include "world/FieldNoise.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "world/FieldNoiseLanes.h"
#include "world/LaneClones.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define ERF_AUX_WIDE 1
#endif

namespace {
const double kLn2 = 0.6931471805599453;
const double kSqrt2 = 1.4142135623730951;
const double kScaleR = 0.1364716087690037;
const double kScaleH = 0.17324116139070414;
const double kScaleV = 0.20930360723121808;
const double kHalf = 0.005;

const double kCoef[23] = {
    -0.1283792941139812,    -0.6366184422369932,    -0.10277918343487556,   0.019148914196620626,
    0.0001642570714901937,  -0.0016221099717135142, 0.0004948695971466012,  7.187716010795182e-05,
    -0.0001457092648627225, 8.466748693027097e-05,  -3.355526483670429e-05, 1.0322052949682532e-05,
    -2.573058022609583e-06, 5.283201382423614e-07,  -8.971970209602684e-08, 1.2558925114367386e-08,
    -1.4354030030124722e-09, 1.3183034417266867e-10, -9.49346937353344e-12, 5.161461243013029e-13,
    -1.9912968279795284e-14, 4.856595183315927e-16, -5.62716984582228e-18};
}  // namespace

// The fused multiply-adds round once either way: the instruction where the processor has one
// gives the same values as the library call, without the call. Clang emits no cloned member
// that other files can link to, so there it is the plain function (library calls, same values).
#if defined(__clang__)
#define ERF_AUX_CLONES
#else
#define ERF_AUX_CLONES __attribute__((target_clones("fma", "default")))
#endif
ERF_AUX_CLONES double FieldNoise::erf_aux(double x) {
  const double a = std::fabs(x);
  double t = kCoef[22];
  for (int k = 21; k >= 0; --k) t = std::fma(t, a, kCoef[k]);
  return std::fma(a, t, -a);
}

namespace {
#ifdef ERF_AUX_WIDE
// erf_aux four at a time: the fused multiply-adds round once, as std::fma does.
__attribute__((target("avx2,fma"))) void erfAuxWide(double* x, std::size_t n) {
  const __m256d sign = _mm256_set1_pd(-0.0);
  std::size_t j = 0;
  for (; j + 4 <= n; j += 4) {
    const __m256d a = _mm256_andnot_pd(sign, _mm256_loadu_pd(x + j));
    __m256d t = _mm256_set1_pd(kCoef[22]);
    for (int k = 21; k >= 0; --k) t = _mm256_fmadd_pd(t, a, _mm256_set1_pd(kCoef[k]));
    _mm256_storeu_pd(x + j, _mm256_fmsub_pd(a, t, a));
  }
  for (; j < n; ++j) x[j] = FieldNoise::erf_aux(x[j]);
}

bool erfAuxWideHere() {
  static const bool has = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
  return has;
}
#endif
}  // namespace

void FieldNoise::erf_aux(double* x, std::size_t n) {
#ifdef ERF_AUX_WIDE
  if (erfAuxWideHere()) {
    erfAuxWide(x, n);
    return;
  }
#endif
  for (std::size_t j = 0; j < n; ++j) x[j] = erf_aux(x[j]);
}

double FieldNoise::log_prob_interval(double A, double B) {
  if (std::fabs(A) < 2 || std::fabs(B) < 2 || ((A > 0) != (B > 0)))
    return std::log(std::erf(A) - std::erf(B)) - kLn2;
  const double EA = erf_aux(A), EB = erf_aux(B);
  if (A > 0) return EB + std::log(1 - std::exp(EA - EB)) - kLn2;
  return EA + std::log(1 - std::exp(EB - EA)) - kLn2;
}

double FieldNoise::log_prob_normal_distribution(double mean, double std, double low, double high) {
  const double s = std * kSqrt2;
  return log_prob_interval((mean - low) / s, (mean - high) / s);
}

namespace {
// ln((erf(A) - erf(B)) / 2) for a narrow interval B < A of width near d0, from the expansion
// of the integral of exp(-t^2) around the centre c (Hermite terms up to the eighth; the next is
// below 1e-17 for |c| <= 2.1 and d <= 0.06), without erf and log calls. V is a double or a
// vector of them, each lane alone; always inlined, so that a processor clone builds its own.
template <class V>
inline __attribute__((always_inline)) void narrow_series(const V& A, const V& B, const V& d0, const V& invD0,
                                                         const V& lnD0, V& out) {
  const V d = A - B, c = 0.5 * (A + B), u = c * c, q = 0.25 * d * d;
  // The Hermite polynomials H2 to H8 of c over (2k+1)!.
  const V h2 = (4 * u - 2) * (1.0 / 6), h4 = ((16 * u - 48) * u + 12) * (1.0 / 120),
          h6 = (((64 * u - 480) * u + 720) * u - 120) * (1.0 / 5040),
          h8 = ((((256 * u - 3584) * u + 13440) * u - 13440) * u + 1680) * (1.0 / 362880);
  const V x = q * (h2 + q * (h4 + q * (h6 + q * h8)));
  const V lnS = x * (1 - x * (0.5 - x * (1.0 / 3 - x * (0.25 - x * (0.2 - x * (1.0 / 6))))));
  // ln(d / sqrt(pi)) with d within rounding of d0.
  out = lnD0 + (d - d0) * invD0 - u + lnS;
}

double log_prob_narrow(double A, double B, double d0, double lnD0) {
  double out;
  narrow_series(A, B, d0, 1 / d0, lnD0, out);
  return out;
}

bool centred(double A, double B) { return std::fabs(A) < 2 || std::fabs(B) < 2 || ((A > 0) != (B > 0)); }

const double kWidthH = 2 * kHalf / kScaleH, kWidthV = 2 * kHalf / kScaleV;
const double kLnWidthH = std::log(kWidthH / std::sqrt(M_PI)), kLnWidthV = std::log(kWidthV / std::sqrt(M_PI));
}  // namespace

double FieldNoise::log_prob_h(double e, double m) {
  const double A = (e - (m - kHalf)) / kScaleH, B = (e - (m + kHalf)) / kScaleH;
  return centred(A, B) ? log_prob_narrow(A, B, kWidthH, kLnWidthH) : log_prob_interval(A, B);
}

double FieldNoise::log_prob_v(double e, double m) {
  const double A = (e - (m - kHalf)) / kScaleV, B = (e - (m + kHalf)) / kScaleV;
  return centred(A, B) ? log_prob_narrow(A, B, kWidthV, kLnWidthV) : log_prob_interval(A, B);
}

namespace {
// Two doubles processed side by side: each lane rounds exactly as the scalar operations do.
typedef double Pair __attribute__((vector_size(16)));

// log_prob_narrow for the horizontal (lane 0) and vertical (lane 1) angle at once.
Pair log_prob_narrow_pair(Pair A, Pair B, Pair d0, Pair invD0, Pair lnD0) {
  Pair out;
  narrow_series(A, B, d0, invD0, lnD0, out);
  return out;
}
}  // namespace

void FieldNoise::log_prob_angles(double eh, double mh, double ev, double mv, double& h, double& v) {
  const Pair e = {eh, ev}, m = {mh, mv}, scale = {kScaleH, kScaleV};
  const Pair A = (e - (m - kHalf)) / scale, B = (e - (m + kHalf)) / scale;
  const bool ch = centred(A[0], B[0]), cv = centred(A[1], B[1]);
  if (ch && cv) {
    const Pair r = log_prob_narrow_pair(A, B, Pair{kWidthH, kWidthV}, Pair{1 / kWidthH, 1 / kWidthV},
                                        Pair{kLnWidthH, kLnWidthV});
    h = r[0];
    v = r[1];
    return;
  }
  h = ch ? log_prob_narrow(A[0], B[0], kWidthH, kLnWidthH) : log_prob_interval(A[0], B[0]);
  v = cv ? log_prob_narrow(A[1], B[1], kWidthV, kLnWidthV) : log_prob_interval(A[1], B[1]);
}

namespace {
typedef FieldNoiseLanes::Quad Quad;
typedef FieldNoiseLanes::QuadI QuadI;
typedef float Floats4 __attribute__((vector_size(16)));
constexpr std::size_t kChunk = 32;

inline std::size_t roundUp4(std::size_t n) { return (n + 3) / 4 * 4; }

// Bit l set where lane l of the mask is.
inline __attribute__((always_inline)) std::uint32_t laneBits(const QuadI& m) {
  // The two halves folded onto each other, then the two lanes left: fewer steps than lane by lane.
  typedef long long Two __attribute__((vector_size(16)));
  const QuadI v = m & QuadI{1, 2, 4, 8};
  Two low, high;
  std::memcpy(&low, &v, sizeof low);
  std::memcpy(&high, reinterpret_cast<const char*>(&v) + sizeof low, sizeof high);
  const Two both = low | high;
  return static_cast<std::uint32_t>(both[0] | both[1]);
}

// The set lanes of each four-bit mask in order, and how many.
struct LaneLists {
  unsigned char lane[16][4];
  unsigned char count[16];
};
constexpr LaneLists makeLaneLists() {
  LaneLists t{};
  for (int b = 0; b < 16; ++b)
    for (int l = 0; l < 4; ++l)
      if (b & (1 << l)) t.lane[b][t.count[b]++] = static_cast<unsigned char>(l);
  return t;
}
constexpr LaneLists kLaneLists = makeLaneLists();

// Lanes whose |x| < limit (not NaN).
inline __attribute__((always_inline)) void absBelow(const Quad& x, double limit, QuadI& below) {
  below = (Quad)((QuadI)x & 0x7fffffffffffffffLL) < limit;
}

// centred() of four pairs.
inline __attribute__((always_inline)) void centredLanes(const Quad& A, const Quad& B, QuadI& c) {
  QuadI a, b;
  absBelow(A, 2.0, a);
  absBelow(B, 2.0, b);
  c = a | b | ((A > 0.0) ^ (B > 0.0));
}

inline __attribute__((always_inline)) void load(const double* v, Quad& q) { std::memcpy(&q, v, sizeof q); }

inline __attribute__((always_inline)) void load(const float* v, Quad& q) {
  Floats4 f;
  std::memcpy(&f, v, sizeof f);
  q = __builtin_convertvector(f, Quad);
}

inline __attribute__((always_inline)) void store(const Quad& q, double* v) { std::memcpy(v, &q, sizeof q); }

// Readings n to n rounded up to four: out of the sums, so any bit they set is dropped.
inline std::uint32_t inside(std::size_t at, std::size_t n) { return n - at >= 4 ? 15u : (1u << (n - at)) - 1; }

// log_prob_r for n <= kChunk readings from their rounding intervals [low, high], every array n
// rounded up to four long, with the interval ends A and B and the difference d of their erf
// values. Returns a bit per reading that needs the general form or the library's ln, which the
// caller takes. The erf arguments from 1.25 on are gathered and take the tail form four at a
// time, so that the others do not compute it.
LANE_CLONES std::uint32_t log_prob_r_chunk(const double* e, const double* low, const double* high, std::size_t n,
                                           double* A, double* B, double* d, double* out) {
  // A spare quad at the end for the tail list's padding.
  constexpr std::size_t kSpare = 2 * kChunk;
  Quad x[kSpare / 4 + 1], y[kSpare / 4 + 1];
  x[kSpare / 4] = y[kSpare / 4] = Quad{} + 1.25;
  const std::size_t quads = (n + 3) / 4;
  for (std::size_t q = 0; q < quads; ++q) {
    Quad E, L, H;
    load(e + 4 * q, E);
    load(low + 4 * q, L);
    load(high + 4 * q, H);
    x[q] = -100.0 * (L / E - 1) / kScaleR;
    x[quads + q] = -100.0 * (H / E - 1) / kScaleR;
  }
  double* args = reinterpret_cast<double*>(x);
  double* values = reinterpret_cast<double*>(y);
  unsigned char tail[2 * kChunk + 4];
  std::size_t tails = 0;
  for (std::size_t q = 0; q < 2 * quads; ++q) {
    FieldNoiseLanes::erfNear(x[q], y[q]);
    QuadI near;
    absBelow(x[q], 1.25, near);
    // The far lanes' indices appended four bytes at a time, of which the first few count.
    const std::uint32_t far = laneBits(~near);
    std::uint32_t indices;
    std::memcpy(&indices, kLaneLists.lane[far], sizeof indices);
    indices += 0x01010101u * static_cast<std::uint32_t>(4 * q);
    std::memcpy(tail + tails, &indices, sizeof indices);
    tails += kLaneLists.count[far];
  }
  for (std::size_t l = tails; l % 4 != 0; ++l) tail[l] = kSpare;
  for (std::size_t t = 0; t < tails; t += 4) {
    Quad in, res;
    for (std::size_t l = 0; l < 4; ++l) in[l] = args[tail[t + l]];
    FieldNoiseLanes::erfTail(in, res);
    for (std::size_t l = 0; l < 4; ++l) values[tail[t + l]] = std::isnan(in[l]) ? values[tail[t + l]] : res[l];
  }
  std::uint32_t mend = 0;
  for (std::size_t q = 0; q < quads; ++q) {
    const Quad diff = y[q] - y[quads + q];
    Quad r;
    FieldNoiseLanes::log(diff, r);
    r -= kLn2;
    store(r, out + 4 * q);
    QuadI fine;
    centredLanes(x[q], x[quads + q], fine);
    fine &= (diff >= DBL_MIN) & (diff <= DBL_MAX);
    const std::uint32_t bits = laneBits(~fine) & inside(4 * q, n);
    if (bits) {
      mend |= bits << (4 * q);
      store(x[q], A + 4 * q);
      store(x[quads + q], B + 4 * q);
      store(diff, d + 4 * q);
    }
  }
  return mend;
}

// log_prob_interval's tails for n pairs that are not centred (n <= 2 * kChunk), A and B side by
// side in pairs (overwritten), their erf_aux values four at a time.
void tailIntervals(double* pairs, double* out, std::size_t n) {
  bool above[2 * kChunk];
  for (std::size_t j = 0; j < n; ++j) above[j] = pairs[2 * j] > 0;
  FieldNoise::erf_aux(pairs, 2 * n);
  for (std::size_t j = 0; j < n; ++j) {
    const double EA = pairs[2 * j], EB = pairs[2 * j + 1];
    out[j] = above[j] ? EB + std::log(1 - std::exp(EA - EB)) - kLn2 : EA + std::log(1 - std::exp(EB - EA)) - kLn2;
  }
}

// The general form or the library's ln for the readings marked.
void mend_r(std::uint32_t mend, const double* A, const double* B, const double* d, double* out) {
  double pairs[2 * kChunk], tOut[kChunk];
  int at[kChunk];
  std::size_t tails = 0;
  while (mend) {
    const int l = __builtin_ctz(mend);
    mend &= mend - 1;
    if (centred(A[l], B[l])) {
      out[l] = std::log(d[l]) - kLn2;
    } else {
      pairs[2 * tails] = A[l];
      pairs[2 * tails + 1] = B[l];
      at[tails++] = l;
    }
  }
  tailIntervals(pairs, tOut, tails);
  for (std::size_t t = 0; t < tails; ++t) out[at[t]] = tOut[t];
}
}  // namespace

void FieldNoise::log_prob_r_ends(const float* e, const double* low, const double* high, double* out,
                                 std::size_t n) {
  for (std::size_t j = 0; j < n; j += kChunk) {
    const std::size_t count = std::min(kChunk, n - j), lanes = roundUp4(count);
    double E[kChunk], A[kChunk], B[kChunk], d[kChunk];
    for (std::size_t l = 0; l < lanes; ++l) E[l] = e[j + l];
    mend_r(log_prob_r_chunk(E, low + j, high + j, count, A, B, d, out + j), A, B, d, out + j);
  }
}

void FieldNoise::log_prob_r(const float* e, const float* m, double* out, std::size_t n) {
  for (std::size_t j = 0; j < n; j += kChunk) {
    const std::size_t count = std::min(kChunk, n - j);
    float E[kChunk] = {};
    double low[kChunk] = {}, high[kChunk] = {}, result[kChunk];
    for (std::size_t l = 0; l < count; ++l) {
      E[l] = e[j + l];
      low[l] = interval_low(m[j + l]);
      high[l] = interval_high(m[j + l]);
    }
    log_prob_r_ends(E, low, high, result, count);
    std::copy(result, result + count, out + j);
  }
}

double FieldNoise::log_prob_r(double e, double m) {
  const double E[4] = {e, 1, 1, 1}, low[4] = {m - kHalf}, high[4] = {m + kHalf};
  double A[4], B[4], d[4], out[4];
  mend_r(log_prob_r_chunk(E, low, high, 1, A, B, d, out), A, B, d, out);
  return out[0];
}

namespace {
// One angle of four readings from their rounding intervals: the series into out. Returns the bits
// of the readings that need the general form, and then their interval ends in A and B.
inline __attribute__((always_inline)) std::uint32_t angleQuad(const float* e, const double* low, const double* high,
                                                              double scale, double width, double lnWidth,
                                                              std::uint32_t inside, double* out, double* A,
                                                              double* B) {
  Quad E, L, H, r;
  QuadI c;
  load(e, E);
  load(low, L);
  load(high, H);
  const Quad a = (E - L) / scale, b = (E - H) / scale;
  narrow_series(a, b, Quad{} + width, Quad{} + 1 / width, Quad{} + lnWidth, r);
  store(r, out);
  centredLanes(a, b, c);
  const std::uint32_t bits = laneBits(~c) & inside;
  if (bits) {
    store(a, A);
    store(b, B);
  }
  return bits;
}

// log_prob_angles for n <= kChunk readings from their rounding intervals, every array n rounded
// up to four long, four of one kind at a time, with the interval ends (horizontal in A and B,
// vertical from kChunk on). Returns a bit per reading whose horizontal (bits 0-31) or vertical
// angle (32-63) needs the general form.
LANE_CLONES std::uint64_t log_prob_angles_chunk(const float* eh, const double* lowH, const double* highH,
                                                const float* ev, const double* lowV, const double* highV,
                                                std::size_t n, double* A, double* B, double* h, double* v) {
  std::uint64_t mend = 0;
  for (std::size_t at = 0; at < n; at += 4) {
    const std::uint32_t in = inside(at, n);
    mend |= static_cast<std::uint64_t>(angleQuad(eh + at, lowH + at, highH + at, kScaleH, kWidthH, kLnWidthH, in,
                                                 h + at, A + at, B + at))
            << at;
    mend |= static_cast<std::uint64_t>(angleQuad(ev + at, lowV + at, highV + at, kScaleV, kWidthV, kLnWidthV, in,
                                                 v + at, A + kChunk + at, B + kChunk + at))
            << (32 + at);
  }
  return mend;
}
}  // namespace

void FieldNoise::log_prob_angles_ends(const float* eh, const double* lowH, const double* highH, const float* ev,
                                      const double* lowV, const double* highV, double* h, double* v,
                                      std::size_t n) {
  for (std::size_t j = 0; j < n; j += kChunk) {
    const std::size_t count = std::min(kChunk, n - j);
    double A[2 * kChunk], B[2 * kChunk], pairs[4 * kChunk], tOut[2 * kChunk];
    int at[2 * kChunk];
    std::uint64_t mend = log_prob_angles_chunk(eh + j, lowH + j, highH + j, ev + j, lowV + j, highV + j, count, A,
                                               B, h + j, v + j);
    std::size_t tails = 0;
    while (mend) {
      const int l = __builtin_ctzll(mend);
      mend &= mend - 1;
      pairs[2 * tails] = A[l];
      pairs[2 * tails + 1] = B[l];
      at[tails++] = l;
    }
    tailIntervals(pairs, tOut, tails);
    for (std::size_t t = 0; t < tails; ++t) (at[t] < 32 ? h : v)[j + (at[t] & 31)] = tOut[t];
  }
}

void FieldNoise::log_prob_angles(const float* eh, const float* mh, const float* ev, const float* mv, double* h,
                                 double* v, std::size_t n) {
  for (std::size_t j = 0; j < n; j += kChunk) {
    const std::size_t count = std::min(kChunk, n - j);
    float EH[kChunk] = {}, EV[kChunk] = {};
    double lowH[kChunk] = {}, highH[kChunk] = {}, lowV[kChunk] = {}, highV[kChunk] = {}, rH[kChunk], rV[kChunk];
    for (std::size_t l = 0; l < count; ++l) {
      EH[l] = eh[j + l];
      EV[l] = ev[j + l];
      lowH[l] = interval_low(mh[j + l]);
      highH[l] = interval_high(mh[j + l]);
      lowV[l] = interval_low(mv[j + l]);
      highV[l] = interval_high(mv[j + l]);
    }
    log_prob_angles_ends(EH, lowH, highH, EV, lowV, highV, rH, rV, count);
    std::copy(rH, rH + count, h + j);
    std::copy(rV, rV + count, v + j);
  }
}
