#ifndef GEOMETRY_CIRCLE_H
#define GEOMETRY_CIRCLE_H

#include <ostream>

#include "geometry/Vector.h"

// A circle; the radius is never negative (non-positive values store 0).
class Circle {
 public:
  Vector center;
  float radius;

  Circle();
  Circle(Vector c, float r);

  bool setCircle(Vector c, float r);
  bool setRadius(float r);
  bool setCenter(Vector c);
  Vector getCenter() const { return center; }
  float getRadius() const { return radius; }
  float getCircumference() const;
  float getArea() const;
  // Strictly inside.
  bool isInside(Vector p) const;
  // Returns 0, 1 or 2; both points are always written.
  int getIntersectionPoints(Circle other, Vector* p1, Vector* p2) const;
  float getIntersectionArea(Circle other) const;
  void show(std::ostream& os) const;
};

#endif
