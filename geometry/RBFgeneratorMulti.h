#ifndef GEOMETRY_RBFGENERATORMULTI_H
#define GEOMETRY_RBFGENERATORMULTI_H

#include <vector>

// Normalised multivariate Gaussian features over a grid of centres, with a
// diagonal covariance of the given widths.
class RBFgeneratorMulti {
 public:
  RBFgeneratorMulti(int dim, std::vector<int>& counts, std::vector<double>& mins, std::vector<double>& maxs,
                    std::vector<double>& sigmas);
  virtual ~RBFgeneratorMulti() {}

  void getFeatures(std::vector<double> x);

  int dim;
  std::vector<double> features;
  std::vector<std::vector<double>> centres;
  std::vector<double> covariance;  // dim x dim, column by column
};

// Square matrices below are n x n, stored column by column.

// Upper triangular Cholesky factor R of a (a = R^T R), reading only a's upper
// triangle. Throws std::domain_error when a is not positive semi-definite.
std::vector<double> r8mat_pofac(int n, const double* a);
// Determinant of R^T R.
double r8mat_podet(int n, const double* r);
// Solves R^T y = b.
std::vector<double> r8mat_utsol(int n, const double* r, const double* b);
double r8vec_dot_product(int n, const double* a, const double* b);
// Density at x of the normal distribution with mean mu and covariance R^T R
// of determinant c.
double r8vec_multinormal_pdf(int n, const double* mu, const double* r, double c, const double* x);

#endif
