#ifndef GEOMETRY_RAY_H
#define GEOMETRY_RAY_H

#include "geometry/Vector.h"

// A half line from an origin along a unit direction. A point counts as
// ahead when it lies within 10 degrees of the direction.
class Ray {
 public:
  Vector origin;
  Vector direction;

  Ray() : origin(0, 0), direction(1, 0) {}
  // A zero direction becomes (1, 0).
  Ray(Vector orig, Vector dir);

  bool InRightDir(Vector p) const;
  // p lies clockwise from the direction.
  bool InRightSide(Vector p) const;
  // On the ray's line and not behind the origin.
  bool OnRay(Vector p) const;
  // Hits strictly ahead of the origin, nearer first; returns how many.
  int CircleIntersect(float radius, Vector center, Vector* p1, Vector* p2) const;
  Vector GetClosestPoint(Vector p) const;
  float dist(Vector p) const;

 private:
  // Angle from the direction to the point, not normalised.
  float angleTo(Vector q) const;
  float aheadAngle(Vector q) const;
};

#endif
