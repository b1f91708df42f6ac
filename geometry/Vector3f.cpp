/*
 * Holds the 3D vector's lengths, distances, angle wrapping and polar conversions. They return new
 * values and leave the operands unchanged.
 */
#include "geometry/Vector3f.h"

#include <cmath>
#include <sstream>

Vector3f Vector3f::operator%(float f) const {
  // Each remainder takes the sign of its component.
  return Vector3f(std::fmod(x, f), std::fmod(y, f), std::fmod(z, f));
}

float Vector3f::length() const { return std::sqrt(x * x + y * y + z * z); }

float Vector3f::dist(const Vector3f& p) const {
  float dx = x - p.x, dy = y - p.y, dz = z - p.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

float Vector3f::distToLine(const Vector3f& a, const Vector3f& b) const {
  // The cross product's length is the parallelogram's area; dividing by its base a-b leaves the
  // height. The points a and b must differ.
  return ((*this - a).crossProduct(*this - b)).length() / (b - a).length();
}

Vector3f Vector3f::normalize(float len) const {
  float l = length();
  if (l == 0) return Vector3f(0, 0, 0);
  float s = len / l;
  return Vector3f(x * s, y * s, z * s);
}

// Wraps each component into (-m, m], for m above 0. With m = 180, 270 becomes -90, -190 becomes
// 170 and -180 becomes 180.
Vector3f Vector3f::normalizeToMaxDegree(int m) const {
  const float c = static_cast<float>(2 * m);
  const float fm = static_cast<float>(m);
  auto wrap = [&](float v) {
    v = std::fmod(v, c);
    v = std::fmod(v + c, c);
    if (v > fm) v -= c;
    return v;
  };
  return Vector3f(wrap(x), wrap(y), wrap(z));
}

Vector3f Vector3f::determineMidpoint(Vector3f a, Vector3f b) {
  return Vector3f((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f);
}

Vector3f Vector3f::toCartesian() const {
  // The vertical angle shortens the horizontal part by its cosine.
  float cv = Cos(z);
  return Vector3f(x * cv * Cos(y), x * cv * Sin(y), x * Sin(z));
}

Vector3f Vector3f::toPolar() const {
  return Vector3f(length(), ATan2(y, x), ATan2(z, std::sqrt(x * x + y * y)));
}

std::string Vector3f::toString() const {
  std::ostringstream os;
  os << *this;
  return os.str();
}

std::ostream& operator<<(std::ostream& os, const Vector3f& v) {
  return os << static_cast<double>(v.x) << " " << static_cast<double>(v.y) << " " << static_cast<double>(v.z);
}
