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
  static double log_prob_normal_distribution(double mean, double std, double low, double high);
  // Approximates ln(erfc(|x|)) for the tails, where erf differences lose all precision.
  static double erf_aux(double x);

 private:
  static double log_prob_interval(double A, double B);
};

#endif
