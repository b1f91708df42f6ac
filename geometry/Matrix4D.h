#ifndef GEOMETRY_MATRIX4D_H
#define GEOMETRY_MATRIX4D_H

#include <ostream>

#include "geometry/Vector3f.h"

// A 4x4 float matrix stored row by row, mostly used as a homogeneous
// transform. The rotation builders take degrees.
class Matrix4D {
 public:
  static const unsigned M_ROWS = 4;
  static const unsigned M_COLS = 4;
  static const unsigned M_LENGTH = 16;

  float m[M_LENGTH];

  Matrix4D();
  explicit Matrix4D(const float* a);
  Matrix4D(const Matrix4D& o);
  explicit Matrix4D(const Vector3f& t);
  ~Matrix4D() {}
  void operator=(const Matrix4D& o);

  void set(unsigned i, float v) { m[i] = v; }
  void set(unsigned i, unsigned j, float v);
  float get(unsigned i) const;
  float get(unsigned i, unsigned j) const;
  float& operator[](unsigned i) { return m[i]; }
  Vector3f toVector3f() const { return Vector3f(m[3], m[7], m[11]); }

  Matrix4D operator+(const Matrix4D& b) const;
  Matrix4D operator-(const Matrix4D& b) const;
  Matrix4D operator*(const Matrix4D& b) const;
  // Transforms a point by the upper three rows; no perspective division.
  Vector3f operator*(const Vector3f& p) const;
  void operator+=(const Matrix4D& b);
  void operator-=(const Matrix4D& b);
  bool operator==(const Matrix4D& b) const;
  Matrix4D transpose() const;

  // Inverse of a rigid transform (rotation block transposed).
  Matrix4D inverse_tranformation_matrix() const;
  // The same into out, whose bottom row is left as it was.
  void inverse_tranformation_matrix(Matrix4D& out) const;
  // General inverse; false, with out untouched, when the determinant is 0.
  bool inverse(Matrix4D& out) const;

  static Matrix4D rotationX(float a);
  static Matrix4D rotationY(float a);
  static Matrix4D rotationZ(float a);
  // The axis is used as given, not normalised.
  static Matrix4D rotation(Vector3f axis, float a);
  static Matrix4D translation(float x, float y, float z);

  void print() const;
};

std::ostream& operator<<(std::ostream& os, const Matrix4D& mat);

#endif
