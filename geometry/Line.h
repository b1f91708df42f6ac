#ifndef GEOMETRY_LINE_H
#define GEOMETRY_LINE_H

#include <ostream>

#include "geometry/Circle.h"
#include "geometry/Ray.h"
#include "geometry/Vector.h"

// The line a*y + b*x + c = 0. Lines built from points have a = 1, or a = 0
// and b = 1 when vertical. Intersections of parallel lines give the point
// (1000000, 1000000), which derived operations pass on.
class Line {
 public:
  float a;
  float b;
  float c;

  Line() : a(0), b(0), c(0) {}
  Line(float a_, float b_, float c_) : a(a_), b(b_), c(c_) {}
  Line(Vector p1, Vector p2);
  Line(Vector p, float angle);

  void setLineFromTwoPoints(Vector p1, Vector p2);
  void LineFromTwoPoints(Vector p1, Vector p2) { setLineFromTwoPoints(p1, p2); }
  void LineFromRay(Ray r);

  float getACoefficient() const { return a; }
  float getBCoefficient() const { return b; }
  float getCCoefficient() const { return c; }

  Vector getIntersection(Line other) const;
  // True when the crossing with the ray's line lies ahead of the ray.
  bool RayIntersection(Ray r, Vector& out) const;
  // Returns 0, 1 or 2; both points are always written.
  int getCircleIntersectionPoints(Circle circle, Vector* p1, Vector* p2) const;
  Line getPerpendicular(Vector p) const;
  Line getTangentLine(Vector p) const { return getPerpendicular(p); }
  Vector getPointOnLineClosestTo(Vector p) const;
  float getDistanceWithPoint(Vector p) const;
  int getSidePoint(Vector p) const;
  bool isInBetween(Vector p, Vector p1, Vector p2) const;
  // A vertical line has no y for x: reported on stderr, 0 returned.
  float getYGivenX(float x) const;
  float getXGivenY(float y) const;
  void show(std::ostream& os) const;
};

std::ostream& operator<<(std::ostream& os, Line l);

#endif
