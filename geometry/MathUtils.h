#ifndef GEOMETRY_MATHUTILS_H
#define GEOMETRY_MATHUTILS_H

#include <string>
#include <vector>

#include "geometry/Vector3f.h"

// Small stateless numeric helpers.
class MathUtils {
 public:
  // qsort comparator over floats, ascending; NaN compares as greater.
  static int compare_floats(const void* a, const void* b);
  // Clamps v in place; min wins when min > max.
  static void truncate(float& v, float min, float max);
  // Linear inter- and extrapolation; with x0 == x1 the start value is returned.
  static float lerp(float x, float x0, float x1, float y0, float y1);
  static Vector3f lerp(float x, float x0, float x1, Vector3f from, Vector3f to);
  // Appends the fields of text separated by the first character of delimiter.
  // An empty delimiter leaves the whole text as one field.
  static void splitString(std::string* text, std::string* delimiter, std::vector<std::string>& out);
};

#endif
