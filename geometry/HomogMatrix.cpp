/*
 * Builds, combines and inverts rigid transforms that map a point p to R * p + t. Each constructor
 * starts from the identity, so the parts it does not set, the bottom row among them, are already
 * valid. The setters overwrite just their own block, which lets rotation and translation be
 * changed independently.
 */
#include "geometry/HomogMatrix.h"

HomogMatrix::HomogMatrix() {
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) m[i][j] = i == j ? 1.0f : 0.0f;
}

HomogMatrix::HomogMatrix(const RotationMatrix& r, const Vector3f& t) : HomogMatrix() {
  setRotation(r);
  setTranslation(t);
}

HomogMatrix::HomogMatrix(const Vector3f& t) : HomogMatrix() { setTranslation(t); }

HomogMatrix::HomogMatrix(const RotationMatrix& r) : HomogMatrix() { setRotation(r); }

RotationMatrix HomogMatrix::getRotation() const {
  return RotationMatrix(Vector3f(m[0][0], m[0][1], m[0][2]), Vector3f(m[1][0], m[1][1], m[1][2]),
                        Vector3f(m[2][0], m[2][1], m[2][2]));
}

void HomogMatrix::setRotation(const RotationMatrix& r) {
  const Vector3f* rows[] = {&r.row0, &r.row1, &r.row2};
  for (int i = 0; i < 3; ++i) {
    m[i][0] = rows[i]->x;
    m[i][1] = rows[i]->y;
    m[i][2] = rows[i]->z;
  }
}

void HomogMatrix::setTranslation(const Vector3f& t) {
  m[0][3] = t.x;
  m[1][3] = t.y;
  m[2][3] = t.z;
}

// Adds to the translation column directly, so the offset is taken along the outer axes and is not
// turned by the rotation.
void HomogMatrix::translate(const float& x, const float& y, const float& z) {
  m[0][3] += x;
  m[1][3] += y;
  m[2][3] += z;
}

void HomogMatrix::translate(const Vector3f& t) { translate(t.x, t.y, t.z); }

HomogMatrix HomogMatrix::operator*(const HomogMatrix& b) const {
  // The product is collected in a separate matrix, so both operands stay intact while they are
  // read.
  HomogMatrix r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += m[i][k] * b.m[k][j];
      r.m[i][j] = s;
    }
  return r;
}

HomogMatrix HomogMatrix::getInverse() const {
  RotationMatrix rt = getRotation().getInverse();
  // Solving q = R * p + t for p gives Rt * q - Rt * t, hence the negated translation is rotated as
  // well.
  return HomogMatrix(rt, rt * (-getTranslation()));
}

std::ostream& operator<<(std::ostream& os, const HomogMatrix& h) {
  // Format flags and precision persist on a stream, so both are saved before they are changed.
  std::ios_base::fmtflags flags = os.flags();
  std::streamsize precision = os.precision();
  os.setf(std::ios_base::fixed, std::ios_base::floatfield);
  os.precision(3);
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) os << (j ? ", " : "") << h.m[i][j];
    if (i < 3) os << std::endl;
  }
  os.flags(flags);
  os.precision(precision);
  return os;
}
