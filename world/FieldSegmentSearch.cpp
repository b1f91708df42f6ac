#include "world/FieldSegmentSearch.h"

#include <cmath>
#include <cstdint>

#include "geometry/Angle.h"
#include "world/Field.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define SEGMENT_SEARCH_WIDE 1
#endif

namespace {

constexpr int kSegments = sizeof Field::cFieldLineSegments::list / sizeof Field::cFieldLineSegments::list[0];
constexpr int kLanes = 24;  // three steps of eight
constexpr int kDirectionSlots = 8;
static_assert(kSegments <= kLanes, "a lane for every segment");

// A folded direction difference is at most this (pi/2 rounded up to a float), so a tolerance of
// at least this passes every direction.
const float kFoldedMost = static_cast<float>(kPi / 2);
// A float is above the double pi/2 exactly when it is above this float, the one just below it.
const float kBelowHalfPi = std::nextafter(kFoldedMost, 0.0f);

// The segment tables lane by lane, the segments of one direction side by side. Lanes past the last
// segment hold a harmless segment that no mask passes.
struct Tables {
  alignas(32) float ax[kLanes], ay[kLanes], bx[kLanes], by[kLanes], abx[kLanes], aby[kLanes];
  // The largest float not above the table length + 0.7: a float line length is above the double
  // sum exactly when it is above this.
  alignas(32) float longest[kLanes];
  alignas(32) double length[kLanes];
  int segment[kLanes];
  // The distinct directions, and the lanes of each direction's segments as bits.
  alignas(32) double angle[kDirectionSlots] = {};
  uint32_t lanesOf[kDirectionSlots] = {};
  int directions = 0;
  // The lanes of every combination of directions.
  uint32_t lanesOfDirections[1 << kDirectionSlots];

  Tables() {
    int lane = 0;
    for (int k = 0; k < kSegments; ++k) {
      const double a = Field::cFieldLineSegments::list[k].angle;
      bool known = false;
      for (int d = 0; d < directions; ++d) known = known || angle[d] == a;
      if (known) continue;
      angle[directions] = a;
      lanesOf[directions] = 0;
      for (int j = k; j < kSegments; ++j) {
        const Field::sFieldSegment& s = Field::cFieldLineSegments::list[j];
        if (s.angle != a) continue;
        put(lane, j);
        lanesOf[directions] |= 1u << lane;
        ++lane;
      }
      ++directions;
    }
    for (; lane < kLanes; ++lane) {
      ax[lane] = ay[lane] = by[lane] = aby[lane] = 0;
      bx[lane] = abx[lane] = 1;
      length[lane] = 1;
      longest[lane] = HUGE_VALF;
      segment[lane] = -1;
    }
    for (int d = directions; d < kDirectionSlots; ++d) {
      angle[d] = 0;
      lanesOf[d] = 0;
    }
    for (int bits = 0; bits < (1 << kDirectionSlots); ++bits) {
      lanesOfDirections[bits] = 0;
      for (int d = 0; d < kDirectionSlots; ++d)
        if (bits >> d & 1) lanesOfDirections[bits] |= lanesOf[d];
    }
  }

