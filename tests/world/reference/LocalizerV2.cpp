/*
 * Works out the head's pose on the pitch from one cycle of perception. A run first finds the
 * vertical axis and head height, then a heading and position, either directly from two landmarks
 * or by trying four headings, and refines these with two simplex searches. The stages hand their
 * result on through prelim_head_to_pitch, whose third row must be filled before any position is
 * tried, since each candidate rewrites only the first two rows around it. The pose that other code
 * reads is replaced only when every stage has succeeded.
 */
#include "world/reference/LocalizerV2.h"

#include <gsl/gsl_errno.h>
#include <gsl/gsl_linalg.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "agent/SharedObjects.h"
#include "geometry/Line6f.h"
#include "geometry/Singleton.h"
#include "world/reference/Field.h"
#include "world/reference/FieldNoise.h"
#include "world/WorldState.h"

// The localiser as it was before its hot path was made cheaper, kept unchanged so that the
// replay test can hold the live one to the same results.
namespace reference {

// ---------------------------------------------------------------------------------------------
// Geometry helpers (z: unit vertical axis of the pitch in head coordinates)

Vector get_ground_unit_vec_perpendicular_to(const Vector3f& v) {
  const float len = std::sqrt(v.x * v.x + v.y * v.y);
  // A vertical v has no horizontal part to be perpendicular to. Any unit vector will do, because
  // the rotation built on it then has a sine of zero.
  if (!(len > 0)) return Vector(1, 0);
  return Vector(-v.y / len, v.x / len);
}

// Rotates v by the rotation that takes z onto (0, 0, 1).
Vector3f fast_rotate_around_ground_axis(Vector3f v, Vector3f z) {
  // Rodrigues' formula about the horizontal axis u, with a negative sine because the turn goes
  // from z back to the vertical. For z = (0.6, 0, 0.8), u is (0, 1, 0), c is 0.8 and s is -0.6,
  // which takes z to (0, 0, 1).
  const Vector u2 = get_ground_unit_vec_perpendicular_to(z);
  const Vector3f u(u2.x, u2.y, 0);
  float c = z.z;
  // Rounding can push a unit vector's component just past 1, and the square root below would then
  // be NaN.
  if (c > 1) c = 1;
  const float s = -std::sqrt(1 - c * c);
  return v * c + u.crossProduct(v) * s + u * (u.innerProduct(v) * (1 - c));
}

// The pitch's x and y axes in head coordinates for a head heading (radians, pitch frame).
void fast_compute_XYvec_from_Zvec(const Vector3f& z, float angle, Vector3f& x, Vector3f& y) {
  // Tilts the level axis (cos, -sin, 0) to be perpendicular to z, then completes the right-handed
  // frame by a cross product. With a level head and an angle of pi/2, x is (0, -1, 0) and y is (1,
  // 0, 0).
  const Vector u = get_ground_unit_vec_perpendicular_to(z);
  const float e = u.x, f = u.y, g = z.z;
  const float C = std::cos(angle), S = -std::sin(angle);
  float r = 1 - g * g;
  if (r < 0) r = 0;
  x = Vector3f((e * e * C + f * e * S) * (1 - g) + g * C, (f * f * S + f * e * C) * (1 - g) + g * S,
               (e * S - f * C) * std::sqrt(r));
  y = z.crossProduct(x);
}

void add_gsl_regression_sample(gsl_matrix* m, gsl_vector* v, int row, const Vector3f& s, double value,
                               double last) {
  gsl_matrix_set(m, row, 0, s.x);
  gsl_matrix_set(m, row, 1, s.y);
  gsl_matrix_set(m, row, 2, s.z);
  gsl_matrix_set(m, row, 3, last);
  gsl_vector_set(v, row, value);
}

namespace {

// The localiser whose run is in progress: the error functions work on it and the pitch model.
LocalizerV2* active = nullptr;

Field& field() { return Singleton<Field>::getInstance(); }
WorldState& refWorld() { return Singleton<WorldState>::getInstance(); }

Vector3f f3(const Field::sVector3d& v) {
  return Vector3f(static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z));
}

// The third row of a head-to-pitch matrix, which is the pitch's vertical axis in head coordinates.
Vector3f row2(const Matrix4D& m) { return Vector3f(m.get(8), m.get(9), m.get(10)); }

// Keeps GSL from aborting the player on a numerical complaint; restores the caller's handler.
struct QuietGsl {
  gsl_error_handler_t* old;
  QuietGsl() : old(gsl_set_error_handler_off()) {}
  ~QuietGsl() { gsl_set_error_handler(old); }
};

// Null when no line was seen; the first of equally long lines wins. The pointer refers into
// seen_lines, so it must not be kept across an update of the field.
const Line6f* longestLine(const Field& f) {
  const Line6f* best = nullptr;
  for (const Line6f& l : f.seen_lines)
    if (!best || l.length > best->length) best = &l;
  return best;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

LocalizerV2::LocalizerV2() {}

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
  // svdV stands for the whole set of buffers, which are allocated together once and reused in
  // every later run.
  if (svdV) return;
  svdV = gsl_matrix_alloc(3, 3);
  svdS = gsl_vector_alloc(3);
  svdWork = gsl_vector_alloc(3);
  // Three unknowns here, x, y and heading; the four guess minimisers below have two, as their
  // heading is fixed.
  fine = gsl_multimin_fminimizer_alloc(gsl_multimin_fminimizer_nmsimplex2, 3);
  fineStart = gsl_vector_alloc(3);
  fineStep = gsl_vector_alloc(3);
  for (int k = 0; k < 4; ++k) {
    guess[k] = gsl_multimin_fminimizer_alloc(gsl_multimin_fminimizer_nmsimplex2, 2);
    guessStart[k] = gsl_vector_alloc(2);
  }
  guessStep = gsl_vector_alloc(2);
}

void LocalizerV2::prelim_reset() {
  // Covers the upper three rows only. 9999 marks entries that no stage has filled yet.
  for (unsigned i = 0; i < 12; ++i) prelim_head_to_pitch.set(i, 9999);
}

void LocalizerV2::stats_change_state(STATE s) {
  state = s;
  state_counters[s] += 1;
}

void LocalizerV2::run() {
  if (testHook) {
    // The hook replaces the whole localisation, so the pose counts as stale unless the hook itself
    // says otherwise.
    _is_up_to_date = false;
    testHook(*this);
    return;
  }
  localise();
}

void LocalizerV2::localise() {
  stats_change_state(RUNNING);
  fit_minimum[0] = fit_minimum[1] = 0;
  guess_candidate = -1;
  // Counted up before anything can fail; commit_everything sets it back to zero, so it tells how
  // old the committed pose is.
  ++_cycles_since_update;
  _is_up_to_date = false;
  _is_head_z_up_to_date = false;
  prelim_reset();

  Field& f = field();
  f.update();

  const size_t L = f.seen_landmarks.size(), N = f.seen_lines.size();
  // Landmarks without a line, or a lone line without a landmark, are not enough. Three landmarks
  // and no line thus end as ALMOST_BLIND, and nothing at all as BLIND.
  if (N == 0 || (L == 0 && N <= 1)) {
    stats_change_state(L + N > 0 ? ALMOST_BLIND : BLIND);
    return;
  }

  QuietGsl quiet;
  ensureGsl();
  // Must be set before any search starts, because the static error functions reach the candidate
  // matrix through it.
  active = this;
  if (!find_z_axis_orient_vec()) return;
  // Two landmarks fix the heading directly. With fewer, it has to be guessed from the longest
  // line.
  if (!(L >= 2 ? find_xy() : guess_xy())) return;

  commit_everything();
  stats_change_state(SUCCESS);

  WorldState& ws = refWorld();
  // The preliminary matrix still has the pitch frame's y sign, which is what the error sampling
  // expects, so it is used here instead of the committed one.
  if (ws.ball && ws.ball->seen) {
    if (stats_sample_position_error(prelim_head_to_pitch * ws.ball->relativePosition, ws.ballTruePosition,
                                    errorSums[ERR_BALL]))
      ++ball_samples;
  }
}

bool LocalizerV2::find_z_axis_orient_vec() {
  Field& f = field();
  // Three points are the least that determine a plane. With fewer, the vertical is derived from a
  // line and the goal posts.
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
  Vector3f p = posts[0].relPosCart;
  // Two posts with the same x belong to one goal, so their midpoint can stand in for a single
  // post.
  if (posts.size() >= 2 && posts[0].absPos.x == posts[1].absPos.x)
    p = Vector3f::determineMidpoint(posts[0].relPosCart, posts[1].relPosCart);

  const Vector3f v = p - line->linePointClosestToCartPoint(p);
  const float vl = v.length();
  // A point about one goal height (0.8) from the line is taken to stand straight above it, which
  // makes v the vertical. A distance of 0.83 passes, 0.74 does not.
  if (std::fabs(static_cast<float>(vl - 0.8f)) < 0.05f) {
    const Vector3f z = v / vl;
    prelim_head_to_pitch.set(8, z.x);
    prelim_head_to_pitch.set(9, z.y);
    prelim_head_to_pitch.set(10, z.z);
    find_z(z);
    return true;
  }

  // Otherwise the vertical is the cross product of the line and the vector between one goal's
  // posts. The order of subtraction differs between the two goals so that the same sign rule below
  // serves both.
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
  const Vector3f c = line->get_cart_vector();
  // Without one goal's two posts the axis is undefined: never hand a zero axis on.
  if (posts.size() <= 1 || !pair || std::fabs(c.innerProduct(a)) >= 1.485f * line->length) {
    stats_change_state(POSTS_UNUSABLE);
    return false;
  }
  // The end nearer to the goal tells whether c points towards it or away, and the factors are
  // swapped to keep the result pointing up.
  Vector3f z = line->cartStart.dist(b) > line->cartEnd.dist(b) ? c.crossProduct(a) : a.crossProduct(c);
  const float zl = z.length();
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

// Fits a plane through the weighted ground markers: its normal becomes the vertical axis, and its
// distance from the head the height. At least three markers are needed, as GSL's decomposition
// wants no fewer rows than columns.
void LocalizerV2::fit_ground_plane() {
  const Field& f = field();
  const std::vector<Field::sMarker>& g = f.weighted_ground_markers;
  const size_t n = g.size();
  Vector3f m;
  for (const Field::sMarker& s : g) m += s.relPosCart;
  m = m / static_cast<float>(n);

  planeRows.resize(n * 3);
  for (size_t i = 0; i < n; ++i) {
    const Vector3f d = g[i].relPosCart - m;
    planeRows[i * 3] = d.x;
    planeRows[i * 3 + 1] = d.y;
    planeRows[i * 3 + 2] = d.z;
  }
  gsl_matrix_view A = gsl_matrix_view_array(planeRows.data(), n, 3);
  // Overwrites planeRows. Singular values come out in decreasing order, so the last column of V is
  // the direction in which the centred markers spread least, the plane's normal.
  gsl_linalg_SV_decomp(&A.matrix, svdV, svdS, svdWork);
  double N[3] = {gsl_matrix_get(svdV, 0, 2), gsl_matrix_get(svdV, 1, 2), gsl_matrix_get(svdV, 2, 2)};

  // The normal's sign is arbitrary. A goal post must lie higher along it than the ground's
  // centroid; without a post, the head itself, at the origin, must.
  const double d = m.x * N[0] + m.y * N[1] + m.z * N[2];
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
  // The centroid lies below the head, so its projection is negative: -0.54 gives a height of 0.54.
  // Heights are held to at least 0.064.
  double h = -(m.x * N[0] + m.y * N[1] + m.z * N[2]);
  if (h < 0.064) h = 0.064;
  prelim_head_to_pitch.set(11, static_cast<float>(h));
  previous_head_z = _head_z;
  _head_z = static_cast<float>(h);
  _is_head_z_up_to_date = true;
}

// Height for an axis found without a plane fit: the mean ground marker projected on z and negated.
// A projection of -0.5 gives 0.5, while -0.03 is raised to the floor of 0.064.
void LocalizerV2::find_z(const Vector3f& z) {
  const std::vector<Field::sMarker>& g = field().weighted_ground_markers;
  Vector3f m;
  for (const Field::sMarker& s : g) m += s.relPosCart;
  if (!g.empty()) m = m / static_cast<float>(g.size());
  const float t = m.innerProduct(z);
  const float h = t > -0.064f ? 0.064f : -t;
  prelim_head_to_pitch.set(11, h);
  previous_head_z = _head_z;
  _head_z = h;
  _is_head_z_up_to_date = true;
}

void LocalizerV2::commit_everything() {
  _head_to_field = prelim_head_to_pitch;
  // Negating the second row, translation included, changes from the pitch frame to the world
  // model's. It has to come before the inversion so that both matrices describe the same frame.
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
  // Ring of the last ten committed positions; the index names the slot to be written next.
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
  // Displacement over the last n commits, not divided by time; failed cycles add no entry. With
  // the index at 2 and n = 3, slot 1 is the newest and slot 8 the older one.
  return position_history[(position_history_index + 9) % 10] - position_history[(position_history_index + 9 - n) % 10];
}

// ---------------------------------------------------------------------------------------------
// Position search and fine tuning

void LocalizerV2::writeCandidate(float x, float y, float theta) {
  // Rewrites the first two rows for a trial pose and leaves the axis and height alone. Each error
  // evaluation goes through here, so after a search the matrix holds the last pose written, not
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

// Mean distance between the seen lines and landmarks, mapped by the trial pose, and their places
// on the pitch. Heights are ignored.
double LocalizerV2::map_error_2d(const gsl_vector* v, void* params) {
  LocalizerV2& loc = *active;
  const Field& f = field();
  // A three-element vector carries the heading as an unknown; with two, params points to a fixed
  // heading.
  const float theta = v->size == 3 ? static_cast<float>(gsl_vector_get(v, 2)) : *static_cast<float*>(params);
  loc.writeCandidate(static_cast<float>(gsl_vector_get(v, 0)), static_cast<float>(gsl_vector_get(v, 1)), theta);
  const Matrix4D& M = loc.prelim_head_to_pitch;
  float sum = 0;
  int count = 0;

  const size_t nLines = f.seen_lines.size();
  for (size_t i = 0; i < nLines; ++i) {
    const Line6f& L = f.seen_lines[i];
    const Vector3f s = M * L.cartStart;
    const Vector3f e = M * L.cartEnd;
    // A tolerance of 10 radians exceeds any angle difference, so by default a short line may match
    // segments of every direction.
    float alpha = 0, tolerance = 10;
    if (L.length > 0.8f) {
      alpha = std::atan2(e.y - s.y, e.x - s.x);
      // Lines have no sense of direction, so angles are folded to match the segments' range: -pi/4
      // becomes 3pi/4.
      if (alpha < 0) alpha += static_cast<float>(M_PI);
      tolerance = 0.35f;
    } else if (nLines <= 3) {
      for (size_t j = 0; j < nLines; ++j) {
        if (j == i) continue;
        const Line6f& R = f.seen_lines[j];
        // A short line has an unreliable direction of its own. Close to a line of at least 2, it
        // is assumed to be perpendicular to that one, and the quarter turn below is folded into
        // the same half-turn range. The wide tolerance of 1.22 rules out only segments within
        // about 20 degrees of parallel to the long line.
        if (R.length < 2 || L.segmentDistToSegment(R) > 0.5f) continue;
        const Vector3f rs = M * R.cartStart, re = M * R.cartEnd;
        float r = std::atan2(re.y - rs.y, re.x - rs.x);
        if (r < -M_PI / 2)
          r += static_cast<float>(3 * M_PI / 2);
        else if (r < M_PI / 2)
          r += static_cast<float>(M_PI / 2);
        else
          r -= static_cast<float>(M_PI / 2);
        alpha = r;
        tolerance = 1.22f;
        break;
      }
    }
    float best = 1e6f;
    for (const Field::sFieldSegment& S : Field::cFieldLineSegments::list) {
      // A line cannot be much longer than the segment it shows; 0.7 allows for noise.
      if (L.length > S.length + 0.7) continue;
      float delta = std::fabs(static_cast<float>(alpha - S.angle));
      // Angles near 0 and near pi are the same direction: a difference of 3.1 becomes about 0.04.
      if (delta > M_PI / 2) delta = static_cast<float>(M_PI - delta);
      if (delta > tolerance) continue;
      const float d1 = Field::fieldLineSegmentDistToCart2DPoint(S, s.to2d());
      // The second end is measured only if the first alone does not already rule the segment out.
      // With no match at all, best stays at 1e6 and makes the pose very costly.
      if (d1 < best) best = std::min(best, d1 + Field::fieldLineSegmentDistToCart2DPoint(S, e.to2d()));
    }
    sum += best;
    count += 2;
  }

  for (const Field::sMarker& m : f.seen_landmarks) {
    const Vector3f p = M * m.relPosCart;
    const float dx = p.x - static_cast<float>(m.absPos.x), dy = p.y - static_cast<float>(m.absPos.y);
    const float d = std::sqrt(dx * dx + dy * dy);
    // Landmarks have known identities, so a large miss means a wrong pose: 0.5 counts as 0.5, but
    // 0.6 counts as 60.
    sum += d > 0.5f ? 100 * d : d;
    count += 1;
  }
  const float r = sum / static_cast<float>(count);
  return std::isfinite(r) ? r : 1e6;
}

double LocalizerV2::map_error_logprob(const gsl_vector* v, void* params) {
  LocalizerV2& loc = *active;
  const Field& f = field();
  const float theta = v->size == 3 ? static_cast<float>(gsl_vector_get(v, 2)) : *static_cast<float*>(params);
  loc.writeCandidate(static_cast<float>(gsl_vector_get(v, 0)), static_cast<float>(gsl_vector_get(v, 1)), theta);
  // The noise model applies to head-frame polar readings, so pitch points are brought into the
  // head frame, not the readings onto the pitch.
  const Matrix4D I = loc.prelim_head_to_pitch.inverse_tranformation_matrix();
  double total = 0;
  int n = 0;
  for (const Field::sMarker& u : f.unknown_markers) {
    const Field::sFieldSegment& S = *u.fieldSeg;
    const Vector3f a = I * Vector3f(static_cast<float>(S.point[0]->x), static_cast<float>(S.point[0]->y),
                                    static_cast<float>(S.point[0]->z));
    const Vector3f b = I * Vector3f(static_cast<float>(S.point[1]->x), static_cast<float>(S.point[1]->y),
                                    static_cast<float>(S.point[1]->z));
    // Only the segment is known for these markers, so the expected reading is the segment's point
    // nearest to the observed one.
    const Vector3f e = Line6f(a, b, static_cast<float>(S.length)).segmentPointClosestToCartPoint(u.relPosCart).toPolar();
    total += FieldNoise::log_prob_r(e.x, u.relPosPolar.x) + FieldNoise::log_prob_h(e.y, u.relPosPolar.y) +
             FieldNoise::log_prob_v(e.z, u.relPosPolar.z);
    ++n;
  }
  for (const Field::sMarker& k : f.known_markers) {
    const Vector3f e = (I * f3(k.absPos)).toPolar();
    total += FieldNoise::log_prob_r(e.x, k.relPosPolar.x) + FieldNoise::log_prob_h(e.y, k.relPosPolar.y) +
             FieldNoise::log_prob_v(e.z, k.relPosPolar.z);
    ++n;
  }
  const double r = -total / n;
  // Without markers this is 0 / 0, and an impossible reading gives infinity; both become a large
  // finite cost that the simplex can compare.
  return std::isfinite(r) ? r : 1e6;
}

// Refines x, y and heading together from the given start. The Euclidean mode hands its result back
// through the references and may reject it; the probabilistic mode leaves them alone and puts its
// result into the matrix.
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
  gsl_multimin_fminimizer_set(fine, &fn, fineStart, fineStep);

  float bx = x, by = y, bt = theta;
  for (int it = 0; it < 40; ++it) {
    const int status = gsl_multimin_fminimizer_iterate(fine);
    bx = static_cast<float>(gsl_vector_get(fine->x, 0));
    by = static_cast<float>(gsl_vector_get(fine->x, 1));
    bt = static_cast<float>(gsl_vector_get(fine->x, 2));
    if (status) break;
    // Only the Euclidean search stops early on a small simplex; the probabilistic one uses all 40
    // iterations unless GSL reports an error.
    if (!use_probabilities && gsl_multimin_test_size(gsl_multimin_fminimizer_size(fine), 0.001) != GSL_CONTINUE)
      break;
  }
  const double fval = gsl_multimin_fminimizer_minimum(fine);
  fit_minimum[use_probabilities ? 1 : 0] = fval;

  if (use_probabilities) {
    // The last pose evaluated need not be the best one, so the best is written back before the
    // matrix is used.
    writeCandidate(bx, by, bt);
    return true;
  }
  if (static_cast<float>(fval) > 0.06f) return false;
  theta = bt;
  x = bx;
  y = by;
  return true;
}

bool LocalizerV2::fine_tune(float theta, float x, float y) {
  WorldState& ws = refWorld();
  const Vector3f& truth = ws.myTruePosition;
  // The error is sampled before tuning and after each stage, into separate blocks, so the gain of
  // each stage can be told apart.
  if (stats_sample_position_error(Vector3f(x, y, prelim_head_to_pitch.get(11)), truth, errorSums[ERR_RAW]))
    ++position_samples;
  if (!fine_tune_aux(theta, x, y, false)) {
    stats_change_state(EUCLIDEAN_TUNE_FAIL);
    return false;
  }
  if (stats_sample_position_error(Vector3f(x, y, prelim_head_to_pitch.get(11)), truth, errorSums[ERR_EUCLID]))
    ++euclid_samples;
  field().update_from_transformation(prelim_head_to_pitch);
  // Starts from the Euclidean result, which the first call stored in theta, x and y. The return
  // value is not needed, as this mode always succeeds.
  fine_tune_aux(theta, x, y, true);
  if (stats_sample_position_error(prelim_head_to_pitch.toVector3f(), truth, errorSums[ERR_PROB]))
    ++prob_samples;
  field().update_unknown_markers(prelim_head_to_pitch);
  return true;
}

// Needs at least two landmarks between the flag and post lists. Flags come first: a wider pair
// makes the heading less sensitive to noise, and corners are at least 20 apart against 2.1 for the
// posts of one goal.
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
  const float thetaP = std::atan2(static_cast<float>(B->absPos.y) - static_cast<float>(A->absPos.y),
                                  static_cast<float>(B->absPos.x) - static_cast<float>(A->absPos.x));
  const Vector3f g = fast_rotate_around_ground_axis(B->relPosCart - A->relPosCart, Z);
  // Heading is the pair's direction on the pitch minus its direction in the levelled head frame.
  // If B lies along pitch +y from A and straight along the head's x axis, the heading is pi/2.
  const float theta = thetaP - std::atan2(g.y, g.x);

  Vector3f X, Y;
  fast_compute_XYvec_from_Zvec(Z, theta, X, Y);
  float sx = 0, sy = 0;
  for (const Field::sMarker& m : f.seen_landmarks) {
    // With the rotation known, each landmark yields a position by itself, its pitch place minus
    // its rotated reading; the average is the start for tuning.
    sx += static_cast<float>(m.absPos.x) - X.innerProduct(m.relPosCart);
    sy += static_cast<float>(m.absPos.y) - Y.innerProduct(m.relPosCart);
  }
  const float n = static_cast<float>(f.seen_landmarks.size());
  return fine_tune(theta, sx / n, sy / n);
}

bool LocalizerV2::guess_xy() {
  const Field& f = field();
  // The committed position has y negated, so it is turned back into the pitch frame.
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
  const float pi = static_cast<float>(M_PI);
  // The longest line is taken to run along a pitch axis, which leaves four headings: along +x, -x,
  // +y and -y. For a = 0.3 they are -0.3, 2.84, 1.27 and -1.87.
  float h[4] = {-a, pi - a, pi / 2 - a, -a - pi / 2};

  Vector start[4] = {last, last, last, last};
  const bool oneLandmark = f.seen_landmarks.size() == 1;
  if (oneLandmark) {
    const Field::sMarker& lm = f.seen_landmarks[0];
    const float ax = static_cast<float>(lm.absPos.x), ay = static_cast<float>(lm.absPos.y);
    // One landmark gives a start for each heading from its offsets along and across the line. For
    // a landmark at (15, 10) with pu = 4 and pw = 1, these are (11, 9), (19, 11), (16, 6) and (14,
    // 14).
    const Vector3f u = c / line->length;
    const Vector3f w = Z.crossProduct(u);
    const float pu = u.innerProduct(lm.relPosCart), pw = w.innerProduct(lm.relPosCart);
    start[0] = Vector(ax - pu, ay - pw);
    start[1] = Vector(ax + pu, ay + pw);
    start[2] = Vector(ax + pw, ay - pu);
    start[3] = Vector(ax - pw, ay + pu);
  }

  // GSL keeps pointers to these functions and, through params, to the headings in h, so both
  // arrays must last until the search is over.
  gsl_multimin_function fn[4];
  bool activeK[4], converged[4] = {false, false, false, false};
  float fk[4] = {1e6f, 1e6f, 1e6f, 1e6f};
  Vector pk[4] = {Vector(0, 0), Vector(0, 0), Vector(0, 0), Vector(0, 0)};
  gsl_vector_set(guessStep, 0, 1);
  gsl_vector_set(guessStep, 1, 1);
  for (int k = 0; k < 4; ++k) {
    fn[k].f = &LocalizerV2::map_error_2d;
    fn[k].n = 2;
    fn[k].params = &h[k];
    gsl_vector_set(guessStart[k], 0, start[k].x);
    gsl_vector_set(guessStart[k], 1, start[k].y);
    gsl_multimin_fminimizer_set(guess[k], &fn[k], guessStart[k], guessStep);
    activeK[k] = true;
  }

  float best = 1e6f;
  // The four searches advance in step, so each can be measured against the best so far.
  for (int pass = 0; pass < 50; ++pass) {
    bool any = false;
    for (int k = 0; k < 4; ++k) {
      if (!activeK[k]) continue;
      const int status = gsl_multimin_fminimizer_iterate(guess[k]);
      fk[k] = static_cast<float>(gsl_multimin_fminimizer_minimum(guess[k]));
      best = std::min(best, fk[k]);
      if (status) {
        activeK[k] = false;
        continue;
      }
      const int size = gsl_multimin_test_size(gsl_multimin_fminimizer_size(guess[k]), 0.01);
      // A candidate more than 50 times worse than the best is dropped without counting as
      // converged; with a best of 0.01, that is anything above 0.5.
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
    // Lines alone cannot tell the pitch from its half-turn image, so without a landmark a solution
    // must also lie within 0.5 of the last known position.
    const bool ok = none ? converged[k] && (pk[k] - last).length() < 0.5f && fk[k] < 0.12f
                         : converged[k] && fk[k] < 0.12f;
    if (ok) {
      accepted = k;
      ++count;
    }
  }
  // Several fits around one landmark are told apart by closeness to the last position. The fit
  // limit is not repeated here, but the stricter one below still applies.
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
  if (count > 1) {
    stats_change_state(GUESS_MANY_SOLUTIONS);
    return false;
  }
  const int k = accepted;
  guess_candidate = k;
  // Candidates count as rivals up to 0.12, but the winner must reach 0.06. Without a landmark,
  // fits of 0.02 and 0.1 near the last position therefore end as ambiguous, not as a win for the
  // better one.
  if (fk[k] > 0.06f || (none && (pk[k] - last).length() > 0.3f)) {
    stats_change_state(GUESS_WEAK_SOLUTION);
    return false;
  }
  return fine_tune(h[k], pk[k].x, pk[k].y);
}

// ---------------------------------------------------------------------------------------------
// Statistics and report

bool LocalizerV2::stats_sample_position_error(Vector3f e, const Vector3f& t, double* block) {
  // A true position of exactly zero is taken to mean that none is known. Callers raise their
  // sample count only on true, which keeps sums and counts in step.
  if (refWorld().myTruePosition == Vector3f(0, 0, 0)) return false;
  // The truth has y negated relative to the estimate, hence the plus: 2 against -2 is no error.
  const float dx = e.x - t.x, dy = e.y + t.y, dz = e.z - t.z;
  const double e2 = static_cast<double>(dx) * dx + static_cast<double>(dy) * dy;
  const double e3 = e2 + static_cast<double>(dz) * dz;
  block[0] += dx;
  block[1] += dy;
  block[2] += dz;
  // Plain and squared distances are both summed, on the ground and in space, so that mean and root
  // mean square errors can be derived.
  block[3] += std::sqrt(e2);
  block[4] += e2;
  block[5] += std::sqrt(e3);
  block[6] += e3;
  return true;
}

}  // namespace reference
