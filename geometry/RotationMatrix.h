#ifndef GEOMETRY_ROTATIONMATRIX_H
#define GEOMETRY_ROTATIONMATRIX_H

#include <ostream>

#include "geometry/Vector3f.h"

// A 3x3 rotation kept as three rows. Angles are radians.
class RotationMatrix {
 public:
  Vector3f row0;
  Vector3f row1;
  Vector3f row2;

  RotationMatrix() : row0(1, 0, 0), row1(0, 1, 0), row2(0, 0, 1) {}
  RotationMatrix(const Vector3f& r0, const Vector3f& r1, const Vector3f& r2) : row0(r0), row1(r1), row2(r2) {}
  ~RotationMatrix() {}

  RotationMatrix operator*(const RotationMatrix& b) const;
  Vector3f operator*(const Vector3f& v) const;
  // The transpose, which is the inverse of a rotation.
  RotationMatrix getInverse() const;
  // In place: this becomes this * R(angle).
  RotationMatrix& rotateX(float angle);
  RotationMatrix& rotateY(float angle);
  RotationMatrix& rotateZ(float angle);
};

RotationMatrix GetRotationMatrixX(const float& a);
RotationMatrix GetRotationMatrixY(const float& a);
RotationMatrix GetRotationMatrixZ(const float& a);

// Fixed notation with three decimals; the stream's own format is restored.
std::ostream& operator<<(std::ostream& os, const RotationMatrix& r);

#endif
