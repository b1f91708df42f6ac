/*
 * Fits lines through points, intersects them with lines, rays and circles, and measures points
 * against them. Construction from points, an angle or a ray ends in setLineFromTwoPoints, which
 * picks the vertical or the sloped form. The closest point on a line is found by intersecting it
 * with its perpendicular, and isInBetween builds on that. A perpendicular need not have a = 1, so
 * the general formulas divide by a or by the length of (a, b).
 */
#include "geometry/Line.h"

#include <cmath>
#include <iostream>

Line::Line(Vector p1, Vector p2) { setLineFromTwoPoints(p1, p2); }

Line::Line(Vector p, float angle) { setLineFromTwoPoints(p, p + Vector(Cos(angle), Sin(angle))); }

void Line::setLineFromTwoPoints(Vector p1, Vector p2) {
  if (std::fabs(static_cast<double>(p2.x - p1.x)) < 1e-10) {
    a = 0;
    b = 1;
    c = -p2.x;
  } else {
    // Points (0, 1) and (2, 5) give b = -2 and c = -1, that is y = 2x + 1.
    a = 1;
    b = -(p2.y - p1.y) / (p2.x - p1.x);
    c = -p2.y - b * p2.x;
  }
}

void Line::LineFromRay(Ray r) { setLineFromTwoPoints(r.origin, r.origin + r.direction); }

Vector Line::getIntersection(Line other) const {
  float a1 = a, b1 = b, c1 = c, a2 = other.a, b2 = other.b, c2 = other.c;
  if (a1 / b1 == a2 / b2) return Vector(1000000, 1000000);
  float x, y;
  if (a1 != 0) {
    // Eliminates y from the two equations: y = 2x + 1 and y = -x + 4 give x = -3 / -3 = 1, then y
    // = 3. A vertical other line fixes x by itself.
    x = (a2 != 0) ? (c2 * a1 - a2 * c1) / (a2 * b1 - b2 * a1) : -c2 / b2;
    y = -(b1 * x + c1) / a1;
  } else {
    x = -c1 / b1;
    if (a2 != 0) {
      y = -(c2 + b2 * x) / a2;
    } else {
      std::cerr << other;
      y = 0;
    }
  }
  return Vector(x, y);
}

bool Line::RayIntersection(Ray r, Vector& out) const {
  Line rl;
  rl.LineFromRay(r);
  // The crossing is stored even when it lies behind the ray and false is returned.
  out = getIntersection(rl);
  return r.InRightDir(out);
}

int Line::getCircleIntersectionPoints(Circle circle, Vector* p1, Vector* p2) const {
  float cx = circle.center.x, cy = circle.center.y, r = circle.radius;
  if (std::fabs(static_cast<double>(a)) < 1e-10) {
    float X = -c / b;
    // Setting x = X in the circle equation leaves a quadratic in y: centre (0, 0), radius 5 and X
    // = 3 give D = 64, so y is 4 and -4.
    float B = -2 * cy;
    float D = B * B - 4 * ((X - cx) * (X - cx) + cy * cy - r * r);
    if (std::fabs(static_cast<double>(D)) < 1e-10) {
      *p1 = Vector(X, cy);
      *p2 = Vector(X, 0);
      return 1;
    }
    if (D < 0) {
      *p1 = *p2 = Vector(X, 0);
      return 0;
    }
    float sq = std::sqrt(D);
    *p1 = Vector(X, (sq - B) / 2);
    *p2 = Vector(X, (-B - sq) / 2);
    return 2;
  }
  float m = -b / a, k = -c / a;
  // Same idea with y = m * x + k, now a quadratic in x. Points beyond the returned count are
  // fillers on the line, not crossings.
  float B = 2 * (m * k - cx - cy * m);
  float A2 = 2 * (m * m + 1);
  float D = B * B - 4 * (m * m + 1) * (cx * cx + k * k - 2 * cy * k + cy * cy - r * r);
  float x1, x2;
  int n;
  if (std::fabs(static_cast<double>(D)) < 1e-10) {
    x1 = -B / A2;
    x2 = 0;
    n = 1;
  } else if (D < 0) {
    x1 = x2 = 0;
    n = 0;
  } else {
    float sq = std::sqrt(D);
    x1 = (sq - B) / A2;
    x2 = (-B - sq) / A2;
    n = 2;
  }
  *p1 = Vector(x1, m * x1 + k);
  *p2 = Vector(x2, m * x2 + k);
  return n;
}

Line Line::getPerpendicular(Vector p) const { return Line(b, -a, a * p.x - b * p.y); }

Vector Line::getPointOnLineClosestTo(Vector p) const { return getIntersection(getPerpendicular(p)); }

float Line::getDistanceWithPoint(Vector p) const { return std::fabs(a * p.y + b * p.x + c) / std::sqrt(a * a + b * b); }

int Line::getSidePoint(Vector p) const {
  // For a line built from points, 1 means above it, or to the right of a vertical one.
  float v = a * p.y + b * p.x + c;
  if (v > 0) return 1;
  if (v < 0) return -1;
  return 0;
}

bool Line::isInBetween(Vector p, Vector p1, Vector p2) const {
  // With p1 and p2 on this line, the foot of p lies between them exactly when it is no farther
  // from either end than they are from each other.
  Vector P = getPointOnLineClosestTo(p);
  float d = p1.getDistanceTo(p2);
  return P.getDistanceTo(p1) <= d && P.getDistanceTo(p2) <= d;
}

float Line::getYGivenX(float x) const {
  if (a == 0) {
    std::cerr << "x = " << -c / b;
    return 0;
  }
  return -(b * x + c) / a;
}

float Line::getXGivenY(float y) const {
  if (b == 0) return 0;
  return -(a * y + c) / b;
}

void Line::show(std::ostream& os) const {
  if (a == 0) {
    os << "x = " << -c / b;
    return;
  }
  os << "y = ";
  if (b != 0) os << -b / a << "x ";
  // The intercept is -c / a, so with a = 1 a positive c is printed with a minus.
  if (c > 0)
    os << "- " << std::fabs(c / a);
  else if (c < 0)
    os << "+ " << std::fabs(c / a);
}

std::ostream& operator<<(std::ostream& os, Line l) {
  l.show(os);
  return os;
}
