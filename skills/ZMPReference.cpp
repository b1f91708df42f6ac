/*
 * Fills a buffer with one constant ZMP position per footstep, repeated for each time sample. The
 * right foot array must hold two entries even for n = 1, as their times give the step length.
 */
#include "skills/ZMPReference.h"

int ZMPReference::sample(const OmniWalkZMP::Foot* left, const OmniWalkZMP::Foot* right, int n, double dt,
                         double maxPerStep, std::size_t spare, std::vector<OmniWalkZMP::ZMP>& buffer) {
  const double duration = right[1].time - right[0].time;
  double ratio = duration / dt;
  if (!(ratio > 0)) ratio = 0;  // also a NaN ratio
  if (ratio > maxPerStep) ratio = maxPerStep;
  // Rounds down: 0.25 s at dt 0.02 is 12.5, so 12 samples per step, and n = 4 returns 48. Buffer
  // entries beyond these keep their default value.
  const int perStep = static_cast<int>(ratio);
  buffer.assign(static_cast<std::size_t>((n + 1) * ratio) + spare, OmniWalkZMP::ZMP());

  for (int k = 0; k < n; ++k) {
    const OmniWalkZMP::Foot& l = left[k];
    const OmniWalkZMP::Foot& r = right[k];
    Vector p;
    if (l.support && !r.support)
      p = l.position;
    else if (r.support && !l.support)
      p = r.position;
    else if (l.support && r.support)
      p = Vector((l.position.x + r.position.x) / 2, 0);
    else
      p = (l.position + r.position) / 2;
    for (int j = 0; j < perStep; ++j) {
      OmniWalkZMP::ZMP& z = buffer[static_cast<std::size_t>(k) * perStep + j];
      z.position = p;
      z.time = k * duration + j * dt;
    }
  }
  return n * perStep;
}
