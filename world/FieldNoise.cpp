#include "world/FieldNoise.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "world/FieldNoiseLanes.h"
#include "world/LaneClones.h"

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
// Four readings side by side, each lane holding one angle: horizontal, vertical, horizontal, ...
// Every lane rounds exactly as the scalar operations do.
typedef double Oct __attribute__((vector_size(64)));

// log_prob_narrow for four readings' two angles at once.
// Also the interval ends A and B of the readings e against the measured m.
LANE_CLONES void log_prob_narrow_oct(const Oct& e, const Oct& m, Oct& A, Oct& B, Oct& out) {
  const Oct scale = {kScaleH, kScaleV, kScaleH, kScaleV, kScaleH, kScaleV, kScaleH, kScaleV};
  A = (e - (m - kHalf)) / scale;
  B = (e - (m + kHalf)) / scale;
  const Oct d0 = {kWidthH, kWidthV, kWidthH, kWidthV, kWidthH, kWidthV, kWidthH, kWidthV};
  const Oct invD0 = {1 / kWidthH, 1 / kWidthV, 1 / kWidthH, 1 / kWidthV,
                     1 / kWidthH, 1 / kWidthV, 1 / kWidthH, 1 / kWidthV};
  const Oct lnD0 = {kLnWidthH, kLnWidthV, kLnWidthH, kLnWidthV, kLnWidthH, kLnWidthV, kLnWidthH, kLnWidthV};
  narrow_series(A, B, d0, invD0, lnD0, out);
}
}  // namespace

void FieldNoise::log_prob_angles(const float* eh, const float* mh, const float* ev, const float* mv, double* h,
                                 double* v, std::size_t n) {
  std::size_t j = 0;
  for (; j + 4 <= n; j += 4) {
    Oct e, m;
    for (int k = 0; k < 4; ++k) {
      e[2 * k] = eh[j + k];
      e[2 * k + 1] = ev[j + k];
      m[2 * k] = mh[j + k];
      m[2 * k + 1] = mv[j + k];
    }
    Oct A, B, r;
    log_prob_narrow_oct(e, m, A, B, r);
    // Lanes outside the series' range take the general form, as one reading alone does.
    for (int l = 0; l < 8; ++l)
      if (!centred(A[l], B[l])) r[l] = log_prob_interval(A[l], B[l]);
    for (int k = 0; k < 4; ++k) {
      h[j + k] = r[2 * k];
      v[j + k] = r[2 * k + 1];
    }
  }
  for (; j < n; ++j) log_prob_angles(eh[j], mh[j], ev[j], mv[j], h[j], v[j]);
}

namespace {
typedef FieldNoiseLanes::Quad Quad;
typedef FieldNoiseLanes::QuadI QuadI;
constexpr std::size_t kChunk = 32;

// log_prob_r for n <= kChunk readings, with the interval ends A and B and the difference d of
// their erf values; the readings that need the general form or the library's ln are mended by the
// caller. The erf arguments from 1.25 on are gathered and take the tail form four at a time, so
// that the others do not compute it.
LANE_CLONES void log_prob_r_chunk(const double* e, const double* m, std::size_t n, double* A, double* B, double* d,
                                 double* out) {
  Quad x[2 * kChunk / 4], y[2 * kChunk / 4];
  const std::size_t quads = (n + 3) / 4;
  for (std::size_t q = 0; q < quads; ++q) {
    // Lanes past the end read a harmless reading.
    Quad E = {1, 1, 1, 1}, M = {1, 1, 1, 1};
    for (std::size_t l = 0; l < 4 && 4 * q + l < n; ++l) {
      E[l] = e[4 * q + l];
      M[l] = m[4 * q + l];
    }
    x[q] = -100.0 * ((M - kHalf) / E - 1) / kScaleR;
    x[quads + q] = -100.0 * ((M + kHalf) / E - 1) / kScaleR;
  }
  double* args = reinterpret_cast<double*>(x);
  double* values = reinterpret_cast<double*>(y);
  std::size_t tail[2 * kChunk], tails = 0;
  for (std::size_t q = 0; q < 2 * quads; ++q) {
    FieldNoiseLanes::erfNear(x[q], y[q]);
    for (std::size_t l = 0; l < 4; ++l)
      if (!(std::fabs(args[4 * q + l]) < 1.25)) tail[tails++] = 4 * q + l;
  }
  for (std::size_t t = 0; t < tails; t += 4) {
    Quad in = {1.25, 1.25, 1.25, 1.25}, res;
    for (std::size_t l = 0; l < 4 && t + l < tails; ++l) in[l] = args[tail[t + l]];
    FieldNoiseLanes::erfTail(in, res);
    for (std::size_t l = 0; l < 4 && t + l < tails; ++l)
      if (!std::isnan(in[l])) values[tail[t + l]] = res[l];
  }
  for (std::size_t q = 0; q < quads; ++q) {
    const Quad diff = y[q] - y[quads + q];
    Quad r;
    FieldNoiseLanes::log(diff, r);
    r -= kLn2;
    for (std::size_t l = 0; l < 4 && 4 * q + l < n; ++l) {
      A[4 * q + l] = x[q][l];
      B[4 * q + l] = x[quads + q][l];
      d[4 * q + l] = diff[l];
      out[4 * q + l] = r[l];
    }
  }
}
}  // namespace

void FieldNoise::log_prob_r(const float* e, const float* m, double* out, std::size_t n) {
  for (std::size_t j = 0; j < n; j += kChunk) {
    const std::size_t count = std::min(kChunk, n - j);
    double E[kChunk], M[kChunk], A[kChunk], B[kChunk], d[kChunk];
    for (std::size_t l = 0; l < count; ++l) {
      E[l] = e[j + l];
      M[l] = m[j + l];
    }
    log_prob_r_chunk(E, M, count, A, B, d, out + j);
    for (std::size_t l = 0; l < count; ++l) {
      if (!centred(A[l], B[l]))
        out[j + l] = log_prob_interval(A[l], B[l]);
      else if (!(d[l] >= DBL_MIN && d[l] <= DBL_MAX))
        out[j + l] = std::log(d[l]) - kLn2;
    }
  }
}

double FieldNoise::log_prob_r(double e, double m) {
  double A, B, d, out;
  log_prob_r_chunk(&e, &m, 1, &A, &B, &d, &out);
  if (!centred(A, B)) return log_prob_interval(A, B);
  if (!(d >= DBL_MIN && d <= DBL_MAX)) return std::log(d) - kLn2;
  return out;
}
