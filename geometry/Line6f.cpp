/*
 * Finds closest points and distances between a segment, or the endless line through it, and points
 * or other segments in space. Each constructor takes one form of the end points and derives the
 * other, and the calculations use the cartesian form. Queries with polar points convert them and
 * hand over to their cartesian counterparts. Printing shows the polar ends.
 */
#include "geometry/Line6f.h"

#include <cmath>
#include <sstream>

namespace {
const float kEps = 1e-8f;
}

Line6f::Line6f(const Vector3f& polStart, const Vector3f& polEnd)
    : polarStart(polStart), polarEnd(polEnd), cartStart(polStart.toCartesian()), cartEnd(polEnd.toCartesian()) {
  length = cartStart.dist(cartEnd);
}

Line6f::Line6f(const Vector3f& cStart, const Vector3f& cEnd, float len)
    : polarStart(cStart.toPolar()), polarEnd(cEnd.toPolar()), cartStart(cStart), cartEnd(cEnd), length(len) {}

Vector3f Line6f::linePointClosestToCartPoint(const Vector3f& p) const {
  Vector3f v = cartEnd - cartStart;
  // The factor is 0 at cartStart and 1 at cartEnd and is not clamped, so the result may lie beyond
  // either end.
  return cartStart + v * ((p - cartStart).innerProduct(v) / (length * length));
}

Vector3f Line6f::linePointClosestToPolarPoint(const Vector3f& p) const {
  return linePointClosestToCartPoint(p.toCartesian());
}

float Line6f::lineDistToCartPoint(const Vector3f& p) const {
  // The cross product is twice the area of the triangle formed by p and both ends; divided by the
  // base it gives the height.
  return ((p - cartStart).crossProduct(p - cartEnd)).length() / (cartEnd - cartStart).length();
}

float Line6f::lineDistToPolarPoint(const Vector3f& p) const { return lineDistToCartPoint(p.toCartesian()); }

Vector3f Line6f::segmentPointClosestToCartPoint(const Vector3f& p) const {
  Vector3f v = cartEnd - cartStart;
  // From (0, 0, 0) to (4, 0, 0), the point (6, 3, 0) gives t = 24 / 16 = 1.5, which is cut to 1,
  // the far end.
  float t = (p - cartStart).innerProduct(v) / (length * length);
  if (t < 0) t = 0;
  if (t > 1) t = 1;
  return cartStart + v * t;
}

Vector3f Line6f::segmentPointClosestToPolarPoint(const Vector3f& p) const {
  return segmentPointClosestToCartPoint(p.toCartesian());
}

float Line6f::segmentDistToCartPoint(const Vector3f& p) const {
  Vector3f v = cartEnd - cartStart;
  Vector3f w = p - cartStart;
  // Before the start the nearest point is the start itself. A segment without extent also returns
  // here, ahead of the division by length.
  if (w.innerProduct(v) <= 0) return w.length();
  if ((p - cartEnd).innerProduct(v) >= 0) return (p - cartEnd).length();
  return v.crossProduct(w).length() / length;
}

float Line6f::segmentDistToPolarPoint(const Vector3f& p) const { return segmentDistToCartPoint(p.toCartesian()); }

float Line6f::lineDistToLine(const Line6f& other) const {
  Vector3f u = cartEnd - cartStart;
  Vector3f v = other.cartEnd - other.cartStart;
  Vector3f w = cartStart - other.cartStart;
  float a = u.innerProduct(u), b = u.innerProduct(v), c = v.innerProduct(v);
  float d = u.innerProduct(w), e = v.innerProduct(w);
  float D = a * c - b * b;
  float sc, tc;
  // Nearly parallel lines have no unique closest pair, so cartStart is fixed and the larger of b
  // and c becomes the divisor.
  if (D < kEps) {
    sc = 0;
    tc = b > c ? d / b : e / c;
  } else {
    sc = (b * e - c * d) / D;
    tc = (a * e - b * d) / D;
  }
  return (w + u * sc - v * tc).length();
}

float Line6f::segmentDistToSegment(const Line6f& other) const {
  Vector3f u = cartEnd - cartStart;
  Vector3f v = other.cartEnd - other.cartStart;
  Vector3f w = cartStart - other.cartStart;
  float a = u.innerProduct(u), b = u.innerProduct(v), c = v.innerProduct(v);
  float d = u.innerProduct(w), e = v.innerProduct(w);
  float D = a * c - b * b;
  // Numerators and denominators stay apart so that both parameters can be tested against 0 and 1
  // without dividing.
  float sN, sD, tN, tD;
  if (D < kEps) {
    sN = 0;
    sD = 1;
    tN = e;
    tD = c;
  } else {
    sN = b * e - c * d;
    sD = D;
    tN = a * e - b * d;
    tD = D;
    // Once s is clamped to an end, t must be computed again for that end: e / c at s = 0, (e + b)
    // / c at s = 1.
    if (sN < 0) {
      sN = 0;
      tN = e;
      tD = c;
    } else if (sN > sD) {
      sN = sD;
      tN = e + b;
      tD = c;
    }
  }
  // Clamping t in turn moves the best s to -d / a, or to (b - d) / a at t = 1, again limited to
  // 0..1.
  if (tN < 0) {
    tN = 0;
    if (-d < 0)
      sN = 0;
    else if (-d > a)
      sN = sD;
    else {
      sN = -d;
      sD = a;
    }
  } else if (tN > tD) {
    tN = tD;
    float g = -d + b;
    if (g < 0)
      sN = 0;
    else if (g > a)
      sN = sD;
    else {
      sN = g;
      sD = a;
    }
  }
  // Treating tiny numerators as 0 also avoids 0 / 0 when a denominator is 0.
  float sc = std::fabs(sN) < kEps ? 0 : sN / sD;
  float tc = std::fabs(tN) < kEps ? 0 : tN / tD;
  return (w + u * sc - v * tc).length();
}

std::string Line6f::toString() const {
  std::ostringstream os;
  os << *this;
  return os.str();
}

std::ostream& operator<<(std::ostream& os, const Line6f& l) { return os << l.polarStart << " to " << l.polarEnd; }
