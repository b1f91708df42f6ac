/*
 * Arithmetic, inversion and construction of 4x4 transforms on a flat array in which row i, column
 * j sits at i * 4 + j. Points are column vectors, so the translation occupies m[3], m[7] and
 * m[11]. Most results start as an identity matrix, and the builders then overwrite only the
 * elements that differ from it. Two inversions are offered: a cheap one that relies on the
 * rotation block being orthonormal, and a general one that works from cofactors and can fail.
 */
#include "geometry/Matrix4D.h"

#include <cassert>
#include <iomanip>
#include <iostream>

Matrix4D::Matrix4D() {
  // The diagonal elements are 0, 5, 10 and 15, because one row down and one column right is a step
  // of 4 + 1.
  for (unsigned i = 0; i < M_LENGTH; ++i) m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

Matrix4D::Matrix4D(const float* a) {
  for (unsigned i = 0; i < M_LENGTH; ++i) m[i] = a[i];
}

Matrix4D::Matrix4D(const Matrix4D& o) {
  for (unsigned i = 0; i < M_LENGTH; ++i) m[i] = o.m[i];
}

// Delegating to the default constructor supplies the identity, so only the last column needs
// filling.
Matrix4D::Matrix4D(const Vector3f& t) : Matrix4D() {
  m[3] = t.x;
  m[7] = t.y;
  m[11] = t.z;
}

void Matrix4D::operator=(const Matrix4D& o) {
  for (unsigned i = 0; i < M_LENGTH; ++i) m[i] = o.m[i];
}

void Matrix4D::set(unsigned i, unsigned j, float v) {
  // The assertion disappears when NDEBUG is defined, so callers must keep both indices below 4
  // themselves.
  assert(i < M_ROWS && j < M_COLS);
  m[i * M_COLS + j] = v;
}

float Matrix4D::get(unsigned i) const {
  assert(i < M_LENGTH);
  return m[i];
}

float Matrix4D::get(unsigned i, unsigned j) const {
  assert(i < M_ROWS && j < M_COLS);
  return m[i * M_COLS + j];
}

Matrix4D Matrix4D::operator+(const Matrix4D& b) const {
  Matrix4D r;
  for (unsigned i = 0; i < M_LENGTH; ++i) r.m[i] = m[i] + b.m[i];
  return r;
}

Matrix4D Matrix4D::operator-(const Matrix4D& b) const {
  Matrix4D r;
  for (unsigned i = 0; i < M_LENGTH; ++i) r.m[i] = m[i] - b.m[i];
  return r;
}

// For transforms whose bottom row is 0 0 0 1, (a * b) * p equals a * (b * p), so the right-hand
// factor acts on the point first.
Matrix4D Matrix4D::operator*(const Matrix4D& b) const {
  Matrix4D r;
  for (unsigned i = 0; i < M_ROWS; ++i)
    for (unsigned j = 0; j < M_COLS; ++j) {
      float s = 0;
      for (unsigned k = 0; k < M_COLS; ++k) s += m[i * 4 + k] * b.m[k * 4 + j];
      r.m[i * 4 + j] = s;
    }
  return r;
}

// The point is taken to have a fourth coordinate of 1, so the translation is added in full. A
// direction vector passed here would be shifted as well.
Vector3f Matrix4D::operator*(const Vector3f& p) const {
  return Vector3f(m[0] * p.x + m[1] * p.y + m[2] * p.z + m[3], m[4] * p.x + m[5] * p.y + m[6] * p.z + m[7],
                  m[8] * p.x + m[9] * p.y + m[10] * p.z + m[11]);
}

void Matrix4D::operator+=(const Matrix4D& b) {
  for (unsigned i = 0; i < M_LENGTH; ++i) m[i] += b.m[i];
}

void Matrix4D::operator-=(const Matrix4D& b) {
  for (unsigned i = 0; i < M_LENGTH; ++i) m[i] -= b.m[i];
}

// The comparison is exact, with no tolerance: results that differ only by rounding are unequal,
// and a matrix holding a NaN is not even equal to itself.
bool Matrix4D::operator==(const Matrix4D& b) const {
  for (unsigned i = 0; i < M_LENGTH; ++i)
    if (m[i] != b.m[i]) return false;
  return true;
}

Matrix4D Matrix4D::transpose() const {
  Matrix4D r;
  for (unsigned i = 0; i < M_ROWS; ++i)
    for (unsigned j = 0; j < M_COLS; ++j) r.m[j * 4 + i] = m[i * 4 + j];
  return r;
}

Matrix4D Matrix4D::inverse_tranformation_matrix() const {
  Matrix4D r;  // identity supplies the bottom row
  inverse_tranformation_matrix(r);
  return r;
}

// If p' = R * p + t, then p = R^T * p' - R^T * t, which needs R to be a pure rotation without
// scale or shear. The elements of out are written while m is still being read, so out must be a
// different object from this matrix.
void Matrix4D::inverse_tranformation_matrix(Matrix4D& out) const {
  for (unsigned i = 0; i < 3; ++i) {
    for (unsigned j = 0; j < 3; ++j) out.m[i * 4 + j] = m[j * 4 + i];
    // Minus the dot product of column i of the rotation with the translation. For a 90 degree turn
    // about z with translation (1, 2, 0), the inverse translation is (-2, 1, 0).
    out.m[i * 4 + 3] = -(m[i] * m[3] + m[i + 4] * m[7] + m[i + 8] * m[11]);
  }
}

// Fills inv with the transposed cofactors (the adjugate) and divides them by the determinant.
// Since inv is complete before out is written, out may be this same matrix.
bool Matrix4D::inverse(Matrix4D& out) const {
  const float* a = m;
  float inv[16];
  inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
           a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
  inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
           a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
  inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
           a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
  inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
            a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
  inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
           a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
  inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
           a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
  inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
           a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
  inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
            a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
  inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
           a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
  inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
           a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
  inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
            a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
  inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
            a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
  inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
           a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
  inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
           a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
  inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
            a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
  inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
            a[8] * a[1] * a[6] - a[8] * a[2] * a[5];

  // Expansion along the first row.
  float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
  // Only a determinant of exactly 0 is refused; a nearly singular matrix still returns true, with
  // very large elements that carry much rounding error.
  if (det == 0) return false;
  float s = 1.0f / det;
  for (unsigned i = 0; i < M_LENGTH; ++i) out.m[i] = inv[i] * s;
  return true;
}

// A positive angle turns y towards z: 90 degrees takes (0, 1, 0) to (0, 0, 1).
Matrix4D Matrix4D::rotationX(float a) {
  Matrix4D r;
  float c = Cos(a), s = Sin(a);
  r.m[5] = c;
  r.m[6] = -s;
  r.m[9] = s;
  r.m[10] = c;
  return r;
}

// The signs of s are mirrored compared with the other two axes because a positive angle turns z
// towards x: 90 degrees takes (0, 0, 1) to (1, 0, 0).
Matrix4D Matrix4D::rotationY(float a) {
  Matrix4D r;
  float c = Cos(a), s = Sin(a);
  r.m[0] = c;
  r.m[2] = s;
  r.m[8] = -s;
  r.m[10] = c;
  return r;
}

Matrix4D Matrix4D::rotationZ(float a) {
  Matrix4D r;
  float c = Cos(a), s = Sin(a);
  r.m[0] = c;
  r.m[1] = -s;
  r.m[4] = s;
  r.m[5] = c;
  return r;
}

// Rodrigues' formula, which yields a rotation only for an axis of length 1. With (0, 0, 1) it
// reduces to rotationZ; with (0, 0, 2) and 90 degrees, m[10] would become 4 instead of 1,
// stretching z.
Matrix4D Matrix4D::rotation(Vector3f axis, float a) {
  float c = Cos(a), s = Sin(a), C = 1 - c;
  float x = axis.x, y = axis.y, z = axis.z;
  Matrix4D r;
  r.m[0] = c + x * x * C;
  r.m[1] = x * y * C - z * s;
  r.m[2] = x * z * C + y * s;
  r.m[4] = x * y * C + z * s;
  r.m[5] = c + y * y * C;
  r.m[6] = y * z * C - x * s;
  r.m[8] = x * z * C - y * s;
  r.m[9] = y * z * C + x * s;
  r.m[10] = c + z * z * C;
  return r;
}

Matrix4D Matrix4D::translation(float x, float y, float z) { return Matrix4D(Vector3f(x, y, z)); }

void Matrix4D::print() const {
  for (unsigned i = 0; i < M_ROWS; ++i) {
    // setw affects just the next value written, so it has to be repeated for each element.
    for (unsigned j = 0; j < M_COLS; ++j) std::cout << std::setw(12) << static_cast<double>(m[i * 4 + j]) << "\t";
    std::cout << std::endl;
  }
}

std::ostream& operator<<(std::ostream& os, const Matrix4D& mat) {
  for (unsigned i = 0; i < Matrix4D::M_ROWS; ++i) {
    for (unsigned j = 0; j < Matrix4D::M_COLS; ++j) os << static_cast<double>(mat.m[i * 4 + j]) << "\t";
    os << std::endl;
  }
  return os;
}