  void put(int lane, int k) {
    const Field::sFieldSegment& s = Field::cFieldLineSegments::list[k];
    const Field::SegmentEnds& g = Field::segmentEnds(s);
    ax[lane] = g.a.x;
    ay[lane] = g.a.y;
    bx[lane] = g.b.x;
    by[lane] = g.b.y;
    abx[lane] = g.abx;
    aby[lane] = g.aby;
    length[lane] = s.length;
    const double limit = s.length + 0.7;
    float f = static_cast<float>(limit);
    if (static_cast<double>(f) > limit) f = std::nextafter(f, -HUGE_VALF);
    longest[lane] = f;
    segment[lane] = k;
  }
};

const Tables& tables() {
  static const Tables t;
  return t;
}

// The directions within tolerance of alpha, as bits.
uint32_t passingDirections(const Tables& t, float alpha, float tolerance) {
  if (tolerance >= kFoldedMost) return (1u << t.directions) - 1;
  uint32_t bits = 0;
  for (int d = 0; d < t.directions; ++d) {
    float delta = std::fabs(static_cast<float>(alpha - t.angle[d]));
    if (delta > kPi / 2) delta = static_cast<float>(kPi - delta);
    if (!(delta > tolerance)) bits |= 1u << d;
  }
  return bits;
}

#ifdef SEGMENT_SEARCH_WIDE

// passingDirections, four directions a step, each lane in the scalar order of operations.
__attribute__((target("avx2"))) inline uint32_t passingDirectionsWide(const Tables& t, float alpha,
                                                                      float tolerance) {
  if (tolerance >= kFoldedMost) return (1u << t.directions) - 1;
  const __m128 halfPi = _mm_set1_ps(kBelowHalfPi);
  const __m256d a = _mm256_set1_pd(static_cast<double>(alpha));
  uint32_t bits = 0;
  for (int d = 0; d < kDirectionSlots; d += 4) {
    const __m128 delta = _mm_andnot_ps(_mm_set1_ps(-0.0f), _mm256_cvtpd_ps(_mm256_sub_pd(a, _mm256_load_pd(t.angle + d))));
    const __m128 folded = _mm256_cvtpd_ps(_mm256_sub_pd(_mm256_set1_pd(kPi), _mm256_cvtps_pd(delta)));
    const __m128 near = _mm_blendv_ps(delta, folded, _mm_cmp_ps(delta, halfPi, _CMP_GT_OQ));
    bits |= static_cast<uint32_t>(_mm_movemask_ps(_mm_cmp_ps(near, _mm_set1_ps(tolerance), _CMP_NGT_UQ))) << d;
  }
  return bits & ((1u << t.directions) - 1);
}

// Field::segmentDist2D of one point to eight segments, each lane in the scalar order of operations.
__attribute__((target("avx2"))) inline __m256 distances8(const Tables& t, int o, __m256 px, __m256 py) {
  const __m256 abx = _mm256_load_ps(t.abx + o), aby = _mm256_load_ps(t.aby + o);
  const __m256 pax = _mm256_sub_ps(px, _mm256_load_ps(t.ax + o)), pay = _mm256_sub_ps(py, _mm256_load_ps(t.ay + o));
  const __m256 dotA = _mm256_add_ps(_mm256_mul_ps(pax, abx), _mm256_mul_ps(pay, aby));
  const __m256 toA = _mm256_sqrt_ps(_mm256_add_ps(_mm256_mul_ps(pax, pax), _mm256_mul_ps(pay, pay)));
  const __m256 pbx = _mm256_sub_ps(px, _mm256_load_ps(t.bx + o)), pby = _mm256_sub_ps(py, _mm256_load_ps(t.by + o));
  const __m256 dotB = _mm256_add_ps(_mm256_mul_ps(pbx, abx), _mm256_mul_ps(pby, aby));
  const __m256 toB = _mm256_sqrt_ps(_mm256_add_ps(_mm256_mul_ps(pbx, pbx), _mm256_mul_ps(pby, pby)));
  const __m256 cross =
      _mm256_andnot_ps(_mm256_set1_ps(-0.0f), _mm256_sub_ps(_mm256_mul_ps(abx, pay), _mm256_mul_ps(aby, pax)));
  // The distance across divides by the double length, as the scalar form does.
  const __m256d lo = _mm256_div_pd(_mm256_cvtps_pd(_mm256_castps256_ps128(cross)), _mm256_load_pd(t.length + o));
  const __m256d hi = _mm256_div_pd(_mm256_cvtps_pd(_mm256_extractf128_ps(cross, 1)), _mm256_load_pd(t.length + o + 4));
  const __m256 across = _mm256_insertf128_ps(_mm256_castps128_ps256(_mm256_cvtpd_ps(lo)), _mm256_cvtpd_ps(hi), 1);
  const __m256 nearA = _mm256_cmp_ps(dotA, _mm256_setzero_ps(), _CMP_LE_OQ);
  const __m256 nearB = _mm256_cmp_ps(dotB, _mm256_setzero_ps(), _CMP_GE_OQ);
  return _mm256_blendv_ps(_mm256_blendv_ps(across, toB, nearB), toA, nearA);
}

__attribute__((target("avx2"))) void leastSumsWide(const FieldSegmentSearch::Line* lines, std::size_t n,
                                                   signed char* hints, float* out) {
  const Tables& t = tables();
  constexpr int kSteps = kLanes / 8;
  const __m256i laneBit = _mm256_setr_epi32(1, 2, 4, 8, 16, 32, 64, 128);
  for (std::size_t j = 0; j < n; ++j) {
    const FieldSegmentSearch::Line& L = lines[j];
    uint32_t lanes = t.lanesOfDirections[passingDirectionsWide(t, L.alpha, L.tolerance)];
    const __m256 length = _mm256_set1_ps(L.length);
    for (int s = 0; s < kSteps; ++s)
      lanes &= ~(static_cast<uint32_t>(_mm256_movemask_ps(
                     _mm256_cmp_ps(length, _mm256_load_ps(t.longest + 8 * s), _CMP_GT_OQ)))
                 << 8 * s);
    // The least sum does not depend on the order the lanes are tried in. The step of the last
    // call's segment goes first: the fits move little between calls, and a lane whose first
    // distance is not below the best so far cannot give a smaller sum.
    const int hint = hints != nullptr ? hints[j] : -1;
    const int first = hint >= 0 && hint < kLanes ? hint / 8 : 0;
    float best = 1e6f;
    int bestLane = -1;
    const __m256 sx = _mm256_set1_ps(L.sx), sy = _mm256_set1_ps(L.sy);
    static const int kOrder[kSteps][kSteps] = {{0, 8, 16}, {8, 16, 0}, {16, 0, 8}};
    static_assert(kSteps == 3, "one order per first step");
    for (const int o : kOrder[first]) {
      const uint32_t here = lanes >> o & 0xffu;
      if (here == 0) continue;
      const __m256 d1 = distances8(t, o, sx, sy);
      const __m256 bound = _mm256_set1_ps(best);
      const uint32_t open = here & static_cast<uint32_t>(_mm256_movemask_ps(_mm256_cmp_ps(d1, bound, _CMP_LT_OQ)));
      if (open == 0) continue;
      const __m256 both = _mm256_add_ps(d1, distances8(t, o, _mm256_set1_ps(L.ex), _mm256_set1_ps(L.ey)));
      // The lanes open here whose sum is below the best (never NaN), the others kept at the best.
      const __m256 openLanes = _mm256_castsi256_ps(
          _mm256_cmpeq_epi32(_mm256_and_si256(_mm256_set1_epi32(static_cast<int>(open)), laneBit), laneBit));
      const __m256 taken = _mm256_and_ps(openLanes, _mm256_cmp_ps(both, bound, _CMP_LT_OQ));
      if (_mm256_testz_ps(taken, taken)) continue;
      const __m256 candidates = _mm256_blendv_ps(bound, both, taken);
      __m128 m = _mm_min_ps(_mm256_castps256_ps128(candidates), _mm256_extractf128_ps(candidates, 1));
      m = _mm_min_ps(m, _mm_movehl_ps(m, m));
      m = _mm_min_ss(m, _mm_shuffle_ps(m, m, 1));
      best = _mm_cvtss_f32(m);
      bestLane = o + __builtin_ctz(static_cast<uint32_t>(
                         _mm256_movemask_ps(_mm256_and_ps(taken, _mm256_cmp_ps(both, _mm256_set1_ps(best), _CMP_EQ_OQ)))));
    }
    if (hints != nullptr) hints[j] = static_cast<signed char>(bestLane);
    out[j] = best;
  }
}
#endif

}  // namespace

