#ifndef FORM_RCSC_VECTOR2D_H
#define FORM_RCSC_VECTOR2D_H

#include <cfloat>
#include <cmath>

namespace rcsc {

// Double-precision 2D point of the triangulation. A point whose coordinates
// are both ERROR_VALUE stands for "no point" (e.g. parallel lines).
class Vector2D {
 public:
  static constexpr double ERROR_VALUE = DBL_MAX;

  double x = 0.0;
  double y = 0.0;

  constexpr Vector2D() = default;
  constexpr Vector2D(double px, double py) : x(px), y(py) {}

  static constexpr Vector2D invalid() { return Vector2D(ERROR_VALUE, ERROR_VALUE); }
  constexpr bool isValid() const { return x != ERROR_VALUE || y != ERROR_VALUE; }

  constexpr Vector2D operator+(const Vector2D& o) const { return Vector2D(x + o.x, y + o.y); }
  constexpr Vector2D operator-(const Vector2D& o) const { return Vector2D(x - o.x, y - o.y); }
  constexpr Vector2D operator-() const { return Vector2D(-x, -y); }
  constexpr Vector2D operator*(double f) const { return Vector2D(x * f, y * f); }
  constexpr Vector2D operator/(double f) const { return Vector2D(x / f, y / f); }
  constexpr bool operator==(const Vector2D& o) const { return x == o.x && y == o.y; }
  constexpr bool operator!=(const Vector2D& o) const { return !(*this == o); }

  // Squared distance. Computed plainly on purpose: against the invalid point
  // it overflows to infinity, which the triangulation relies on.
  constexpr double dist2(const Vector2D& o) const { return (x - o.x) * (x - o.x) + (y - o.y) * (y - o.y); }
  double dist(const Vector2D& o) const { return std::sqrt(dist2(o)); }
};

}  // namespace rcsc

#endif
