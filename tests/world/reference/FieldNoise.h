#ifndef TESTS_WORLD_REFERENCE_FIELDNOISE_H
#define TESTS_WORLD_REFERENCE_FIELDNOISE_H

// The localiser as it was before its hot path was made cheaper, kept unchanged so that the
// replay test can hold the live one to the same results.
namespace reference {

// Log-probabilities of the camera's readings: normal noise, then rounding to two decimals.
// Each function gives ln P(noisy value falls into the measured value's rounding interval).
class FieldNoise {
 public:
  static double log_prob_r(double expected, double measured);  // distance, metres
  static double log_prob_h(double expected, double measured);  // horizontal angle, degrees
  static double log_prob_v(double expected, double measured);  // vertical angle, degrees
  // Approximates ln(erfc(|x|)) for the tails, where erf differences lose all precision.
  static double erf_aux(double x);

 private:
  static double log_prob_interval(double A, double B);
};

}  // namespace reference

#endif

