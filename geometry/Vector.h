#ifndef GEOMETRY_VECTOR_H
#define GEOMETRY_VECTOR_H

#include <cmath>
#include <ostream>
#include <string>

#include "geometry/Angle.h"

// How a pair of numbers given to Vector is read. Any value other than
// CARTESIAN counts as POLAR.
enum CoordSystemT : int { CARTESIAN = 0, POLAR = 1 };  // int: every value is one

// A 2D point or direction; angles are degrees, counter-clockwise from x.
class Vector {
 public:
  float x;
  float y;

  // Inline: every arithmetic operator below builds one, nearly always from Cartesian values.
  Vector(float a = 0, float b = 0, CoordSystemT cs = CARTESIAN) : x(a), y(b) {
    if (cs != CARTESIAN) setPolar(a, b);
  }

  void setVector(float a, float b, CoordSystemT cs = CARTESIAN) {
    if (cs != CARTESIAN) {
      setPolar(a, b);
      return;
    }
    x = a;
    y = b;
  }
  Vector getVectorFromPolar(float length, float direction) const;
  void operator=(float f);

  bool setX(float v) { x = v; return true; }
  bool setY(float v) { y = v; return true; }
  float getX() const { return x; }
  float getY() const { return y; }

  Vector operator-() const { return Vector(-x, -y); }
  Vector operator+(const float& f) const { return Vector(x + f, y + f); }
  Vector operator-(const float& f) const { return Vector(x - f, y - f); }
  Vector operator*(const float& f) const { return Vector(x * f, y * f); }
  Vector operator/(const float& f) const { return Vector(x / f, y / f); }
  Vector operator+(const Vector& v) const { return Vector(x + v.x, y + v.y); }
  Vector operator-(const Vector& v) const { return Vector(x - v.x, y - v.y); }
  Vector operator*(const Vector& v) const { return Vector(x * v.x, y * v.y); }
  Vector operator/(const Vector& v) const { return Vector(x / v.x, y / v.y); }
  void operator+=(const float& f) { x += f; y += f; }
  void operator-=(const float& f) { x -= f; y -= f; }
  void operator*=(const float& f) { x *= f; y *= f; }
  void operator/=(const float& f) { x /= f; y /= f; }
  void operator+=(const Vector& v) { x += v.x; y += v.y; }
  void operator-=(const Vector& v) { x -= v.x; y -= v.y; }
  void operator*=(const Vector& v) { x *= v.x; y *= v.y; }
  void operator/=(const Vector& v) { x /= v.x; y /= v.y; }
  bool operator==(const Vector& v) const { return x == v.x && y == v.y; }
  bool operator!=(const Vector& v) const { return x != v.x || y != v.y; }
  bool operator==(const float& f) const { return x == f && y == f; }
  bool operator!=(const float& f) const { return x != f || y != f; }

  float length() const { return std::sqrt(x * x + y * y); }
  float getDistanceTo(Vector p) const {
    const float dx = x - p.x, dy = y - p.y;
    return std::sqrt(dx * dx + dy * dy);
  }
  // In [-180, 180]; 0 for a practically zero vector.
  float getDirection() const;
  float innerProduct(const Vector& v) const { return x * v.x + y * v.y; }
  float crossProduct(Vector v) const { return x * v.y - y * v.x; }

  // The in-place operations below also return a copy of the result.
  Vector normalize();
  Vector setLength(float len);
  Vector rotate(float angle);
  Vector globalToRelative(Vector origin, float heading);
  Vector relativeToGlobal(Vector origin, float heading);
  Vector getVectorOnLineFraction(const Vector& other, float f) const;

  bool isInFrontOf(const Vector& p) const { return x > p.x; }
  bool isInFrontOf(const float& f) const { return x > f; }
  bool isBehindOf(const Vector& p) const { return x < p.x; }
  bool isBehindOf(const float& f) const { return x < f; }
  bool isLeftOf(const Vector& p) const { return y < p.y; }
  bool isLeftOf(const float& f) const { return y < f; }
  bool isRightOf(const Vector& p) const { return y > p.y; }
  bool isRightOf(const float& f) const { return y > f; }
  bool isBetweenX(const Vector& a, const Vector& b) const { return a.x < x && x < b.x; }
  bool isBetweenX(const float& a, const float& b) const { return a < x && x < b; }
  bool isBetweenY(const Vector& a, const Vector& b) const { return a.y < y && y < b.y; }
  bool isBetweenY(const float& a, const float& b) const { return a < y && y < b; }

  std::string str(CoordSystemT cs = CARTESIAN) const;
  void show(CoordSystemT cs = CARTESIAN) const;

 private:
  void setPolar(float length, float direction);
};

std::ostream& operator<<(std::ostream& os, Vector v);

// Copies with an in-place operation applied: the unit vector (a vector of length up to
// 1e-10 unchanged) and the vector turned by `angle` degrees.
inline Vector unitVector(Vector v) { return v.normalize(); }
inline Vector rotatedVector(Vector v, float angle) { return v.rotate(angle); }

#endif
