/*
 * Provides a three-float value type whose small operations are inline and whose longer ones are
 * compiled separately. Arithmetic between two vectors works component by component; innerProduct
 * and crossProduct are the geometric products. Nothing records whether the fields are cartesian or
 * polar, so callers must track that and convert with toCartesian or toPolar before mixing the two.
 * Divisions do not check for a zero divisor.
 */
#ifndef GEOMETRY_VECTOR3F_H
#define GEOMETRY_VECTOR3F_H

#include <ostream>
#include <string>

#include "geometry/Vector.h"

// A 3D point, direction or triple. The same fields carry a polar triple
// (distance, horizontal angle, vertical angle, in degrees) when the user says so.
class Vector3f {
 public:
  float x;
  float y;
  float z;

  Vector3f() : x(0), y(0), z(0) {}
  Vector3f(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
  Vector3f(const Vector3f& o) : x(o.x), y(o.y), z(o.z) {}
  // Not explicit, so a 2D vector converts silently wherever a Vector3f is expected, with z = 0.
  Vector3f(const Vector& v) : x(v.x), y(v.y), z(0) {}
  Vector3f& operator=(const Vector3f& o) = default;
  ~Vector3f() {}

  float getX() const { return x; }
  float getY() const { return y; }
  float getZ() const { return z; }
  void setX(float v) { x = v; }
  void setY(float v) { y = v; }
  void setZ(float v) { z = v; }
  // 0 for an index other than 0, 1, 2.
  float operator[](int i) const { return i == 0 ? x : i == 1 ? y : i == 2 ? z : 0.0f; }
  void setCoordinates(float x_, float y_, float z_) { x = x_; y = y_; z = z_; }
  void setCoordinates(const Vector3f& o) { x = o.x; y = o.y; z = o.z; }
  // Leaves z as it was, unlike assigning from a 2D vector, which clears it.
  void set2dCoordinates(float x_, float y_) { x = x_; y = y_; }
  Vector to2d() const { return Vector(x, y, CARTESIAN); }

  // Subtracting from 0 turns a zero component into +0, where a unary minus would give -0.
  Vector3f operator-() const { return Vector3f(0 - x, 0 - y, 0 - z); }
  Vector3f operator+(const Vector3f& v) const { return Vector3f(x + v.x, y + v.y, z + v.z); }
  Vector3f operator-(const Vector3f& v) const { return Vector3f(x - v.x, y - v.y, z - v.z); }
  Vector3f operator*(const Vector3f& v) const { return Vector3f(x * v.x, y * v.y, z * v.z); }
  Vector3f operator/(const Vector3f& v) const { return Vector3f(x / v.x, y / v.y, z / v.z); }
  Vector3f operator+(float f) const { return Vector3f(x + f, y + f, z + f); }
  Vector3f operator*(float f) const { return Vector3f(x * f, y * f, z * f); }
  Vector3f operator/(float f) const { return Vector3f(x / f, y / f, z / f); }
  Vector3f operator%(float f) const;
  // The compound operators change this object but return a copy, so a further change chained onto
  // the result does not reach it.
  Vector3f operator+=(const Vector3f& v) { x += v.x; y += v.y; z += v.z; return *this; }
  Vector3f operator-=(const Vector3f& v) { x -= v.x; y -= v.y; z -= v.z; return *this; }
  Vector3f operator+=(float f) { x += f; y += f; z += f; return *this; }
  Vector3f operator-=(float f) { x -= f; y -= f; z -= f; return *this; }
  // f is passed by value, so v /= v.x divides all three components by the old x.
  Vector3f operator/=(float f) { x /= f; y /= f; z /= f; return *this; }
  // Exact comparison without tolerance; computed values that differ by rounding are unequal.
  bool operator==(const Vector3f& v) const { return x == v.x && y == v.y && z == v.z; }

  float innerProduct(const Vector3f& v) const { return x * v.x + y * v.y + z * v.z; }
  // Right-handed: the x axis crossed with the y axis gives the z axis. Swapping the operands flips
  // the sign.
  Vector3f crossProduct(const Vector3f& v) const {
    return Vector3f(y * v.z - v.y * z, z * v.x - x * v.z, x * v.y - v.x * y);
  }
  float length() const;
  float dist(const Vector3f& p) const;
  float distToLine(const Vector3f& a, const Vector3f& b) const;
  // A zero vector has no direction and stays zero.
  Vector3f normalize(float len) const;
  Vector3f normalizeToMaxDegree(int m) const;
  static Vector3f determineMidpoint(Vector3f a, Vector3f b);

  // (distance, horizontal, vertical) in degrees to cartesian, and back.
  Vector3f toCartesian() const;
  Vector3f toPolar() const;

  std::string toString() const;
};

std::ostream& operator<<(std::ostream& os, const Vector3f& v);

#endif
