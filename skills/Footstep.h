#ifndef SKILLS_FOOTSTEP_H
#define SKILLS_FOOTSTEP_H

#include "geometry/Vector3f.h"

// One planned support phase of the walk engine: where the supporting foot
// stands (walk frame, x forward, y left, metres), the footstep's turn in
// degrees, how long the phase lasts and which foot carries the body (0 right,
// 1 left, 2 both).
class Footstep {
 public:
  Footstep();
  Footstep(Vector3f position, float orientation, float duration, int foot, int tag);
  virtual ~Footstep() = default;
  Footstep(const Footstep&) = default;
  Footstep& operator=(const Footstep&) = default;

  void Set(Vector3f position, float orientation, float duration, int foot, int tag);

  // Identity, not content: a footstep equals only itself.
  bool operator==(const Footstep& other) const { return this == &other; }
  bool operator!=(const Footstep& other) const { return this != &other; }

  // End of the first and start of the second double-support phase.
  float GetDblSupportT1() const;
  float GetDblSupportT2() const;
  // 2 before T1, 4 after T2, 3 between.
  int GetSupportPhase(float t) const;
  // 2 (both) outside [T1, T2], else `foot`.
  int GetSupportFoot(float t) const;

  Vector3f position;
  float orientation;
  float duration;
  float doubleSupportRatio;
  int foot;
  int tag;
};

#endif
