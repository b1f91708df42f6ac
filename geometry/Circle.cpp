/*
 * Measures a circle and its overlap with another one. Both setCircle and the two-argument
 * constructor pass the radius through setRadius, which turns unusable values into 0. The overlap
 * area settles the disjoint and nested cases first and only then builds on the intersection
 * points.
 */
#include "geometry/Circle.h"

#include "geometry/Angle.h"

#include <algorithm>
#include <cmath>

namespace {
}

Circle::Circle() : center(-1000, -1000), radius(0) {}

Circle::Circle(Vector c, float r) : center(c), radius(0) { setRadius(r); }

bool Circle::setCircle(Vector c, float r) {
  setCenter(c);
  return setRadius(r);
}

bool Circle::setRadius(float r) {
  // NaN fails this test as well and so stores 0.
  if (r > 0) {
    radius = r;
    return true;
  }
  radius = 0;
  return false;
}

bool Circle::setCenter(Vector c) {
  center = c;
  return true;
}

float Circle::getCircumference() const { return static_cast<float>(2 * kPi * radius); }

float Circle::getArea() const { return static_cast<float>(kPi * radius * radius); }

bool Circle::isInside(Vector p) const { return center.getDistanceTo(p) < radius; }

int Circle::getIntersectionPoints(Circle other, Vector* p1, Vector* p2) const {
  Vector diff = other.center - center;
  float d = diff.length();
  Vector u = diff / d;
  float r1 = radius, r2 = other.radius;
  // Signed distance from this centre to the common chord, towards the other centre: radii 5 and 5
  // with centres 6 apart give s = 3, h2 = 16 and h = 4.
  float s = static_cast<float>((d * d + r1 * r1 - r2 * r2) / (2.0 * d));
  float h2 = r1 * r1 - s * s;
  float h = h2 > 0 ? std::sqrt(h2) : 0.0f;
  Vector P = center + u * s;
  Vector n(-u.y, u.x);
  *p1 = P + n * h;
  *p2 = P - n * h;
  if (h2 < 0) return 0;
  if (h2 == 0) return 1;
  return 2;
}

float Circle::getIntersectionArea(Circle other) const {
  float r1 = radius, r2 = other.radius;
  float d = center.getDistanceTo(other.center);
  if (d > r1 + r2) return 0;
  // One circle lies within the other. Equal centres also end here, before getIntersectionPoints
  // would divide by d = 0.
  if (d <= std::fabs(r2 - r1)) {
    float r = std::min(r1, r2);
    return static_cast<float>(kPi * r * r);
  }
  Vector p1, p2;
  if (getIntersectionPoints(other, &p1, &p2) != 2) return 0;
  Vector m(p1.x * 0.5f + p2.x * 0.5f, p1.y * 0.5f + p2.y * 0.5f);
  float e = p1.getDistanceTo(m);
  float d1 = m.getDistanceTo(center);
  float d2 = m.getDistanceTo(other.center);
  // Rounding can put the half chord a hair above a radius.
  float q1 = std::min(e / r1, 1.0f), q2 = std::min(e / r2, 1.0f);
  // Sector minus triangle for each circle; asin of more than 1 would be NaN. Radii 5 with centres
  // 6 apart: e = 4, d1 = d2 = 3, area about 22.4.
  return r1 * r1 * std::asin(q1) - d1 * e + r2 * r2 * std::asin(q2) - d2 * e;
}

void Circle::show(std::ostream& os) const {
  os << "c:" << center.x << " " << center.y << ", r:" << radius;
}
