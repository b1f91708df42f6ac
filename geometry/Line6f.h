#ifndef GEOMETRY_LINE6F_H
#define GEOMETRY_LINE6F_H

#include <ostream>
#include <string>

#include "geometry/Vector3f.h"

// A segment in space held in polar (as seen) and cartesian form. The
// projections divide by the stored length, which for a segment built from
// cartesian points is the length passed in.
class Line6f {
 public:
  Vector3f polarStart;
  Vector3f polarEnd;
  Vector3f cartStart;
  Vector3f cartEnd;
  float length;

  Line6f(const Vector3f& polStart, const Vector3f& polEnd);
  Line6f(const Vector3f& cStart, const Vector3f& cEnd, float len);
  Line6f(const Line6f& o) = default;
  Line6f& operator=(const Line6f& o) = default;

  const Vector3f& get_polar_pt(int i) const { return i == 0 ? polarStart : polarEnd; }
  const Vector3f& get_cart_pt(int i) const { return i == 0 ? cartStart : cartEnd; }
  Vector3f get_polar_vector() const { return polarEnd - polarStart; }
  Vector3f get_cart_vector() const { return cartEnd - cartStart; }
  Vector3f midPointCart() const { return (cartStart + cartEnd) / 2; }
  Vector3f midPointPolar() const { return midPointCart().toPolar(); }
  // Compares the polar points only.
  bool operator==(const Line6f& o) const { return polarStart == o.polarStart && polarEnd == o.polarEnd; }

  Vector3f linePointClosestToCartPoint(const Vector3f& p) const;
  Vector3f linePointClosestToPolarPoint(const Vector3f& p) const;
  float lineDistToCartPoint(const Vector3f& p) const;
  float lineDistToPolarPoint(const Vector3f& p) const;
  Vector3f segmentPointClosestToCartPoint(const Vector3f& p) const;
  Vector3f segmentPointClosestToPolarPoint(const Vector3f& p) const;
  float segmentDistToCartPoint(const Vector3f& p) const;
  float segmentDistToPolarPoint(const Vector3f& p) const;
  float lineDistToLine(const Line6f& other) const;
  float segmentDistToSegment(const Line6f& other) const;

  std::string toString() const;
};

std::ostream& operator<<(std::ostream& os, const Line6f& l);

#endif
