#ifndef GEOMETRY_KALMANFILTERPV_H
#define GEOMETRY_KALMANFILTERPV_H

// STAND-IN, replaced by "Geometry shapes, rotations, dynamic matrix, filters and oscillators".
// Holds the last measurement as its estimate; the world objects only need the interface.

#include "geometry/Vector.h"

class KalmanFilterPV {
 public:
  KalmanFilterPV() {}
  virtual ~KalmanFilterPV() {}

  void NewMeasure(float x, float y) {
    X[0] = x;
    X[1] = y;
  }
  Vector GetPosition() { return Vector(X[0], X[1], CARTESIAN); }
  Vector GetVelocity() { return Vector(X[2], X[3], CARTESIAN); }

  float X[4] = {0, 0, 0, 0};
};

#endif
