#ifndef GEOMETRY_RECT_H
#define GEOMETRY_RECT_H

#include <ostream>

#include "geometry/Vector.h"

// An axis-parallel rectangle kept as (largest x, smallest y) and
// (smallest x, largest y).
class Rect {
 public:
  Vector posLeftTop;
  Vector posRightBottom;

  Rect(Vector p1, Vector p2) { setRectanglePoints(p1, p2); }

  void setRectanglePoints(Vector p1, Vector p2);
  // Strictly inside.
  bool isInside(Vector p) const;
  bool setPosLeftTop(Vector p) { posLeftTop = p; return true; }
  bool setPosRightBottom(Vector p) { posRightBottom = p; return true; }
  Vector getPosLeftTop() const { return posLeftTop; }
  Vector getPosRightBottom() const { return posRightBottom; }
  void show(std::ostream& os) const;
};

#endif
