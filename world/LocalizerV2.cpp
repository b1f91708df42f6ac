/*
 * Works out where the head is on the pitch and how it is turned, from the field lines, corner
 * flags and goal posts seen in one cycle, and keeps error statistics when true positions are
 * available. A run settles the vertical axis and head height first, then heading and ground
 * position, because the later searches read the third matrix row that the first step stored. Two
 * or more landmarks give a direct starting pose; with fewer, four headings derived from the
 * longest line compete. The starting pose is refined by a distance fit and then a probability fit,
 * both simplex searches that write candidates into the shared prelim_head_to_pitch. Only a
 * successful run copies that matrix to the published pose, with the y row negated. The GSL
 * callbacks are static and reach the object through the file-level pointer active, so one
 * localiser works at a time.
 */
#include "world/LocalizerV2.h"

#include <gsl/gsl_errno.h>
#include <gsl/gsl_linalg.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "agent/SharedObjects.h"
#include "geometry/Angle.h"
#include "geometry/FloatAtan.h"
#include "geometry/Line6f.h"
#include "geometry/Singleton.h"
#include "world/Field.h"
#include "world/FieldNoise.h"
#include "world/FieldSegmentSearch.h"
#include "world/LaneClones.h"
#include "world/WorldState.h"

// ---------------------------------------------------------------------------------------------
// Geometry helpers (z: unit vertical axis of the pitch in head coordinates)

Vector get_ground_unit_vec_perpendicular_to(const Vector3f& v) {
  // The result lies in the ground plane at a right angle to v's ground part. When v has no ground
  // part, or holds a NaN, (1, 0) is returned instead of dividing by zero.
  const float len = std::sqrt(v.x * v.x + v.y * v.y);
  if (!(len > 0)) return Vector(1, 0);
  return Vector(-v.y / len, v.x / len);
}

// Rotates v by the rotation that takes z onto (0, 0, 1).
Vector3f fast_rotate_around_ground_axis(Vector3f v, Vector3f z) {
  // Rodrigues' formula about the ground axis u, with the cosine read directly from z.z. The sine
  // is negative because z has to be turned back to vertical: for z = (0.6, 0, 0.8), u is (0, 1,
  // 0), s is -0.6, and z itself comes out as (0, 0, 1).
  const Vector u2 = get_ground_unit_vec_perpendicular_to(z);
  const Vector3f u(u2.x, u2.y, 0);
  // Rounding can leave z.z slightly above 1, which would put a negative number under the root
  // below.
  float c = z.z;
  if (c > 1) c = 1;
  const float s = -std::sqrt(1 - c * c);
  return v * c + u.crossProduct(v) * s + u * (u.innerProduct(v) * (1 - c));
}

// The pitch's x and y axes in head coordinates for a head heading (radians, pitch frame).
void fast_compute_XYvec_from_Zvec(const Vector3f& z, float angle, Vector3f& x, Vector3f& y) {
  // x is the level-head axis (cos, -sin, 0) tilted so that it is perpendicular to z. For z = (0,
  // 0, 1) the terms with 1 - g vanish and x is exactly (C, S, 0).
  const Vector u = get_ground_unit_vec_perpendicular_to(z);
  const float e = u.x, f = u.y, g = z.z;
  const float C = std::cos(angle), S = -std::sin(angle);
  float r = 1 - g * g;
  if (r < 0) r = 0;
  x = Vector3f((e * e * C + f * e * S) * (1 - g) + g * C, (f * f * S + f * e * C) * (1 - g) + g * S,
               (e * S - f * C) * std::sqrt(r));
  // The cross product gives a unit vector at right angles to both, provided z has length 1. These
  // two vectors and z form the three rows of the head-to-pitch rotation.
  y = z.crossProduct(x);
}

void add_gsl_regression_sample(gsl_matrix* m, gsl_vector* v, int row, const Vector3f& s, double value,
                               double last) {
  // The matrix needs at least four columns, and row must be valid in both the matrix and the
  // vector. The caller owns both.
  gsl_matrix_set(m, row, 0, s.x);
  gsl_matrix_set(m, row, 1, s.y);
  gsl_matrix_set(m, row, 2, s.z);
  gsl_matrix_set(m, row, 3, last);
  gsl_vector_set(v, row, value);
}

namespace {

// The localiser whose run is in progress: the error functions work on it and the pitch model.
LocalizerV2* active = nullptr;

// Sizes the per-segment arrays of the probability fit. Segment indices are stored there as signed
// char, so the list may not grow past 128 entries.
constexpr int kFitSegments = sizeof Field::cFieldLineSegments::list / sizeof Field::cFieldLineSegments::list[0];

Field& field() { return Singleton<Field>::getInstance(); }
WorldState& v2World() { return Singleton<WorldState>::getInstance(); }

Vector3f f3(const Field::sVector3d& v) {
  return Vector3f(static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z));
}

// The third row is the pitch's vertical axis in head coordinates. It is meaningful only after
// find_z_axis_orient_vec has succeeded, since prelim_reset fills it with 9999.
Vector3f row2(const Matrix4D& m) { return Vector3f(m.get(8), m.get(9), m.get(10)); }

// Keeps GSL from aborting the player on a numerical complaint; restores the caller's handler.
struct QuietGsl {
  gsl_error_handler_t* old;
  // GSL's handler is global to the process, so the previous one is kept and put back when the
  // scope ends, whichever return is taken. Meanwhile GSL calls report trouble through their status
  // codes.
  QuietGsl() : old(gsl_set_error_handler_off()) {}
  ~QuietGsl() { gsl_set_error_handler(old); }
};

// Matrix4D * Vector3f, in its order of operations, without the call.
inline Vector3f transform(const Matrix4D& m, const Vector3f& p) {
  // The matrix is stored row by row with the translation in elements 3, 7 and 11.
  const float* a = m.m;
  return Vector3f(a[0] * p.x + a[1] * p.y + a[2] * p.z + a[3], a[4] * p.x + a[5] * p.y + a[6] * p.z + a[7],
                  a[8] * p.x + a[9] * p.y + a[10] * p.z + a[11]);
}

// ATan2 and Vector3f::toPolar's angle in degrees, in their order of operations, for four angles
// in place from floatAtan2(y, x) already taken; each lane in the same operations.
inline __attribute__((always_inline)) void degreesLanes(float* radians, const float* y, const float* x) {
  typedef float F4 __attribute__((vector_size(16)));
  typedef double D4 __attribute__((vector_size(32)));
  typedef long long L4 __attribute__((vector_size(32)));
  F4 r, fy, fx;
  // Copying through memcpy lets the float arrays have any alignment.
  std::memcpy(&r, radians, sizeof r);
  std::memcpy(&fy, y, sizeof fy);
  std::memcpy(&fx, x, sizeof fx);
  const D4 dy = __builtin_convertvector(fy, D4), dx = __builtin_convertvector(fx, D4);
  // Clearing the top bit of each double gives its absolute value without a branch.
  const D4 absY = (D4)((L4)dy & 0x7fffffffffffffffLL), absX = (D4)((L4)dx & 0x7fffffffffffffffLL);
  // When both coordinates are below 1e-10 the angle has no meaning and is set to 0. Otherwise the
  // conversion to degrees runs in double and is rounded to float once, which keeps the result
  // equal to the scalar version.
  const L4 zero = (absY < 1e-10) & (absX < 1e-10);
  const D4 d = __builtin_convertvector(r, D4) * 180.0 / kPi;
  const F4 out = __builtin_convertvector(zero ? D4{} : d, F4);
  std::memcpy(radians, &out, sizeof out);
}

