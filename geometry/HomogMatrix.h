#ifndef GEOMETRY_HOMOGMATRIX_H
#define GEOMETRY_HOMOGMATRIX_H

#include <ostream>

#include "geometry/RotationMatrix.h"
#include "geometry/Vector3f.h"

// A 4x4 rigid transform: rotation block, translation column, bottom row
// (0, 0, 0, 1).
class HomogMatrix {
 public:
  float m[4][4];

  HomogMatrix();
  HomogMatrix(const RotationMatrix& r, const Vector3f& t);
  explicit HomogMatrix(const Vector3f& t);
  explicit HomogMatrix(const RotationMatrix& r);

  RotationMatrix getRotation() const;
  Vector3f getTranslation() const { return Vector3f(m[0][3], m[1][3], m[2][3]); }
  void setRotation(const RotationMatrix& r);
  void setTranslation(const Vector3f& t);
  void translate(const float& x, const float& y, const float& z);
  void translate(const Vector3f& t);
  HomogMatrix operator*(const HomogMatrix& b) const;
  // Transposes the rotation block: valid for rigid transforms only.
  HomogMatrix getInverse() const;
};

// Fixed notation with three decimals; the stream's own format is restored.
std::ostream& operator<<(std::ostream& os, const HomogMatrix& h);

#endif
