/*
 * Scores a camera reading against the value a candidate pose predicts. The three public functions
 * turn the reading's rounding interval into a pair of scaled erf bounds, upper bound first, and
 * log_prob_interval turns the pair into a log-probability, using erf_aux far out in the tails.
 */
#include "world/reference/FieldNoise.h"

#include <cmath>

// The localiser as it was before its hot path was made cheaper, kept unchanged so that the
// replay test can hold the live one to the same results.
namespace reference {

namespace {
const double kLn2 = 0.6931471805599453;
const double kSqrt2 = 1.4142135623730951;
// The scales already hold the factor sqrt(2) of the erf argument: 0.13647 / 1.41421 gives a
// deviation of 0.0965.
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

double FieldNoise::erf_aux(double x) {
  const double a = std::fabs(x);
  double t = kCoef[22];
  for (int k = 21; k >= 0; --k) t = std::fma(t, a, kCoef[k]);
  return std::fma(a, t, -a);
}

double FieldNoise::log_prob_interval(double A, double B) {
  if (std::fabs(A) < 2 || std::fabs(B) < 2 || ((A > 0) != (B > 0)))
    return std::log(std::erf(A) - std::erf(B)) - kLn2;
  // With both bounds on one side, the larger tail is factored out, so the logarithm never sees two
  // nearly equal erf values subtracted.
  const double EA = erf_aux(A), EB = erf_aux(B);
  if (A > 0) return EB + std::log(1 - std::exp(EA - EB)) - kLn2;
  return EA + std::log(1 - std::exp(EB - EA)) - kLn2;
}

double FieldNoise::log_prob_h(double e, double m) {
  return log_prob_interval((e - (m - kHalf)) / kScaleH, (e - (m + kHalf)) / kScaleH);
}

double FieldNoise::log_prob_v(double e, double m) {
  return log_prob_interval((e - (m - kHalf)) / kScaleV, (e - (m + kHalf)) / kScaleV);
}

double FieldNoise::log_prob_r(double e, double m) {
  return log_prob_interval(-100 * ((m - kHalf) / e - 1) / kScaleR, -100 * ((m + kHalf) / e - 1) / kScaleR);
}

}  // namespace reference
