#ifndef SKILLS_CFOOTSTEP_H
#define SKILLS_CFOOTSTEP_H

#include <utility>

#include "geometry/Vector3f.h"

// One planned support phase of the kick-approach walk: where the supporting
// foot stands (for a double-support phase, where the ZMP stays), how its yaw
// turns (radians, start and end), how long the phase lasts and which foot
// carries the body (0 right, 1 left, 2 both). Walk frame: x forward, y left.
class CFootstep {
 public:
  CFootstep();
  CFootstep(Vector3f position, std::pair<float, float> angles, float duration, int foot);
  virtual ~CFootstep() = default;
  CFootstep(const CFootstep&) = default;
  CFootstep& operator=(const CFootstep&) = default;

  void Set(Vector3f position, std::pair<float, float> angles, float duration, int foot);

  // Identity, not content: a footstep equals only itself.
  bool operator==(const CFootstep& other) const { return this == &other; }
  bool operator!=(const CFootstep& other) const { return this != &other; }

  // End of the first and start of the second double-support phase.
  float GetDblSupportT1() const;
  float GetDblSupportT2() const;
  // 2 before T1, 4 after T2, 3 between.
  int GetSupportPhase(float t) const;
  // 2 (both) outside [T1, T2], else `foot`.
  int GetSupportFoot(float t) const;

  Vector3f position;
  std::pair<float, float> angles;
  float duration;
  float doubleSupportRatio;
  int foot;
};

#endif
