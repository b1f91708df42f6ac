/*
 * Solves the geometric series formula for its sum, first term or length, and finds the real roots
 * of a quadratic.
 */
#include "geometry/Geometry.h"

#include <cmath>

float Geometry::getLengthGeomSeries(float first, float ratio, float sum) {
  // The sum formula solved for ratio^length: first 1, ratio 2, sum 7 gives t = 8 and a length of
  // 3.
  float t = sum * (ratio - 1) / first + 1;
  if (t <= 0) return -1;
  return std::log(t) / std::log(ratio);
}

float Geometry::getSumGeomSeries(float first, float ratio, float length) {
  return first * (1 - std::pow(ratio, length)) / (1 - ratio);
}

float Geometry::getSumInfGeomSeries(float first, float ratio) { return first / (1 - ratio); }

float Geometry::getFirstGeomSeries(float sum, float ratio, float length) {
  return (1 - ratio) * sum / (1 - std::pow(ratio, length));
}

float Geometry::getFirstInfGeomSeries(float sum, float ratio) { return sum * (1 - ratio); }

int Geometry::abcFormula(float a, float b, float c, float* s1, float* s2) {
  float d = b * b - 4 * a * c;
  // A discriminant this close to 0 counts as a double root, and s2 is left untouched.
  if (std::fabs(d) < 1e-10) {
    *s1 = -b / (2 * a);
    return 1;
  }
  if (d < 0) return 0;
  d = std::sqrt(d);
  *s1 = (-b + d) / (2 * a);
  *s2 = (-b - d) / (2 * a);
  return 2;
}
