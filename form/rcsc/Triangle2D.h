#ifndef FORM_RCSC_TRIANGLE2D_H
#define FORM_RCSC_TRIANGLE2D_H

#include "form/rcsc/Line2D.h"
#include "form/rcsc/Vector2D.h"

namespace rcsc {

class Triangle2D {
 public:
  // Centre of the circle through a, b and c; the invalid point when they are
  // collinear.
  static Vector2D circumcenter(const Vector2D& a, const Vector2D& b, const Vector2D& c) {
    return Line2D::intersection(Line2D::perpendicular_bisector(a, b), Line2D::perpendicular_bisector(a, c));
  }
};

}  // namespace rcsc

#endif
