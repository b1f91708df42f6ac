/*
 * Composes, applies and inverts rotations held as rows, so a matrix times a column vector is one
 * inner product per row. The in-place rotate methods multiply on the right by the same matrices
 * the GetRotationMatrix functions build, without forming them. Nothing here re-orthogonalizes, so
 * rounding builds up over long chains of products.
 */
#include "geometry/RotationMatrix.h"

#include <cmath>

RotationMatrix RotationMatrix::operator*(const RotationMatrix& b) const {
  // The columns of b are gathered first, so each result entry is one row-by-column product.
  Vector3f c0(b.row0.x, b.row1.x, b.row2.x);
  Vector3f c1(b.row0.y, b.row1.y, b.row2.y);
  Vector3f c2(b.row0.z, b.row1.z, b.row2.z);
  return RotationMatrix(Vector3f(row0.innerProduct(c0), row0.innerProduct(c1), row0.innerProduct(c2)),
                        Vector3f(row1.innerProduct(c0), row1.innerProduct(c1), row1.innerProduct(c2)),
                        Vector3f(row2.innerProduct(c0), row2.innerProduct(c1), row2.innerProduct(c2)));
}

Vector3f RotationMatrix::operator*(const Vector3f& v) const {
  return Vector3f(row0.innerProduct(v), row1.innerProduct(v), row2.innerProduct(v));
}

// Passes the columns as rows; this undoes the rotation only while the rows stay orthonormal.
RotationMatrix RotationMatrix::getInverse() const {
  return RotationMatrix(Vector3f(row0.x, row1.x, row2.x), Vector3f(row0.y, row1.y, row2.y),
                        Vector3f(row0.z, row1.z, row2.z));
}

RotationMatrix& RotationMatrix::rotateX(float angle) {
  float c = std::cos(angle), s = std::sin(angle);
  for (Vector3f* r : {&row0, &row1, &row2}) {
    // Both old values are saved because each new one needs the two of them.
    float y = r->y, z = r->z;
    r->y = c * y + s * z;
    r->z = -s * y + c * z;
  }
  return *this;
}

RotationMatrix& RotationMatrix::rotateY(float angle) {
  float c = std::cos(angle), s = std::sin(angle);
  for (Vector3f* r : {&row0, &row1, &row2}) {
    float x = r->x, z = r->z;
    r->x = c * x - s * z;
    r->z = s * x + c * z;
  }
  return *this;
}

// For the identity and a quarter turn, row0 becomes (0, -1, 0) and row1 (1, 0, 0), so the x axis
// maps onto the y axis.
RotationMatrix& RotationMatrix::rotateZ(float angle) {
  float c = std::cos(angle), s = std::sin(angle);
  for (Vector3f* r : {&row0, &row1, &row2}) {
    float x = r->x, y = r->y;
    r->x = c * x + s * y;
    r->y = -s * x + c * y;
  }
  return *this;
}

RotationMatrix GetRotationMatrixX(const float& a) {
  float c = std::cos(a), s = std::sin(a);
  return RotationMatrix(Vector3f(1, 0, 0), Vector3f(0, c, -s), Vector3f(0, s, c));
}

RotationMatrix GetRotationMatrixY(const float& a) {
  float c = std::cos(a), s = std::sin(a);
  return RotationMatrix(Vector3f(c, 0, s), Vector3f(0, 1, 0), Vector3f(-s, 0, c));
}

RotationMatrix GetRotationMatrixZ(const float& a) {
  float c = std::cos(a), s = std::sin(a);
  return RotationMatrix(Vector3f(c, -s, 0), Vector3f(s, c, 0), Vector3f(0, 0, 1));
}

std::ostream& operator<<(std::ostream& os, const RotationMatrix& r) {
  std::ios_base::fmtflags flags = os.flags();
  std::streamsize precision = os.precision();
  os.setf(std::ios_base::fixed, std::ios_base::floatfield);
  os.precision(3);
  const Vector3f* rows[] = {&r.row0, &r.row1, &r.row2};
  for (int i = 0; i < 3; ++i) {
    os << rows[i]->x << ", " << rows[i]->y << ", " << rows[i]->z;
    // No line break follows the last row; the caller ends it.
    if (i < 2) os << std::endl;
  }
  os.flags(flags);
  os.precision(precision);
  return os;
}
