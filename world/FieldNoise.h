#ifndef WORLD_FIELDNOISE_H
#define WORLD_FIELDNOISE_H

#include <cstddef>

// Log-probabilities of the camera's readings: normal noise, then rounding to two decimals.
// Each function gives ln P(noisy value falls into the measured value's rounding interval).
class FieldNoise {
 public:
  static double log_prob_r(double expected, double measured);  // distance, metres
  // log_prob_r for n readings, reading j into out[j], with the same values.
  static void log_prob_r(const float* expected, const float* measured, double* out, std::size_t n);
  static double log_prob_h(double expected, double measured);  // horizontal angle, degrees
  static double log_prob_v(double expected, double measured);  // vertical angle, degrees
  // log_prob_h and log_prob_v of one reading together, with the same values.
  static void log_prob_angles(double expectedH, double measuredH, double expectedV, double measuredV, double& h,
                              double& v);
  // log_prob_angles for n readings, reading j into h[j] and v[j], with the same values.
  static void log_prob_angles(const float* expectedH, const float* measuredH, const float* expectedV,
                              const float* measuredV, double* h, double* v, std::size_t n);
  // A reading's rounding interval, from half a hundredth below the measured value to half above.
  static double interval_low(float measured) { return static_cast<double>(measured) - 0.005; }
  static double interval_high(float measured) { return static_cast<double>(measured) + 0.005; }
  // log_prob_r and log_prob_angles for n readings whose intervals were taken once, for fits that
  // weigh the same readings against many expectations; the same values. Every array holds n
  // rounded up to a multiple of four: the readings past n are read and written but not used.
  static void log_prob_r_ends(const float* expected, const double* low, const double* high, double* out,
                              std::size_t n);
  static void log_prob_angles_ends(const float* expectedH, const double* lowH, const double* highH,
                                   const float* expectedV, const double* lowV, const double* highV, double* h,
                                   double* v, std::size_t n);
  // ln P(noisy / scale falls between B and A), A > B.
  static double log_prob_interval(double A, double B);
  static double log_prob_normal_distribution(double mean, double std, double low, double high);
  // Approximates ln(erfc(|x|)) for the tails, where erf differences lose all precision.
  static double erf_aux(double x);
  // erf_aux of n values in place, with the same values.
  static void erf_aux(double* x, std::size_t n);
};

#endif
