/*
 * Implements the polar, rotation and frame-change parts of the 2D vector, with angles in degrees.
 * Rotation goes through length and direction, and the frame changes are built on it. Practically
 * zero vectors get direction 0 and are not rescaled.
 */
#include "geometry/Vector.h"

#include <cmath>
#include <cstdio>

void Vector::setPolar(float length, float direction) {
  x = length * Cos(direction);
  y = length * Sin(direction);
}

Vector Vector::getVectorFromPolar(float length, float direction) const {
  return Vector(length * Cos(direction), length * Sin(direction));
}

void Vector::operator=(float f) { x = y = f; }

float Vector::getDirection() const {
  if (std::fabs(static_cast<double>(x)) < 1e-10 && std::fabs(static_cast<double>(y)) < 1e-10) return 0;
  return Rad2Deg(std::atan2(y, x));
}

Vector Vector::normalize() {
  float r = length();
  if (r > 1e-10) {
    float s = 1 / r;
    x *= s;
    y *= s;
  }
  return *this;
}

// A negative len reverses the direction.
Vector Vector::setLength(float len) {
  float r = length();
  if (r > 1e-10) {
    x *= len / r;
    y *= len / r;
  }
  return *this;
}

Vector Vector::rotate(float angle) {
  float r = length();
  // The sum may leave [-180, 180], which sine and cosine accept.
  float dir = getDirection() + angle;
  x = r * Cos(dir);
  y = r * Sin(dir);
  return *this;
}

// Must shift before turning; relativeToGlobal undoes it in the opposite order. Point (3, 2) seen
// from origin (1, 2) with heading 90 becomes (0, -2).
Vector Vector::globalToRelative(Vector origin, float heading) {
  *this -= origin;
  return rotate(-heading);
}

Vector Vector::relativeToGlobal(Vector origin, float heading) {
  rotate(heading);
  *this += origin;
  return *this;
}

Vector Vector::getVectorOnLineFraction(const Vector& other, float f) const {
  return Vector(x * (1 - f) + other.x * f, y * (1 - f) + other.y * f);
}

std::string Vector::str(CoordSystemT cs) const {
  char buf[128];
  if (cs == CARTESIAN)
    std::snprintf(buf, sizeof buf, "( %f, %f )", x, y);
  else
    std::snprintf(buf, sizeof buf, "( r: %f, phi: %f )", length(), getDirection());
  return buf;
}

void Vector::show(CoordSystemT) const {}

std::ostream& operator<<(std::ostream& os, Vector v) {
  return os << static_cast<double>(v.x) << " " << static_cast<double>(v.y);
}
