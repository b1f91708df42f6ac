#ifndef GEOMETRY_GEOMETRY_H
#define GEOMETRY_GEOMETRY_H

// Geometric series and the roots of a quadratic.
class Geometry {
 public:
  // Number of terms (not rounded) for the given sum; -1 when no length fits.
  static float getLengthGeomSeries(float first, float ratio, float sum);
  static float getSumGeomSeries(float first, float ratio, float length);
  static float getSumInfGeomSeries(float first, float ratio);
  static float getFirstGeomSeries(float sum, float ratio, float length);
  static float getFirstInfGeomSeries(float sum, float ratio);
  // Real roots of a*x^2 + b*x + c; returns how many were written.
  static int abcFormula(float a, float b, float c, float* s1, float* s2);
};

#endif
