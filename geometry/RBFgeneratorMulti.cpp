/*
 * Evaluates a normal density around each point of a grid and scales the results by their sum. The
 * constructor lays out the grid and the covariance; getFeatures then factors the covariance once
 * per call and hands the factor and its determinant to r8vec_multinormal_pdf for each centre.
 * Working with the triangular factor avoids inverting the covariance.
 */
#include "geometry/RBFgeneratorMulti.h"

#include "geometry/Angle.h"

#include <cmath>
#include <stdexcept>

namespace {
}

RBFgeneratorMulti::RBFgeneratorMulti(int d, std::vector<int>& counts, std::vector<double>& mins,
                                     std::vector<double>& maxs, std::vector<double>& sigmas)
    : dim(d) {
  if (dim <= 0) return;
  covariance.assign(static_cast<size_t>(dim) * dim, 0.0);
  for (int r = 0; r < dim; ++r) covariance[r + r * dim] = sigmas[r] * sigmas[r];
  centres.assign(1, std::vector<double>());
  // Each pass extends every partial centre by one coordinate, so counts of 2 and 3 give 6 centres,
  // with the last dimension varying fastest.
  for (int k = 0; k < dim; ++k) {
    std::vector<std::vector<double>> next;
    for (const auto& c : centres)
      for (int i = 1; i <= counts[k]; ++i) {
        std::vector<double> grown = c;
        // Dividing by the count plus one keeps the centres off both limits: 4 centres between 0
        // and 10 lie at 2, 4, 6 and 8.
        grown.push_back(mins[k] + (maxs[k] - mins[k]) * i / (counts[k] + 1));
        next.push_back(grown);
      }
    centres.swap(next);
  }
}

void RBFgeneratorMulti::getFeatures(std::vector<double> x) {
  std::vector<double> r = r8mat_pofac(dim, covariance.data());
  double det = 1;
  for (int i = 0; i < dim; ++i) det *= r[i + i * dim] * r[i + i * dim];
  features.clear();
  double sum = 0;
  for (const auto& c : centres) {
    double p = r8vec_multinormal_pdf(dim, c.data(), r.data(), det, x.data());
    features.push_back(p);
    sum += p;
  }
  for (double& f : features) f /= sum;
}

std::vector<double> r8mat_pofac(int n, const double* a) {
  std::vector<double> r(static_cast<size_t>(n > 0 ? n : 0) * (n > 0 ? n : 0), 0.0);
  // Column j needs only the columns before it. For rows (4, 2) and (2, 5) the factor has rows (2,
  // 1) and (0, 2), the last element being sqrt(5 - 1 * 1).
  for (int j = 0; j < n; ++j) {
    double s = 0;
    for (int k = 0; k < j; ++k) {
      double dot = 0;
      for (int i = 0; i < k; ++i) dot += r[i + k * n] * r[i + j * n];
      double t = (a[k + j * n] - dot) / r[k + k * n];
      r[k + j * n] = t;
      s += t * t;
    }
    s = a[j + j * n] - s;
    if (s < 0) throw std::domain_error("matrix is not positive definite");
    r[j + j * n] = std::sqrt(s);
  }
  return r;
}

double r8mat_podet(int n, const double* r) {
  double det = 1;
  for (int i = 0; i < n; ++i) det *= r[i + i * n] * r[i + i * n];
  return det;
}

std::vector<double> r8mat_utsol(int n, const double* r, const double* b) {
  std::vector<double> y(n > 0 ? n : 0);
  for (int j = 0; j < n; ++j) {
    double s = b[j];
    // R^T is lower triangular, so y is found from the first element on, subtracting the terms
    // already solved.
    for (int i = 0; i < j; ++i) s -= r[i + j * n] * y[i];
    y[j] = s / r[j + j * n];
  }
  return y;
}

double r8vec_dot_product(int n, const double* a, const double* b) {
  double s = 0;
  for (int i = 0; i < n; ++i) s += a[i] * b[i];
  return s;
}

double r8vec_multinormal_pdf(int n, const double* mu, const double* r, double c, const double* x) {
  std::vector<double> b(n > 0 ? n : 0);
  for (int i = 0; i < n; ++i) b[i] = x[i] - mu[i];
  std::vector<double> y = r8mat_utsol(n, r, b.data());
  // Because R^T y = x - mu, y * y is the squared distance from the mean weighted by the inverse
  // covariance.
  double yy = r8vec_dot_product(n, y.data(), y.data());
  return std::exp(-yy / 2) * (1 / std::sqrt(std::pow(2 * kPi, n))) / std::sqrt(c);
}
