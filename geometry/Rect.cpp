/*
 * Normalises two opposite corners into a fixed order and tests points against them.
 */
#include "geometry/Rect.h"

#include <algorithm>

// Any two opposite corners will do: (1, 5) and (4, 2) are stored as (4, 2) and (1, 5).
void Rect::setRectanglePoints(Vector p1, Vector p2) {
  posLeftTop = Vector(std::max(p1.x, p2.x), std::min(p1.y, p2.y));
  posRightBottom = Vector(std::min(p1.x, p2.x), std::max(p1.y, p2.y));
}

bool Rect::isInside(Vector p) const {
  return posRightBottom.x < p.x && p.x < posLeftTop.x && posLeftTop.y < p.y && p.y < posRightBottom.y;
}

void Rect::show(std::ostream& os) const {
  os << "rect(" << posLeftTop.x << " " << posLeftTop.y << " " << posRightBottom.x << " " << posRightBottom.y << ")";
}