float FieldSegmentSearch::leastSum(const Line& line) {
  const Tables& t = tables();
  const uint32_t lanes = t.lanesOfDirections[passingDirections(t, line.alpha, line.tolerance)];
  // A first distance not below the best so far cannot give a smaller sum.
  float best = 1e6f;
  for (int lane = 0; lane < kLanes; ++lane) {
    if (!(lanes >> lane & 1u)) continue;
    const Field::sFieldSegment& S = Field::cFieldLineSegments::list[t.segment[lane]];
    if (line.length > S.length + 0.7) continue;
    const float d1 = Field::segmentDist2D(S, line.sx, line.sy);
    if (!(d1 < best)) continue;
    const float both = d1 + Field::segmentDist2D(S, line.ex, line.ey);
    if (both < best) best = both;
  }
  return best;
}

bool FieldSegmentSearch::wide() {
#ifdef SEGMENT_SEARCH_WIDE
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
#else
  return false;
#endif
}

void FieldSegmentSearch::leastSums(const Line* lines, std::size_t n, signed char* hints, float* out) {
#ifdef SEGMENT_SEARCH_WIDE
  if (wide()) {
    leastSumsWide(lines, n, hints, out);
    return;
  }
#endif
  for (std::size_t j = 0; j < n; ++j) out[j] = leastSum(lines[j]);
}
