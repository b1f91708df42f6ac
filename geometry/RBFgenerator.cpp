/*
 * Turns a number into a row of Gaussian weights scaled to sum to 1. The centres start out as
 * zeros, so computeCenters has to run before getFeatures, which overwrites features on each call.
 */
#include "geometry/RBFgenerator.h"

#include <cmath>

RBFgenerator::RBFgenerator(int n_, double min_, double max_, double sigma_)
    : n(n_), features(1, n_), centres(n_ > 0 ? n_ : 0, 0.0), min(min_), max(max_), sigma(sigma_) {}

void RBFgenerator::computeCenters() {
  // With n = 4, min = 0 and max = 20 the centres are 5, 10, 15 and 20.
  for (int k = 1; k <= n; ++k) centres[k - 1] = (max - min) * (static_cast<double>(k) / n) + min;
}

void RBFgenerator::getFeatures(double x) {
  double sum = 0;
  for (int i = 0; i < n; ++i) {
    double d = x - centres[i];
    float g = static_cast<float>(std::exp(d * d / (-2 * sigma * sigma)));
    features.Get(0, i) = g;
    sum += g;
  }
  if (sum != 0 && std::isfinite(sum)) {
    for (int j = 0; j < n; ++j) features.Get(0, j) = static_cast<float>(features.Get(0, j) / sum);
    return;
  }
  if (n <= 0) return;
  int nearest = 0;
  // An infinite x is infinitely far from all centres, so comparing distances could not pick the
  // last one.
  if (x == INFINITY) {
    nearest = n - 1;
  } else if (std::isfinite(x)) {
    for (int i = 1; i < n; ++i)
      if (std::fabs(x - centres[i]) < std::fabs(x - centres[nearest])) nearest = i;
  }
  for (int j = 0; j < n; ++j) features.Get(0, j) = j == nearest ? 1.0f : 0.0f;
}

double RBFgenerator::getRBF(double a, double b) const { return std::exp(-(a - b) * (a - b) / (2 * sigma * sigma)); }