// floatAtan2 for n pairs, n a multiple of eight: eight in one step where the processor has the
// registers.
LANE_CLONES void atan2Lanes(const float* y, const float* x, float* out, size_t n) {
  // Whole groups of eight are read and written, so the buffers must extend to the rounded-up
  // count.
  for (size_t j = 0; j < n; j += 8) floatAtan2Lanes<8>(y + j, x + j, out + j);
}

// Vector3f::toPolar's distance and its two angles in degrees for n points, n a multiple of
// eight, and their ground distances: eight in one step where the processor has the registers.
LANE_CLONES void toPolarLanes(const float* px, const float* py, const float* pz, float* dist, float* ground,
                              float* h, float* v, size_t n) {
  // The ground distance is needed twice: it is part of the output and it serves as the x argument
  // of the vertical angle, so this loop has to finish before the next one.
  for (size_t j = 0; j < n; ++j) {
    const float x = px[j], y = py[j], z = pz[j];
    dist[j] = std::sqrt(x * x + y * y + z * z);
    ground[j] = std::sqrt(x * x + y * y);
  }
  for (size_t j = 0; j < n; j += 8) {
    floatAtan2Lanes<8>(py + j, px + j, h + j);
    floatAtan2Lanes<8>(pz + j, ground + j, v + j);
  }
  // Steps of four, because the degree conversion widens four floats to four doubles.
  for (size_t j = 0; j < n; j += 4) {
    degreesLanes(h + j, py + j, px + j);
    degreesLanes(v + j, pz + j, ground + j);
  }
}

// The seen lines' ends seen from the candidate (M: head to pitch), n a multiple of eight: from the
// ends in the head frame (start x, y, z, end x, y, z) the ground coordinates (start x, y, end x,
// y) and the end minus the start in y and x; in Matrix4D's order of operations, eight at a time
// where the processor has the registers.
LANE_CLONES void lineEndsLanes(const float* __restrict M, const float* const* in, size_t n, float (*ground)[16],
                               float* __restrict dy, float* __restrict dx) {
  // Only the first two matrix rows are applied. The height of the line ends is not used, so the
  // distance fit is purely two-dimensional.
  const float *sx = in[0], *sy = in[1], *sz = in[2], *ex = in[3], *ey = in[4], *ez = in[5];
  for (size_t j = 0; j < n; ++j) {
    const float bsx = M[0] * sx[j] + M[1] * sy[j] + M[2] * sz[j] + M[3];
    const float bsy = M[4] * sx[j] + M[5] * sy[j] + M[6] * sz[j] + M[7];
    const float bex = M[0] * ex[j] + M[1] * ey[j] + M[2] * ez[j] + M[3];
    const float bey = M[4] * ex[j] + M[5] * ey[j] + M[6] * ez[j] + M[7];
    ground[0][j] = bsx;
    ground[1][j] = bsy;
    ground[2][j] = bex;
    ground[3][j] = bey;
    dy[j] = bey - bsy;
    dx[j] = bex - bsx;
  }
}

// The log-probability fit's marker points seen from the candidate (I: pitch to head), n a multiple
// of eight: the first `unknown` the points of their segments (ends[0..2]: the segment's start,
// ends[3..5]: its start to its end, both seen from the candidate) closest to the marker
// (Line6f::segmentPointClosestToCartPoint), the rest the pitch points transformed; in the order of
// operations of Vector3f and Matrix4D, eight markers at a time where the processor has the registers.
LANE_CLONES void fitPointsLanes(const float* __restrict I, const float* __restrict x, const float* __restrict y,
                                const float* __restrict z,
                                const float* lengthSq, const float (*ends)[32], size_t unknown, size_t n,
                                float (*point)[32]) {
  for (size_t j = 0; j < n; ++j) {
    const float ax = ends[0][j], ay = ends[1][j], az = ends[2][j], dx = ends[3][j], dy = ends[4][j],
                dz = ends[5][j];
    // The projection parameter of the marker on its segment, limited to 0..1 so that the point
    // stays between the ends. For a segment 4 long and a marker projecting 5 along it, t is 1.25
    // and becomes 1. The division needs a non-zero lengthSq in all lanes, including known markers
    // and padding, which prepareLogProbFit fills with 1.
    float t = ((x[j] - ax) * dx + (y[j] - ay) * dy + (z[j] - az) * dz) / lengthSq[j];
    t = t < 0 ? 0 : t;
    t = t > 1 ? 1 : t;
    const float kx = I[0] * x[j] + I[1] * y[j] + I[2] * z[j] + I[3];
    const float ky = I[4] * x[j] + I[5] * y[j] + I[6] * z[j] + I[7];
    const float kz = I[8] * x[j] + I[9] * y[j] + I[10] * z[j] + I[11];
    // Both results are computed for each lane and one is selected, which keeps the loop free of
    // branches. Unknown markers must therefore come first in the block.
    const bool onSegment = j < unknown;
    point[0][j] = onSegment ? ax + dx * t : kx;
    point[1][j] = onSegment ? ay + dy * t : ky;
    point[2][j] = onSegment ? az + dz * t : kz;
  }
}

