#ifndef WORLD_FIELDSEGMENTSEARCH_H
#define WORLD_FIELDSEGMENTSEARCH_H

#include <cstddef>

// Which pitch segment a seen line lies on, for the localiser's Euclidean error: the least sum of
// the distances (Field::segmentDist2D) of the line's two ends to one segment, over the segments the
// line may be. A segment qualifies when the line is at most 0.7 m longer than it and, folded to
// [0, pi/2], its direction differs from alpha by at most tolerance (radians). The ends are in the
// pitch frame, on the ground. 1e6 when no qualifying segment gives less.
class FieldSegmentSearch {
 public:
  // One seen line.
  struct Line {
    float sx, sy, ex, ey;
    float length, alpha, tolerance;
  };

  // leastSum of n lines into out[j], eight segments at a time where the processor has AVX2; the
  // same values either way. hints (null: none) holds per line what the search found for the
  // same line at the last call: the search starts there, which saves work and changes no value.
  static void leastSums(const Line* lines, std::size_t n, signed char* hints, float* out);
  // One line, one segment after the other.
  static float leastSum(const Line& line);
  // Whether leastSums takes the wide form on this processor.
  static bool wide();
};

#endif
