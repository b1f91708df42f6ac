#ifndef FORM_RCSC_RECT2D_H
#define FORM_RCSC_RECT2D_H

#include "form/rcsc/Vector2D.h"

namespace rcsc {

// Axis-aligned rectangle given by its top-left corner (the smallest x and y)
// and its size: length along x, width along y.
class Rect2D {
 public:
  Rect2D() = default;
  Rect2D(const Vector2D& topLeft, double length, double width) : topLeft_(topLeft), length_(length), width_(width) {}

  const Vector2D& topLeft() const { return topLeft_; }
  double length() const { return length_; }
  double width() const { return width_; }
  Vector2D center() const { return Vector2D(topLeft_.x + length_ * 0.5, topLeft_.y + width_ * 0.5); }

 private:
  Vector2D topLeft_;
  double length_ = 0.0;
  double width_ = 0.0;
};

}  // namespace rcsc

#endif