// Returns null when no line is seen; among equal lengths the first is kept. The pointer refers
// into seen_lines and is valid only until that vector changes.
const Line6f* longestLine(const Field& f) {
  const Line6f* best = nullptr;
  for (const Line6f& l : f.seen_lines)
    if (!best || l.length > best->length) best = &l;
  return best;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

LocalizerV2::LocalizerV2() {
  // Room is reserved once so that the per-cycle resize and assign calls can reuse it while the
  // counts stay within these limits. The fit arrays get twice the marker room because they hold
  // unknown and known markers together.
  planeRows.reserve(Field::kWeightedMarkerRoom * 3);
  fitMarkers.segment.reserve(2 * Field::kMarkerRoom);
  for (std::vector<float>* v : {&fitMarkers.x, &fitMarkers.y, &fitMarkers.z, &fitMarkers.lengthSq})
    v->reserve(2 * Field::kMarkerRoom);
  fitMarkers.segmentsInUse.reserve(kFitSegments);
  for (std::vector<float>& v : fitLines.end) v.reserve(Field::kLineRoom);
  for (int c = 0; c < 3; ++c) {
    fitMarkers.low[c].reserve(2 * Field::kMarkerRoom);
    fitMarkers.high[c].reserve(2 * Field::kMarkerRoom);
  }
}

// The pointers are tested because ensureGsl may never have run, in which case there is nothing to
// free.
LocalizerV2::~LocalizerV2() {
  if (svdV) gsl_matrix_free(svdV);
  if (svdS) gsl_vector_free(svdS);
  if (svdWork) gsl_vector_free(svdWork);
  if (fine) gsl_multimin_fminimizer_free(fine);
  if (fineStart) gsl_vector_free(fineStart);
  if (fineStep) gsl_vector_free(fineStep);
  for (int k = 0; k < 4; ++k) {
    if (guess[k]) gsl_multimin_fminimizer_free(guess[k]);
    if (guessStart[k]) gsl_vector_free(guessStart[k]);
  }
  if (guessStep) gsl_vector_free(guessStep);
}

void LocalizerV2::ensureGsl() {
  // svdV stands for the whole set: all the GSL objects are allocated together, so a non-null svdV
  // means the rest exist as well.
  if (svdV) return;
  svdV = gsl_matrix_alloc(3, 3);
  svdS = gsl_vector_alloc(3);
  svdWork = gsl_vector_alloc(3);
  // Three dimensions: x, y and heading. The four guess minimisers below have two, since their
  // heading is fixed, and they are separate objects because guess_xy advances them in turn.
  fine = gsl_multimin_fminimizer_alloc(gsl_multimin_fminimizer_nmsimplex2, 3);
  fineStart = gsl_vector_alloc(3);
  fineStep = gsl_vector_alloc(3);
  for (int k = 0; k < 4; ++k) {
    guess[k] = gsl_multimin_fminimizer_alloc(gsl_multimin_fminimizer_nmsimplex2, 2);
    guessStart[k] = gsl_vector_alloc(2);
  }
  guessStep = gsl_vector_alloc(2);
}

// Sets the published pose directly, without a search. The transpose serves as the inverse, so
// rotation must be orthonormal. The position history, the cycle counter and the head-height fields
// are left as they are.
void LocalizerV2::publishPose(const Matrix4D& rotation, const Vector3f& position) {
  _head_to_field_rotation = rotation;
  _field_to_head_rotation = rotation.transpose();
  _head_position = position;
  _head_to_field = rotation;
  _head_to_field.set(3, position.x);
  _head_to_field.set(7, position.y);
  _head_to_field.set(11, position.z);
  _field_to_head = _head_to_field.inverse_tranformation_matrix();
  _is_up_to_date = true;
}

void LocalizerV2::prelim_reset() {
  // Marks the three upper rows as not yet computed. The bottom row, elements 12 to 15, is left
  // alone.
  for (unsigned i = 0; i < 12; ++i) prelim_head_to_pitch.set(i, 9999);
}

void LocalizerV2::stats_change_state(STATE s) {
  state = s;
  // Counts entries into a state. localise enters RUNNING once per call and then at most one final
  // state, so the RUNNING counter is the total shown in the report.
  state_counters[s] += 1;
}

void LocalizerV2::run() {
  // With a hook set, the normal search is skipped entirely. The flag is cleared first, so the pose
  // counts as current only if the hook makes it so.
  if (testHook) {
    _is_up_to_date = false;
    testHook(*this);
    return;
  }
  localise();
}

void LocalizerV2::localise() {
  stats_change_state(RUNNING);
  fit_minimum[0] = fit_minimum[1] = 0;
  // -1 means that no guessed heading was selected in this run.
  guess_candidate = -1;
  // Grows with each attempt and returns to 0 only in commit_everything, so it tells how old the
  // published pose is. On failure the previous matrices stay in place while _is_up_to_date remains
  // false.
  ++_cycles_since_update;
  _is_up_to_date = false;
  _is_head_z_up_to_date = false;
  prelim_reset();

  Field& f = field();
  f.update();

  const size_t L = f.seen_landmarks.size(), N = f.seen_lines.size();
  // At least one line is required, and a lone line needs a landmark with it. Three landmarks
  // without a line end here as ALMOST_BLIND, whereas two lines without a landmark go on to the
  // guess.
  if (N == 0 || (L == 0 && N <= 1)) {
    stats_change_state(L + N > 0 ? ALMOST_BLIND : BLIND);
    return;
  }

  // The order matters: errors are silenced before GSL is used, and both the GSL objects and active
  // must be set before a minimiser calls an error function.
  QuietGsl quiet;
  ensureGsl();
  active = this;
  // The vertical axis and height come first because writeCandidate builds the other two rows from
  // them. The called methods record the reason for a failure themselves, so a plain return is
  // enough.
  if (!find_z_axis_orient_vec()) return;
  if (!(L >= 2 ? find_xy() : guess_xy())) return;

  commit_everything();
  stats_change_state(SUCCESS);

  WorldState& ws = v2World();
  if (ws.ball && ws.ball->seen) {
    // The preliminary matrix is used here, not the committed one, because the error sampling
    // expects positions whose y is still the negative of the true one.
    if (stats_sample_position_error(prelim_head_to_pitch * ws.ball->relativePosition, ws.ballTruePosition,
                                    errorSums[ERR_BALL]))
      ++ball_samples;
  }
}

bool LocalizerV2::find_z_axis_orient_vec() {
  Field& f = field();
  // More than two ground markers allow a plane fit. With fewer, the vertical has to come from a
  // line of at least length 1 together with a goal post.
  if (f.ground_marker_count > 2) {
    fit_ground_plane();
    return true;
  }
  const Line6f* line = longestLine(f);
  if (!line || line->length < 1) {
    stats_change_state(SHORT_LINES);
    return false;
  }
  if (f.seen_goal_posts.empty()) {
    stats_change_state(NO_GOAL_POST);
    return false;
  }
  const std::vector<Field::sMarker>& posts = f.seen_goal_posts;
  // Two posts with the same pitch x belong to the same goal, so their midpoint is used; otherwise
  // the first post alone serves as the reference point.
  Vector3f p = posts[0].relPosCart;
  if (posts.size() >= 2 && posts[0].absPos.x == posts[1].absPos.x)
    p = Vector3f::determineMidpoint(posts[0].relPosCart, posts[1].relPosCart);

  // The shortest vector from the line up to the post point. If its length is within 0.05 of 0.8,
  // the point is taken to stand straight above the line and the vector gives the vertical: 0.83
  // passes, 0.86 goes on to the cross-product method.
  const Vector3f v = p - line->linePointClosestToCartPoint(p);
  const float vl = v.length();
  if (std::fabs(static_cast<float>(vl - 0.8f)) < 0.05f) {
    const Vector3f z = v / vl;
    prelim_head_to_pitch.set(8, z.x);
    prelim_head_to_pitch.set(9, z.y);
    prelim_head_to_pitch.set(10, z.z);
    find_z(z);
    return true;
  }

  // The second method needs a vector between two landmarks of a pair and the pair's midpoint. The
  // order of subtraction fixes the sign of a, and with it whether the axis found below points up
  // or down.
  const sSeenLandmark* lm = Field::list_8_landmarks::list;
  Vector3f a, b;
  bool pair = true;
  if (lm[4].seen && lm[5].seen) {
    a = lm[4].cartesian - lm[5].cartesian;
    b = (lm[4].cartesian + lm[5].cartesian) / 2;
  } else if (lm[7].seen && lm[6].seen) {
    a = lm[7].cartesian - lm[6].cartesian;
    b = (lm[7].cartesian + lm[6].cartesian) / 2;
  } else {
    pair = false;
  }
  // Divided by the line length, the inner product is the length of a's projection on the line. At
  // 1.485 or more the two directions are too close to parallel, and the pair is rejected.
  const Vector3f c = line->get_cart_vector();
  // Without one goal's two posts the axis is undefined: never hand a zero axis on.
  if (posts.size() <= 1 || !pair || std::fabs(c.innerProduct(a)) >= 1.485f * line->length) {
    stats_change_state(POSTS_UNUSABLE);
    return false;
  }
  // The line's start and end are interchangeable, so its vector may point either way. Choosing the
  // factor order by which end is nearer the midpoint b cancels that sign, and z points the same
  // way in both cases.
  Vector3f z = line->cartStart.dist(b) > line->cartEnd.dist(b) ? c.crossProduct(a) : a.crossProduct(c);
  const float zl = z.length();
  // Parallel vectors give a zero product, and a NaN fails the comparison too; both stop here
  // before the division.
  if (!(zl > 0) || !std::isfinite(zl)) {
    stats_change_state(POSTS_UNUSABLE);
    return false;
  }
  z = z / zl;
  prelim_head_to_pitch.set(8, z.x);
  prelim_head_to_pitch.set(9, z.y);
  prelim_head_to_pitch.set(10, z.z);
  find_z(z);
  return true;
}

// Finds the direction in which the n centred rows vary least, as the eigenvector of the smallest
// eigenvalue of their 3x3 scatter matrix, by Jacobi rotations. Returns false and leaves N
// untouched when that direction is not clearly determined.
bool LocalizerV2::least_scatter_axis(const double* rows, size_t n, double N[3]) {
  double a[3][3] = {};
  for (size_t i = 0; i < n; ++i) {
    const double* r = rows + 3 * i;
    // Only the upper triangle is summed; the matrix is symmetric and the rest is copied
    // afterwards.
    for (int p = 0; p < 3; ++p)
      for (int q = p; q < 3; ++q) a[p][q] += r[p] * r[q];
  }
  a[1][0] = a[0][1];
  a[2][0] = a[0][2];
  a[2][1] = a[1][2];
  // Accumulates the rotations, so its columns end up as the eigenvectors belonging to the diagonal
  // of a.
  double v[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  const int pairs[3][2] = {{0, 1}, {0, 2}, {1, 2}};
  for (int sweep = 0; sweep < 12; ++sweep) {
    const double off = std::fabs(a[0][1]) + std::fabs(a[0][2]) + std::fabs(a[1][2]);
    // Stops once the off-diagonal part is negligible relative to the diagonal. Written as a
    // negated comparison, it also stops on NaN; the limit of 12 sweeps bounds the time in any
    // case.
    if (!(off > 1e-20 * (std::fabs(a[0][0]) + std::fabs(a[1][1]) + std::fabs(a[2][2])))) break;
    for (const auto& pq : pairs) {
      const int p = pq[0], q = pq[1];
      // An entry that is already zero needs no rotation and would be a division by zero below.
      if (a[p][q] == 0) continue;
      // The rotation in the (p, q) plane that zeroes a[p][q].
      const double theta = (a[q][q] - a[p][p]) / (2 * a[p][q]);
      // The smaller of the two possible tangents, which keeps the rotation within 45 degrees. With
      // equal diagonal entries theta is 0, t is 1, and c and s are both about 0.707.
      const double t = (theta >= 0 ? 1 : -1) / (std::fabs(theta) + std::sqrt(theta * theta + 1));
      const double c = 1 / std::sqrt(t * t + 1), s = t * c;
      // The rotation is applied to the columns, then to the rows, and finally to the columns of v.
      // Both passes over a are needed to keep it symmetric.
      for (int k = 0; k < 3; ++k) {
        const double kp = a[k][p], kq = a[k][q];
        a[k][p] = c * kp - s * kq;
        a[k][q] = s * kp + c * kq;
      }
      for (int k = 0; k < 3; ++k) {
        const double pk = a[p][k], qk = a[q][k];
        a[p][k] = c * pk - s * qk;
        a[q][k] = s * pk + c * qk;
      }
      for (int k = 0; k < 3; ++k) {
        const double kp = v[k][p], kq = v[k][q];
        v[k][p] = c * kp - s * kq;
        v[k][q] = s * kp + c * kq;
      }
    }
  }
  int lo = 0, hi = 0;
  for (int k = 1; k < 3; ++k) {
    if (a[k][k] < a[lo][lo]) lo = k;
    if (a[k][k] > a[hi][hi]) hi = k;
  }
  if (lo == hi) return false;  // all three alike
  // The three indices add up to 3, so with lo = 2 and hi = 0 the middle one is 1.
  const int mid = 3 - lo - hi;
  // The smallest value must be clearly separate from the middle one. Values 10, 4 and 0.005 pass,
  // as 3.995 exceeds 0.01; values 10, 0.004 and 0.001, from markers nearly on one line, fail
  // because many planes fit them equally well.
  const double largest = a[hi][hi], gap = a[mid][mid] - a[lo][lo];
  if (!(largest > 0) || !std::isfinite(largest) || !(gap > 1e-3 * largest)) return false;
  const double len = std::sqrt(v[0][lo] * v[0][lo] + v[1][lo] * v[1][lo] + v[2][lo] * v[2][lo]);
  for (int k = 0; k < 3; ++k) N[k] = v[k][lo] / len;
  return true;
}

// Fits a plane through the weighted ground markers: its normal becomes the vertical axis and its
// distance from the head the height. The caller must have made sure there are enough markers,
// since their mean is divided by n.
void LocalizerV2::fit_ground_plane() {
  const Field& f = field();
  const std::vector<Field::sMarker>& g = f.weighted_ground_markers;
  const size_t n = g.size();
  Vector3f m;
  for (const Field::sMarker& s : g) m += s.relPosCart;
  m = m / static_cast<float>(n);

  // The normal is a matter of directions only, so the rows are taken relative to the mean.
  planeRows.resize(n * 3);
  for (size_t i = 0; i < n; ++i) {
    const Vector3f d = g[i].relPosCart - m;
    planeRows[i * 3] = d.x;
    planeRows[i * 3 + 1] = d.y;
    planeRows[i * 3 + 2] = d.z;
  }
  double N[3];
  if (!least_scatter_axis(planeRows.data(), n, N)) {
    // The fallback when the fast method gives no clear answer. The view works directly on
    // planeRows, which the decomposition overwrites. GSL orders singular values from largest to
    // smallest, so column 2 of V is the direction of least spread.
    gsl_matrix_view A = gsl_matrix_view_array(planeRows.data(), n, 3);
    gsl_linalg_SV_decomp(&A.matrix, svdV, svdS, svdWork);
    for (int k = 0; k < 3; ++k) N[k] = gsl_matrix_get(svdV, k, 2);
  }

  // The plane's offset from the head, which is the origin, measured along the normal.
  const double d = m.x * N[0] + m.y * N[1] + m.z * N[2];
  // A fitted normal can point up or down. A seen goal post must lie on its positive side; without
  // one, the head itself must. With d = 0.5 and no post the normal is reversed, and the height
  // becomes 0.5.
  bool flip;
  if (!f.seen_goal_posts.empty()) {
    const Vector3f& p = f.seen_goal_posts[0].relPosCart;
    flip = d > p.x * N[0] + p.y * N[1] + p.z * N[2];
  } else {
    flip = d > 0;
  }
  if (flip)
    for (double& c : N) c = -c;
  prelim_head_to_pitch.set(8, static_cast<float>(N[0]));
  prelim_head_to_pitch.set(9, static_cast<float>(N[1]));
  prelim_head_to_pitch.set(10, static_cast<float>(N[2]));
  // Computed again from N because its sign may have changed. Heights below 0.064, negative ones
  // included, are raised to that value.
  double h = -(m.x * N[0] + m.y * N[1] + m.z * N[2]);
  if (h < 0.064) h = 0.064;
  prelim_head_to_pitch.set(11, static_cast<float>(h));
  previous_head_z = _head_z;
  _head_z = static_cast<float>(h);
  _is_head_z_up_to_date = true;
}

void LocalizerV2::find_z(const Vector3f& z) {
  const std::vector<Field::sMarker>& g = field().weighted_ground_markers;
  Vector3f m;
  for (const Field::sMarker& s : g) m += s.relPosCart;
  if (!g.empty()) m = m / static_cast<float>(g.size());
  // The mean ground marker lies below the head, so its component along z is the negative of the
  // height: -0.5 gives 0.5, while -0.03 gives the minimum of 0.064.
  const float t = m.innerProduct(z);
  const float h = t > -0.064f ? 0.064f : -t;
  prelim_head_to_pitch.set(11, h);
  // The old height must be saved before _head_z is overwritten.
  previous_head_z = _head_z;
  _head_z = h;
  _is_head_z_up_to_date = true;
}

void LocalizerV2::commit_everything() {
  _head_to_field = prelim_head_to_pitch;
  // The search uses a y axis opposite to the published one. Negating the whole second row,
  // translation included, converts it: a candidate y of 3 is published as -3. The inverse below
  // has to be taken after this step.
  for (unsigned i = 4; i < 8; ++i) _head_to_field.set(i, -_head_to_field.get(i));
  _head_to_field.inverse_tranformation_matrix(_field_to_head);
  for (unsigned r = 0; r < 3; ++r) {
    for (unsigned c = 0; c < 3; ++c) {
      _head_to_field_rotation.set(r, c, _head_to_field.get(r, c));
      _field_to_head_rotation.set(r, c, _field_to_head.get(r, c));
    }
  }
  _head_position = _head_to_field.toVector3f();
  _is_up_to_date = true;
  _cycles_since_update = 0;
  // A ring of the ten latest committed positions; the index points to the slot to be written next.
  position_history[position_history_index] = _head_position;
  ++position_history_index;
  if (position_history_index > 9) position_history_index = 0;
}

Vector3f LocalizerV2::get_velocity(unsigned n) const {
  // A programming error, checked in every build.
  if (n < 1 || n > 9) {
    std::fprintf(stderr, "world/LocalizerV2: LocalizerV2::get_velocity(unsigned int n) -> n must be between 1 and 9!\n");
    std::abort();
  }
  // The displacement between the newest position and the one n commits earlier, not divided by
  // time. Failed cycles store nothing, so n counts successful runs. With the index at 0 and n = 3
  // the slots are 9 and 6; adding 9 before subtracting n keeps the unsigned arithmetic from
  // wrapping.
  return position_history[(position_history_index + 9) % 10] - position_history[(position_history_index + 9 - n) % 10];
}

// ---------------------------------------------------------------------------------------------
// Position search and fine tuning

void LocalizerV2::writeCandidate(float x, float y, float theta) {
  // Replaces the first two rows and relies on the third, axis and height, being set already. Each
  // evaluation calls this, so after a search the matrix holds the last candidate tried, not
  // necessarily the best.
  Vector3f X, Y;
  fast_compute_XYvec_from_Zvec(row2(prelim_head_to_pitch), theta, X, Y);
  Matrix4D& M = prelim_head_to_pitch;
  M.set(0, X.x);
  M.set(1, X.y);
  M.set(2, X.z);
  M.set(3, x);
  M.set(4, Y.x);
  M.set(5, Y.y);
  M.set(6, Y.z);
  M.set(7, y);
}

// The mean distance between what was seen and the pitch model for one candidate pose.
// prepareLineFit must have copied the current lines beforehand.
double LocalizerV2::map_error_2d(const gsl_vector* v, void* params) {
  LocalizerV2& loc = *active;
  const Field& f = field();
  // Fine tuning varies three values, heading included. The guess search varies only x and y, and
  // its fixed heading arrives through params.
  const float theta = v->size == 3 ? static_cast<float>(gsl_vector_get(v, 2)) : *static_cast<float*>(params);
  loc.writeCandidate(static_cast<float>(gsl_vector_get(v, 0)), static_cast<float>(gsl_vector_get(v, 1)), theta);
  const Matrix4D& M = loc.prelim_head_to_pitch;
  float sum = 0;
  int count = 0;

  const size_t nLines = f.seen_lines.size();
  // The lines' ends seen from the candidate and their directions, eight at a time, for a block of
  // lines before their segment searches.
  constexpr size_t kBlock = 16;
  FieldSegmentSearch::Line block[kBlock];
  float ground[4][kBlock], dy[kBlock], dx[kBlock], direction[kBlock], least[kBlock];
  const FitLines& L6 = loc.fitLines;
  for (size_t first = 0; first < nLines; first += kBlock) {
    // The lane count is rounded up to a multiple of eight. With 20 lines the blocks hold 16 and 4,
    // and the second still computes 8 lanes, which the padding from prepareLineFit makes possible.
    const size_t inBlock = std::min(kBlock, nLines - first), lanes = (inBlock + 7) / 8 * 8;
    const float* in[6];
    for (int c = 0; c < 6; ++c) in[c] = L6.end[c].data() + first;
    lineEndsLanes(M.m, in, lanes, ground, dy, dx);
    for (size_t j = 0; j < inBlock; ++j) {
      block[j].sx = ground[0][j];
      block[j].sy = ground[1][j];
      block[j].ex = ground[2][j];
      block[j].ey = ground[3][j];
    }
    atan2Lanes(dy, dx, direction, lanes);
    for (size_t j = 0; j < inBlock; ++j) {
      const size_t i = first + j;
      const Line6f& L = f.seen_lines[i];
      // The default is no constraint on direction: a tolerance of 10 radians is larger than any
      // difference between two directions.
      float alpha = 0, tolerance = 10;
      if (L.length > 0.8f) {
        alpha = direction[j];
        // A line has no front or back, so directions are brought into the range from 0 to pi: -0.5
        // becomes about 2.64.
        if (alpha < 0) alpha += static_cast<float>(kPi);
        tolerance = 0.35f;
      } else if (nLines <= 3) {
        // With at most three lines, a short one gets its direction from a neighbour of length 2 or
        // more within 0.5, and is expected to be roughly perpendicular to it. The first such
        // neighbour decides.
        for (size_t k = 0; k < nLines; ++k) {
          if (k == i) continue;
          const Line6f& R = f.seen_lines[k];
          if (R.length < 2 || L.segmentDistToSegment(R) > 0.5f) continue;
          const Vector3f rs = transform(M, R.cartStart), re = transform(M, R.cartEnd);
          // The three cases turn the neighbour's direction by a right angle and keep the result
          // between 0 and pi: -3 gives about 1.71, 0.5 gives about 2.07 and 2 gives about 0.43.
          float r = floatAtan2(re.y - rs.y, re.x - rs.x);
          if (r < -kPi / 2)
            r += static_cast<float>(3 * kPi / 2);
          else if (r < kPi / 2)
            r += static_cast<float>(kPi / 2);
          else
            r -= static_cast<float>(kPi / 2);
          alpha = r;
          tolerance = 1.22f;
          break;
        }
      }
      block[j].length = L.length;
      block[j].alpha = alpha;
      block[j].tolerance = tolerance;
    }
    // The per-line hints have room for kLineHints lines. A block that would reach past that is
    // searched without them.
    FieldSegmentSearch::leastSums(block, inBlock, first + inBlock <= static_cast<size_t>(kLineHints) ? loc.nearestSegment + first : nullptr, least);
    for (size_t j = 0; j < inBlock; ++j) {
      sum += least[j];
      // A line weighs as two samples in the mean, a landmark as one.
      count += 2;
    }
  }

  for (const Field::sMarker& m : f.seen_landmarks) {
    const Vector3f p = transform(M, m.relPosCart);
    const float dx = p.x - static_cast<float>(m.absPos.x), dy = p.y - static_cast<float>(m.absPos.y);
    const float d = std::sqrt(dx * dx + dy * dy);
    // Landmarks are identified, so a large miss means a wrong pose: 0.4 counts as 0.4, but 0.6
    // counts as 60, which drives the search away.
    sum += d > 0.5f ? 100 * d : d;
    count += 1;
  }
  const float r = sum / static_cast<float>(count);
  // The simplex compares values, and a NaN would upset those comparisons; a large finite number
  // simply makes the candidate lose. count is not zero here, because a run needs at least one
  // line.
  return std::isfinite(r) ? r : 1e6;
}

void LocalizerV2::prepareLineFit() {
  // Copies the line ends into one array per coordinate, the layout lineEndsLanes reads. It must be
  // repeated whenever seen_lines changes and before a minimiser is set up on map_error_2d.
  const std::vector<Line6f>& lines = field().seen_lines;
  FitLines& L = fitLines;
  L.count = lines.size();
  // The evaluations read eight lines at a time: past the last, a harmless one.
  const size_t lanes = (L.count + 7) / 8 * 8;
  // Padding lines run from (0, 0, 0) to (2, 1, 0), so they have a proper direction; their results
  // are computed but not read.
  for (int c = 0; c < 6; ++c) L.end[c].assign(lanes, c == 3 ? 2.0f : c == 4 ? 1.0f : 0.0f);
  for (size_t i = 0; i < L.count; ++i) {
    const Vector3f& s = lines[i].cartStart;
    const Vector3f& e = lines[i].cartEnd;
    const float v[6] = {s.x, s.y, s.z, e.x, e.y, e.z};
    for (int c = 0; c < 6; ++c) L.end[c][i] = v[c];
  }
}

// Gathers what stays constant during the probability fit, so that an evaluation only has to
// transform points. Unknown markers are placed before known ones, an order fitPointsLanes depends
// on.
void LocalizerV2::prepareLogProbFit() {
  const Field& f = field();
  const std::vector<Field::sMarker>& unknown = f.unknown_markers;
  const std::vector<Field::sMarker>& known = f.known_markers;
  const size_t n = unknown.size() + known.size();
  FitMarkers& m = fitMarkers;
  m.count = n;
  m.unknown = unknown.size();
  m.segment.resize(m.unknown);
  m.segmentsInUse.clear();
  // The evaluations read eight markers at a time: past the last, harmless ones.
  const size_t lanes = (n + 7) / 8 * 8;
  for (std::vector<float>* v : {&m.x, &m.y, &m.z, &m.lengthSq}) v->assign(lanes, 1);
  for (int c = 0; c < 3; ++c) {
    m.low[c].assign(lanes, FieldNoise::interval_low(1));
    m.high[c].assign(lanes, FieldNoise::interval_high(1));
  }
  // Lets a segment enter segmentsInUse once, however many markers lie on it.
  bool inUse[kFitSegments] = {};
  for (size_t i = 0; i < n; ++i) {
    const Field::sMarker& s = i < m.unknown ? unknown[i] : known[i - m.unknown];
    Vector3f p;
    if (i < m.unknown) {
      // The index is a pointer difference, so fieldSeg of an unknown marker must point into this
      // very list.
      const int k = static_cast<int>(s.fieldSeg - Field::cFieldLineSegments::list);
      m.segment[i] = static_cast<signed char>(k);
      if (!inUse[k]) m.segmentsInUse.push_back(static_cast<signed char>(k));
      inUse[k] = true;
      m.lengthSq[i] = Field::cSegmentEnds[k].length * Field::cSegmentEnds[k].length;
      // An unknown marker keeps its position relative to the head, to be compared with the nearest
      // point of its segment. A known one stores its pitch position, which is transformed for each
      // candidate.
      p = s.relPosCart;
    } else {
      p = f3(s.absPos);
    }
    m.x[i] = p.x;
    m.y[i] = p.y;
    m.z[i] = p.z;
    const float reading[3] = {s.relPosPolar.x, s.relPosPolar.y, s.relPosPolar.z};
    for (int c = 0; c < 3; ++c) {
      // The bounds depend only on the reading, not on the candidate, so they are worked out once
      // here.
      m.low[c][i] = FieldNoise::interval_low(reading[c]);
      m.high[c][i] = FieldNoise::interval_high(reading[c]);
    }
  }
}

double LocalizerV2::map_error_logprob(const gsl_vector* v, void* params) {
  LocalizerV2& loc = *active;
  const float theta = v->size == 3 ? static_cast<float>(gsl_vector_get(v, 2)) : *static_cast<float*>(params);
  loc.writeCandidate(static_cast<float>(gsl_vector_get(v, 0)), static_cast<float>(gsl_vector_get(v, 1)), theta);
  // The readings are relative to the head, so the pitch is brought into the head's frame rather
  // than the other way round.
  const Matrix4D I = loc.prelim_head_to_pitch.inverse_tranformation_matrix();
  const FitMarkers& m = loc.fitMarkers;
  const size_t nUnknown = m.unknown, nAll = m.count;
  // The pitch segments' ends seen from the candidate, once for all the markers on them.
  float segA[3][kFitSegments], segD[3][kFitSegments];
  // Only segments that carry a marker are filled in; the other entries stay uninitialised and are
  // not read.
  for (const signed char k : m.segmentsInUse) {
    const Field::SegmentEnds& S = Field::cSegmentEnds[k];
    const Vector3f a = transform(I, S.a), d = transform(I, S.b) - a;
    segA[0][k] = a.x;
    segA[1][k] = a.y;
    segA[2][k] = a.z;
    segD[0][k] = d.x;
    segD[1][k] = d.y;
    segD[2][k] = d.z;
  }
  // The markers in blocks, each step over a whole block, eight markers side by side where the
  // processor has the registers. Every value and the order of the sum are those of one marker
  // after the other.
  constexpr size_t kBlock = 32;
  float ends[6][kBlock] = {}, point[3][kBlock], ground[kBlock], expected[3][kBlock];
  double dist[kBlock], h[kBlock], vert[kBlock];
  double total = 0;
  for (size_t first = 0; first < nAll; first += kBlock) {
    const size_t count = std::min(kBlock, nAll - first), lanes = (count + 7) / 8 * 8;
    // How many markers of this block are unknown. With 40 unknown and 10 known, the first block
    // has 32 unknown; the second has 18 markers, 8 of them unknown, in 24 lanes.
    const size_t unknownHere = nUnknown > first ? std::min(count, nUnknown - first) : 0;
    for (size_t j = 0; j < unknownHere; ++j) {
      const int k = m.segment[first + j];
      for (int c = 0; c < 3; ++c) {
        ends[c][j] = segA[c][k];
        ends[3 + c][j] = segD[c][k];
      }
    }
    fitPointsLanes(I.m, m.x.data() + first, m.y.data() + first, m.z.data() + first, m.lengthSq.data() + first,
                   ends, unknownHere, lanes, point);
    toPolarLanes(point[0], point[1], point[2], expected[0], ground, expected[1], expected[2], lanes);
    FieldNoise::log_prob_r_ends(expected[0], m.low[0].data() + first, m.high[0].data() + first, dist, count);
    FieldNoise::log_prob_angles_ends(expected[1], m.low[1].data() + first, m.high[1].data() + first, expected[2],
                                     m.low[2].data() + first, m.high[2].data() + first, h, vert, count);
    // Runs to count, not lanes, so the padding never enters the sum.
    for (size_t j = 0; j < count; ++j) total += dist[j] + h[j] + vert[j];
  }
  // The mean negative log-probability, so that minimising it maximises the likelihood. Without
  // markers this is 0 / 0, a NaN, which becomes 1e6 on the next line.
  const double r = -total / static_cast<int>(nAll);
  return std::isfinite(r) ? r : 1e6;
}

// Refines a pose with a simplex search on one of the two error functions. The distance fit returns
// its result through the reference parameters and can fail; the probability fit leaves them
// unchanged, puts its result in prelim_head_to_pitch and returns true.
bool LocalizerV2::fine_tune_aux(float& theta, float& x, float& y, bool use_probabilities) {
  ensureGsl();
  active = this;
  gsl_vector_set(fineStart, 0, x);
  gsl_vector_set(fineStart, 1, y);
  gsl_vector_set(fineStart, 2, theta);
  gsl_vector_set(fineStep, 0, 0.02);
  gsl_vector_set(fineStep, 1, 0.02);
  gsl_vector_set(fineStep, 2, 0.03);
  gsl_multimin_function fn;
  fn.f = use_probabilities ? &LocalizerV2::map_error_logprob : &LocalizerV2::map_error_2d;
  fn.n = 3;
  fn.params = nullptr;
  // The arrays must be ready before gsl_multimin_fminimizer_set, which already evaluates the
  // function at the corners of the starting simplex.
  if (use_probabilities)
    prepareLogProbFit();
  else
    prepareLineFit();
  gsl_multimin_fminimizer_set(fine, &fn, fineStart, fineStep);

  float bx = x, by = y, bt = theta;
  for (int it = 0; it < 40; ++it) {
    const int status = gsl_multimin_fminimizer_iterate(fine);
    bx = static_cast<float>(gsl_vector_get(fine->x, 0));
    by = static_cast<float>(gsl_vector_get(fine->x, 1));
    bt = static_cast<float>(gsl_vector_get(fine->x, 2));
    // The best point so far has been copied by now, so a failing step still leaves a usable
    // result.
    if (status) break;
    // Only the distance fit stops early on a small simplex. The probability fit goes on until its
    // 40 iterations are used or a step fails.
    if (!use_probabilities && gsl_multimin_test_size(gsl_multimin_fminimizer_size(fine), 0.001) != GSL_CONTINUE)
      break;
  }
  const double fval = gsl_multimin_fminimizer_minimum(fine);
  fit_minimum[use_probabilities ? 1 : 0] = fval;

  if (use_probabilities) {
    // The last candidate evaluated need not be the best, so the best one is written back.
    writeCandidate(bx, by, bt);
    return true;
  }
  // A mean error above 0.06 rejects the pose and leaves the caller's values as they were.
  if (static_cast<float>(fval) > 0.06f) return false;
  theta = bt;
  x = bx;
  y = by;
  return true;
}

// Refines a starting pose in two stages and samples the error before, between and after them. The
// distance fit must succeed, because the marker data for the probability fit is derived from its
// pose.
bool LocalizerV2::fine_tune(float theta, float x, float y) {
  WorldState& ws = v2World();
  const Vector3f& truth = ws.myTruePosition;
  if (stats_sample_position_error(Vector3f(x, y, prelim_head_to_pitch.get(11)), truth, errorSums[ERR_RAW]))
    ++position_samples;
  if (!fine_tune_aux(theta, x, y, false)) {
    stats_change_state(EUCLIDEAN_TUNE_FAIL);
    return false;
  }
  if (stats_sample_position_error(Vector3f(x, y, prelim_head_to_pitch.get(11)), truth, errorSums[ERR_EUCLID]))
    ++euclid_samples;
  field().update_from_transformation(prelim_head_to_pitch);
  // The return value can be ignored, since this mode returns true in all cases.
  fine_tune_aux(theta, x, y, true);
  if (stats_sample_position_error(prelim_head_to_pitch.toVector3f(), truth, errorSums[ERR_PROB]))
    ++prob_samples;
  field().update_unknown_markers(prelim_head_to_pitch);
  return true;
}

// Computes the pose from two or more landmarks. One pair fixes the heading, and all seen landmarks
// then fix the position. The caller guarantees the count, and the indexing below relies on flags
// and posts together supplying a pair.
bool LocalizerV2::find_xy() {
  const Field& f = field();
  const Field::sMarker* A;
  const Field::sMarker* B;
  if (f.seen_corner_flags.size() >= 2) {
    A = &f.seen_corner_flags[0];
    B = &f.seen_corner_flags[1];
  } else if (f.seen_corner_flags.size() == 1) {
    A = &f.seen_corner_flags[0];
    B = &f.seen_goal_posts[0];
  } else {
    A = &f.seen_goal_posts[0];
    B = &f.seen_goal_posts[1];
  }
  const Vector3f Z = row2(prelim_head_to_pitch);
  // The heading is the angle of A to B on the pitch minus the angle of the same vector as seen,
  // once levelled by Z. With 90 degrees on the pitch and 30 as seen, it is 60.
  const float thetaP = std::atan2(static_cast<float>(B->absPos.y) - static_cast<float>(A->absPos.y),
                                  static_cast<float>(B->absPos.x) - static_cast<float>(A->absPos.x));
  const Vector3f g = fast_rotate_around_ground_axis(B->relPosCart - A->relPosCart, Z);
  const float theta = thetaP - std::atan2(g.y, g.x);

  Vector3f X, Y;
  fast_compute_XYvec_from_Zvec(Z, theta, X, Y);
  float sx = 0, sy = 0;
  for (const Field::sMarker& m : f.seen_landmarks) {
    // Each landmark gives its own estimate of the head position, its pitch coordinate minus its
    // offset along that axis: 15 on the pitch and 9 away gives 6. The estimates are averaged.
    sx += static_cast<float>(m.absPos.x) - X.innerProduct(m.relPosCart);
    sy += static_cast<float>(m.absPos.y) - Y.innerProduct(m.relPosCart);
  }
  const float n = static_cast<float>(f.seen_landmarks.size());
  return fine_tune(theta, sx / n, sy / n);
}

bool LocalizerV2::guess_xy() {
  const Field& f = field();
  // The published y is negated again to return to the frame of the search.
  const Vector last(_head_position.x, -_head_position.y);
  const Line6f* line = longestLine(f);
  if (!line || line->length < 1.6f) {
    stats_change_state(GUESS_LINES_TOO_SHORT);
    return false;
  }
  const Vector3f Z = row2(prelim_head_to_pitch);
  const Vector3f c = line->get_cart_vector();
  const Vector3f g = fast_rotate_around_ground_axis(c, Z);
  const float a = std::atan2(g.y, g.x);
  const float pi = static_cast<float>(kPi);
  // Field lines run along x or y, so the longest line can point in four directions. In order,
  // these headings place it along +x, -x, +y and -y.
  float h[4] = {-a, pi - a, pi / 2 - a, -a - pi / 2};

  // Without a landmark the searches start from the last known position.
  Vector start[4] = {last, last, last, last};
  const bool oneLandmark = f.seen_landmarks.size() == 1;
  if (oneLandmark) {
    const Field::sMarker& lm = f.seen_landmarks[0];
    const float ax = static_cast<float>(lm.absPos.x), ay = static_cast<float>(lm.absPos.y);
    // One landmark fixes the position for each heading. u runs along the line and w across it on
    // the ground, and the landmark's offsets along them are swapped and signed to suit the
    // heading. For the first, u is the pitch's x axis, so the start is (ax - pu, ay - pw).
    const Vector3f u = c / line->length;
    const Vector3f w = Z.crossProduct(u);
    const float pu = u.innerProduct(lm.relPosCart), pw = w.innerProduct(lm.relPosCart);
    start[0] = Vector(ax - pu, ay - pw);
    start[1] = Vector(ax + pu, ay + pw);
    start[2] = Vector(ax + pw, ay - pu);
    start[3] = Vector(ax - pw, ay + pu);
  }

  prepareLineFit();
  gsl_multimin_function fn[4];
  bool activeK[4], converged[4] = {false, false, false, false};
  float fk[4] = {1e6f, 1e6f, 1e6f, 1e6f};
  Vector pk[4] = {Vector(0, 0), Vector(0, 0), Vector(0, 0), Vector(0, 0)};
  gsl_vector_set(guessStep, 0, 1);
  gsl_vector_set(guessStep, 1, 1);
  for (int k = 0; k < 4; ++k) {
    fn[k].f = &LocalizerV2::map_error_2d;
    fn[k].n = 2;
    // GSL keeps pointers to fn[k] and h[k], so both arrays must outlive the iterations below.
    fn[k].params = &h[k];
    gsl_vector_set(guessStart[k], 0, start[k].x);
    gsl_vector_set(guessStart[k], 1, start[k].y);
    gsl_multimin_fminimizer_set(guess[k], &fn[k], guessStart[k], guessStep);
    activeK[k] = true;
  }

  float best = 1e6f;
  // The four searches advance one step each per pass, so that best is shared early and poor
  // candidates can be dropped.
  for (int pass = 0; pass < 50; ++pass) {
    bool any = false;
    for (int k = 0; k < 4; ++k) {
      if (!activeK[k]) continue;
      const int status = gsl_multimin_fminimizer_iterate(guess[k]);
      fk[k] = static_cast<float>(gsl_multimin_fminimizer_minimum(guess[k]));
      best = std::min(best, fk[k]);
      // A failed step ends this candidate with converged still false, so it cannot be accepted
      // later. The same holds for one still running after 50 passes.
      if (status) {
        activeK[k] = false;
        continue;
      }
      const int size = gsl_multimin_test_size(gsl_multimin_fminimizer_size(guess[k]), 0.01);
      // A candidate also ends when its error exceeds 50 times the best: with 0.02 as the best,
      // anything above 1 is dropped. Only a sufficiently small simplex counts as converged.
      if (size != GSL_CONTINUE || fk[k] > 50 * best) {
        pk[k] = Vector(static_cast<float>(gsl_vector_get(guess[k]->x, 0)),
                       static_cast<float>(gsl_vector_get(guess[k]->x, 1)));
        converged[k] = size == GSL_SUCCESS;
        activeK[k] = false;
      }
      any = any || activeK[k];
    }
    if (!any) break;
  }

  int accepted = -1, count = 0;
  const bool none = f.seen_landmarks.empty();
  for (int k = 0; k < 4; ++k) {
    // Without a landmark the pitch looks the same from opposite sides, so a solution must also lie
    // within 0.5 of the last position. With a landmark the error alone decides at first.
    const bool ok = none ? converged[k] && (pk[k] - last).length() < 0.5f && fk[k] < 0.12f
                         : converged[k] && fk[k] < 0.12f;
    if (ok) {
      accepted = k;
      ++count;
    }
  }
  // Several solutions around one landmark are told apart by their nearness to the last position.
  if (oneLandmark && count > 1) {
    count = 0;
    for (int k = 0; k < 4; ++k) {
      if (converged[k] && (pk[k] - last).length() < 0.5f) {
        accepted = k;
        ++count;
      }
    }
  }
  if (count == 0) {
    stats_change_state(GUESS_NO_SOLUTION);
    return false;
  }
  // Ambiguity is treated as failure, since a wrong pose is worse than none. Without a landmark,
  // errors of 0.03 and 0.08 close to the last position both count and stop the run here.
  if (count > 1) {
    stats_change_state(GUESS_MANY_SOLUTIONS);
    return false;
  }
  const int k = accepted;
  guess_candidate = k;
  // The limits are tighter than those for counting. A single solution with error 0.08 passes the
  // 0.12 test above, where it can rule out a rival, yet is too weak to be used itself.
  if (fk[k] > 0.06f || (none && (pk[k] - last).length() > 0.3f)) {
    stats_change_state(GUESS_WEAK_SOLUTION);
    return false;
  }
  return fine_tune(h[k], pk[k].x, pk[k].y);
}

// ---------------------------------------------------------------------------------------------
// Statistics and report

bool LocalizerV2::stats_sample_position_error(Vector3f e, const Vector3f& t, double* block) {
  // A true position of exactly zero is read as no data from the server. The caller raises its
  // sample counter only when true is returned, which keeps counts and sums in step.
  if (v2World().myTruePosition == Vector3f(0, 0, 0)) return false;
  // The estimate's y has the opposite sign to the true one, so the difference is a sum: 2 against
  // -2.01 gives -0.01.
  const float dx = e.x - t.x, dy = e.y + t.y, dz = e.z - t.z;
  const double e2 = static_cast<double>(dx) * dx + static_cast<double>(dy) * dy;
  const double e3 = e2 + static_cast<double>(dz) * dz;
  // Slots 0 to 2 hold signed errors for the bias, 3 and 4 the 2D distance and its square, 5 and 6
  // the same in 3D. The function row relies on this layout.
  block[0] += dx;
  block[1] += dy;
  block[2] += dz;
  block[3] += std::sqrt(e2);
  block[4] += e2;
  block[5] += std::sqrt(e3);
  block[6] += e3;
  return true;
}

void LocalizerV2::stats_reset() {
  for (int b = 0; b < 3; ++b)
    for (double& v : errorSums[b]) v = 0;
  position_samples = euclid_samples = prob_samples = 0;
  for (int& c : state_counters) c = 0;
}

namespace {
// Deviation from a sum and a sum of squares; rounding may not make the variance negative.
float deviation(double sum, double sq, int n) {
  // The sample deviation, dividing by n - 1, needs two values. For 1 and 3 the sums are 4 and 10,
  // the variance is 2 and the result about 1.414.
  if (n < 2) return 0;
  float var = static_cast<float>((sq - sum * sum / n) / (n - 1));
  if (!(var > 0)) var = 0;
  return std::sqrt(var);
}

void row(std::FILE* out, const char* format, const double* s, int n) {
  // The format must take seven doubles. Without samples zeros are printed, which avoids dividing
  // by zero.
  if (n <= 0) {
    std::fprintf(out, format, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0);
    return;
  }
  std::fprintf(out, format, s[3] / n, static_cast<double>(deviation(s[3], s[4], n)), s[5] / n,
               static_cast<double>(deviation(s[5], s[6], n)), s[0] / n, s[1] / n, s[2] / n);
}
}  // namespace

void LocalizerV2::print_report() const {
  std::FILE* out = agent::textOutput();
  const int n = position_samples;
  if (n == 0) {
    std::fprintf(out, "LocalizerV2 Report - Check if the server is providing cheat data.\n");
    std::fflush(out);
    return;
  }
  // One sample gives no deviation, so nothing is printed.
  if (n == 1) return;
  std::fprintf(out, "---------------------------------- LocalizerV2 Report ----------------------------------\n");
  std::fprintf(out, "SAMPLING STAGE              2D-MAE  2D-STD  3D-MAE  3D-STD   x-MBE    y-MBE    z-MBE\n");
  row(out, "Before fine-tune:           %.4f  %.4f  %.4f  %.4f  %7.4f  %7.4f  %7.4f\n", errorSums[ERR_RAW], n);
  row(out, "After Euclidian dist. fit:  %.4f  %.4f  %.4f  %.4f  %7.4f  %7.4f  %7.4f\n", errorSums[ERR_EUCLID],
      euclid_samples);
  row(out, "After probabilistic fit:    %.4f  %.4f  %.4f  %.4f  %7.4f  %7.4f  %7.4f\n", errorSums[ERR_PROB],
      prob_samples);
  row(out, "Ball:                       %.4f  %.4f  %.4f  %.4f  %7.4f  %7.4f  %7.4f\n\n", errorSums[ERR_BALL],
      ball_samples);
  std::fprintf(out, "* MBE(Mean Bias Error) MAE(Mean Abs Error) STD(Standard Deviation)\n");
  std::fprintf(out, "* Note: the cheat positions should be active in server (preferably with >2 decimal places)\n\n");
  std::fprintf(out, "------------------LocalizerV2::run calls analysis:\n");
  const int* c = state_counters;
  std::fprintf(out, "- Total:               %i \n", c[RUNNING]);
  std::fprintf(out, "- Successful:          %i \n", c[SUCCESS]);
  std::fprintf(out, "- Blind agent:         %i (optimal value: 2/3 of total)\n", c[BLIND]);
  // Combines the runs with too little in sight and those where the vertical axis could not be
  // found.
  std::fprintf(out, "- Almost blind:        %i \n", c[ALMOST_BLIND] + c[NO_GOAL_POST] + c[SHORT_LINES] + c[POSTS_UNUSABLE]);
  std::fprintf(out, "- Guess location fail: %i \n",
               c[GUESS_LINES_TOO_SHORT] + c[GUESS_NO_SOLUTION] + c[GUESS_MANY_SOLUTIONS] + c[GUESS_WEAK_SOLUTION]);
  std::fprintf(out, "--- Lines too short:   %i \n", c[GUESS_LINES_TOO_SHORT]);
  std::fprintf(out, "--- No solution:       %i \n", c[GUESS_NO_SOLUTION]);
  std::fprintf(out, "--- >1 solution:       %i \n", c[GUESS_MANY_SOLUTIONS]);
  std::fprintf(out, "--- Weak solution:     %i \n", c[GUESS_WEAK_SOLUTION]);
  std::fprintf(out, "- Eucl. tune fail:     %i \n", c[EUCLIDEAN_TUNE_FAIL]);
  std::fprintf(out, "----------------------------------------------------------------------------------------\n");
  std::fflush(out);
}
