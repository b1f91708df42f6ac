#ifndef GEOMETRY_RBFGENERATOR_H
#define GEOMETRY_RBFGENERATOR_H

#include <vector>

#include "geometry/MatrixMxN.h"

// Normalised Gaussian features of a scalar over n centres spread over
// (min, max]; the first centre lies one spacing above min, the last on max.
class RBFgenerator {
 public:
  RBFgenerator(int n, double min, double max, double sigma);
  virtual ~RBFgenerator() {}

  void computeCenters();
  // The features always sum to 1 and are finite: an input so far from every
  // centre that all Gaussians vanish (or not a number) gets the nearest
  // centre's feature 1; +inf counts as nearest the last centre, -inf and NaN
  // as nearest the first.
  void getFeatures(double x);
  double getRBF(double a, double b) const;

  int n;
  MatrixMxN features;
  std::vector<double> centres;
  double min;
  double max;
  double sigma;
};

#endif
