/*
 * Holds one footstep's data and splits its duration into double and single support. With a
 * doubleSupportRatio of 0, as both constructors and Set() leave it, T1 is -0.005 and T2 is
 * duration + 0.005, so the whole footstep falls in phase 3.
 */
#include "skills/Footstep.h"

Footstep::Footstep() : position(0, 0, 0), orientation(0), duration(0), doubleSupportRatio(0), foot(2), tag(-1) {}

Footstep::Footstep(Vector3f p, float o, float d, int f, int t)
    : position(p), orientation(o), duration(d), doubleSupportRatio(0), foot(f), tag(t) {}

void Footstep::Set(Vector3f p, float o, float d, int f, int t) {
  position = p;
  orientation = o;
  duration = d;
  doubleSupportRatio = 0;
  foot = f;
  tag = t;
}

// Duration 0.4 and ratio 0.2 give 0.08 * 0.5 - 0.005 = 0.035 here and 0.365 in GetDblSupportT2().
float Footstep::GetDblSupportT1() const {
  const float share = duration * doubleSupportRatio;
  return static_cast<float>(static_cast<double>(share) * 0.5 - 0.005);
}

float Footstep::GetDblSupportT2() const {
  return static_cast<float>((1 - static_cast<double>(doubleSupportRatio) * 0.5) * duration + 0.005);
}

int Footstep::GetSupportPhase(float t) const {
  if (t < GetDblSupportT1()) return 2;
  if (t > GetDblSupportT2()) return 4;
  return 3;
}

int Footstep::GetSupportFoot(float t) const {
  return (t < GetDblSupportT1() || t > GetDblSupportT2()) ? 2 : foot;
}
