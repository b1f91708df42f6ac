#ifndef FORM_RCSC_LINE2D_H
#define FORM_RCSC_LINE2D_H

#include <cmath>

#include "form/rcsc/Vector2D.h"

namespace rcsc {

// The line a*x + b*y + c = 0.
class Line2D {
 public:
  // Below this |a1*b2 - a2*b1| two lines count as parallel.
  static constexpr double PARALLEL_TOLERANCE = 1e-6;

  Line2D(double a, double b, double c) : a_(a), b_(b), c_(c) {}

  double a() const { return a_; }
  double b() const { return b_; }
  double c() const { return c_; }

  // The line of points equally far from p1 and p2.
  static Line2D perpendicular_bisector(const Vector2D& p1, const Vector2D& p2) {
    double a = p2.x - p1.x;
    double b = p2.y - p1.y;
    double mx = (p1.x + p2.x) * 0.5;
    double my = (p1.y + p2.y) * 0.5;
    return Line2D(a, b, -(a * mx + b * my));
  }

  // The common point, or the invalid point for (nearly) parallel lines.
  static Vector2D intersection(const Line2D& l1, const Line2D& l2) {
    double det = l1.a_ * l2.b_ - l2.a_ * l1.b_;
    if (std::fabs(det) < PARALLEL_TOLERANCE) return Vector2D::invalid();
    return Vector2D((l1.b_ * l2.c_ - l2.b_ * l1.c_) / det, (l2.a_ * l1.c_ - l1.a_ * l2.c_) / det);
  }

 private:
  double a_;
  double b_;
  double c_;
};

}  // namespace rcsc

#endif
