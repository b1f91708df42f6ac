/*
 * Stateless helpers for ordering, clamping, interpolating and splitting text.
 */
#include "geometry/MathUtils.h"

#include <sstream>

int MathUtils::compare_floats(const void* a, const void* b) {
  float fa = *static_cast<const float*>(a);
  float fb = *static_cast<const float*>(b);
  if (fa < fb) return -1;
  if (fa == fb) return 0;
  return 1;
}

void MathUtils::truncate(float& v, float min, float max) {
  if (v > max) v = max;
  if (v < min) v = min;
}

float MathUtils::lerp(float x, float x0, float x1, float y0, float y1) {
  // Without this guard, equal x0 and x1 would divide by zero and return an infinity or NaN.
  if (x1 == x0) return y0;
  return (x - x0) * ((y1 - y0) / (x1 - x0)) + y0;
}

Vector3f MathUtils::lerp(float x, float x0, float x1, Vector3f from, Vector3f to) {
  if (x1 == x0) return from;
  return from + (to - from) / (x1 - x0) * (x - x0);
}

void MathUtils::splitString(std::string* text, std::string* delimiter, std::vector<std::string>& out) {
  if (delimiter->empty()) {
    if (!text->empty()) out.push_back(*text);
    return;
  }
  std::istringstream in(*text);
  // Empty fields between separators are kept, but a trailing separator adds none: "a,,b," split at
  // "," gives "a", "" and "b".
  std::string field;
  while (std::getline(in, field, (*delimiter)[0])) out.push_back(field);
}
