/*
 * Evaluates one sine term; gain scales the amplitude but not the offset, so zero gain yields the
 * offset.
 */
#include "geometry/Sine.h"

#include "geometry/Angle.h"

#include <cmath>

float Sine::operator()(const float& t, float gain) {
  if (period == 0) return offset;
  float u = t / period;
  u = u * 2;
  float scale = gain * amplitude;
  return static_cast<float>(std::sin(u * kPi + phase) * scale + offset);
}
