#ifndef GEOMETRY_KALMANFILTERPV_H
#define GEOMETRY_KALMANFILTERPV_H

#include <string>

#include "geometry/Vector.h"

// Constant-velocity Kalman filter over a 2D position, one 0.02 s step per
// measurement. State order (x, y, vx, vy); matrices are flat, row by row.
class KalmanFilterPV {
 public:
  KalmanFilterPV();
  virtual ~KalmanFilterPV() {}

  // One full predict/correct cycle. A measurement that is not finite is
  // ignored so that it cannot poison the state for good.
  void NewMeasure(float x, float y);
  Vector GetPosition() const { return Vector(X[0], X[1], CARTESIAN); }
  Vector GetVelocity() const { return Vector(X[2], X[3], CARTESIAN); }

  void ComputeXest(float* out);
  void ComputePest(float* out);
  void ComputeK(float* gain, float* pest);
  void UpdateX(float* gain, float* xest, float x, float y);
  void UpdateP(float* gain, float* pest);

  float A[16];
  float H[8];
  float Q[16];
  float R[4];
  float X[4];
  float P[16];
};

// Flat row-by-row matrix helpers; each clears its output first.
void MatrixSum(float* out, float* a, float* b, int rows, int cols);
void MatrixSub(float* out, float* a, float* b, int rows, int cols);
// b has colsA rows; rowsB is not consulted.
void MatrixMult(float* out, float* a, float* b, int rowsA, int colsA, int rowsB, int colsB);
void MatrixTranspose(float* out, float* in, int rows, int cols);
void MatrixInverse2x2(float* out, float* in, int rows, int cols);
std::string Matrix2String(float* m, int rows, int cols);

#endif
