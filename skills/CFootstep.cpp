/*
 * Holds one support phase and splits its time into double, single and double support. Constructors
 * and Set() zero the double-support ratio, so a caller that wants one must assign it afterwards.
 */
#include "skills/CFootstep.h"

CFootstep::CFootstep() : position(0, 0, 0), angles(0.0f, 0.0f), duration(0), doubleSupportRatio(0), foot(2) {}

CFootstep::CFootstep(Vector3f p, std::pair<float, float> a, float d, int f)
    : position(p), angles(a), duration(d), doubleSupportRatio(0), foot(f) {}

void CFootstep::Set(Vector3f p, std::pair<float, float> a, float d, int f) {
  position = p;
  angles = a;
  duration = d;
  doubleSupportRatio = 0;
  foot = f;
}

// For duration 0.2 and ratio 0.2, T1 is 0.015 and T2 is 0.185. With ratio 0, T1 is -0.005, so the
// whole step counts as single support.
float CFootstep::GetDblSupportT1() const {
  const float share = duration * doubleSupportRatio;
  return static_cast<float>(static_cast<double>(share) * 0.5 - 0.005);
}

float CFootstep::GetDblSupportT2() const {
  return static_cast<float>((1 - static_cast<double>(doubleSupportRatio) * 0.5) * duration + 0.005);
}

int CFootstep::GetSupportPhase(float t) const {
  if (t < GetDblSupportT1()) return 2;
  if (t > GetDblSupportT2()) return 4;
  return 3;
}

int CFootstep::GetSupportFoot(float t) const {
  if (t < GetDblSupportT1() || t > GetDblSupportT2()) return 2;
  return foot;
}
