#ifndef WORLD_LOCALIZERV2_H
#define WORLD_LOCALIZERV2_H

#include <functional>
#include <vector>

#include <gsl/gsl_matrix.h>
#include <gsl/gsl_multimin.h>
#include <gsl/gsl_vector.h>

#include "geometry/Matrix4D.h"
#include "geometry/Vector.h"
#include "geometry/Vector3f.h"

// Self-localiser: once per message finds the pitch's vertical axis and the head height from
// the ground points, then heading and x, y from landmarks or the longest line, refines them with
// two simplex fits and publishes the head pose. Built in the pitch frame (Field); published with
// y negated, the frame of the world model.
class LocalizerV2 {
 public:
  enum STATE {
    RUNNING = 1,
    ALMOST_BLIND = 2,
    BLIND = 3,
    NO_GOAL_POST = 4,
    SHORT_LINES = 5,
    POSTS_UNUSABLE = 6,
    EUCLIDEAN_TUNE_FAIL = 7,
    GUESS_LINES_TOO_SHORT = 8,
    GUESS_NO_SOLUTION = 9,
    GUESS_MANY_SOLUTIONS = 10,
    GUESS_WEAK_SOLUTION = 11,
    SUCCESS = 12,
    STATE_COUNT = 13
  };

  // Published values (read-only views).
  const Matrix4D& head_to_field = _head_to_field;
  const Matrix4D& head_to_field_rotation = _head_to_field_rotation;
  const Matrix4D& field_to_head = _field_to_head;
  const Matrix4D& field_to_head_rotation = _field_to_head_rotation;
  const Vector3f& head_position = _head_position;
  const bool& is_up_to_date = _is_up_to_date;
  const int& cycles_since_update = _cycles_since_update;
  const float& head_z = _head_z;
  const bool& is_head_z_up_to_date = _is_head_z_up_to_date;

  LocalizerV2();
  ~LocalizerV2();
  LocalizerV2(const LocalizerV2&) = delete;
  LocalizerV2& operator=(const LocalizerV2&) = delete;

  void run();
  // One localisation from the current perception, whatever the test seam holds.
  void localise();
  Vector3f get_velocity(unsigned n) const;
  Vector3f relativeToAbsoluteCoordinates(const Vector3f& v) const { return _head_to_field * v; }
  Vector3f absoluteToRelativeCoordinates(const Vector3f& v) const { return _field_to_head * v; }
  void prelim_reset();

  bool find_z_axis_orient_vec();
  void fit_ground_plane();
  // The unit normal of the least-squares plane through n centred points (rows of three): the
  // eigenvector of their scatter matrix with the least eigenvalue, by Jacobi rotations. The same
  // axis as the points' singular value decomposition gives, at a fraction of its cost, where the
  // two least eigenvalues lie well apart; false where they do not (nearly collinear points), and
  // the caller takes the decomposition.
  static bool least_scatter_axis(const double* rows, size_t n, double N[3]);
  void find_z(const Vector3f& z);
  void commit_everything();

  bool find_xy();
  bool guess_xy();
  bool fine_tune(float theta, float x, float y);
  bool fine_tune_aux(float& theta, float& x, float& y, bool use_probabilities);
  static double map_error_2d(const gsl_vector* v, void* params);
  static double map_error_logprob(const gsl_vector* v, void* params);

  bool stats_sample_position_error(Vector3f estimate, const Vector3f& truth, double* block);
  void stats_change_state(STATE s);
  void stats_reset();
  void print_report() const;

  // Test seam: when set, run() only clears the freshness flag and calls it instead of localising.
  std::function<void(LocalizerV2&)> testHook;
  // Test seam: publishes a pose (rotation without translation, and a head position).
  void publishPose(const Matrix4D& headToFieldRotation, const Vector3f& headPosition);

  Matrix4D prelim_head_to_pitch;
  Vector3f position_history[10];
  unsigned position_history_index = 0;
  float previous_head_z = 0.5f;

  // Error sums (dx, dy, dz, 2D, 2D squared, 3D, 3D squared) and their sample counts.
  double errorSums[4][7] = {};
  int position_samples = 0;
  int euclid_samples = 0;
  int prob_samples = 0;
  int ball_samples = 0;
  enum { ERR_RAW = 0, ERR_EUCLID = 1, ERR_PROB = 2, ERR_BALL = 3 };

  STATE state = RUNNING;
  int state_counters[STATE_COUNT] = {};
  // What the last run settled on, for comparing implementations: the minima of the Euclidean and
  // the log-probability fits, and the start that guess_xy accepted (-1: none).
  double fit_minimum[2] = {};
  int guess_candidate = -1;

 private:
  void writeCandidate(float x, float y, float theta);
  bool guessSearch(float& bestTheta, float& bestX, float& bestY);
  void ensureGsl();
  // Takes the log-probability fit's markers and their readings' intervals into fitMarkers.
  void prepareLogProbFit();
  // Takes the seen lines' ends into fitLines for the Euclidean fit.
  void prepareLineFit();

  Matrix4D _head_to_field;
  Matrix4D _head_to_field_rotation;
  Matrix4D _field_to_head;
  Matrix4D _field_to_head_rotation;
  Vector3f _head_position;
  bool _is_up_to_date = false;
  int _cycles_since_update = 0;
  float _head_z = 0;
  bool _is_head_z_up_to_date = false;

  // Work space kept between cycles so that a cycle allocates nothing once warmed up.
  std::vector<double> planeRows;
  gsl_matrix* svdV = nullptr;
  gsl_vector* svdS = nullptr;
  gsl_vector* svdWork = nullptr;
  gsl_multimin_fminimizer* fine = nullptr;
  gsl_vector* fineStart = nullptr;
  gsl_vector* fineStep = nullptr;
  gsl_multimin_fminimizer* guess[4] = {};
  gsl_vector* guessStart[4] = {};
  gsl_vector* guessStep = nullptr;
  // Per seen line (the first kLineHints), where the Euclidean fit's last evaluation found its
  // segment, searched first at the next (-1: none).
  static constexpr int kLineHints = 64;
  signed char nearestSegment[kLineHints] = {};
  // The log-probability fit's markers, taken once per fix for its many evaluations: the unknown
  // markers first (their pitch segment and head-frame point), then the known ones (their pitch
  // point, as floats); every marker's measured distance and angles as rounding intervals.
  struct FitMarkers {
    std::size_t count = 0, unknown = 0;
    std::vector<signed char> segment;
    std::vector<float> x, y, z, lengthSq;  // lengthSq: the segment's squared length, as floats
    std::vector<double> low[3], high[3];
    std::vector<signed char> segmentsInUse;
  } fitMarkers;
  // The Euclidean fit's seen lines, taken once per fit: their ends in the head frame, start x, y,
  // z, then end x, y, z.
  struct FitLines {
    std::size_t count = 0;
    std::vector<float> end[6];
  } fitLines;
};

#endif
