#ifndef SKILLS_ZMPREFERENCE_H
#define SKILLS_ZMPREFERENCE_H

#include <cstddef>
#include <vector>

#include "skills/OmniWalkZMP.h"

// The ZMP reference of a planned footstep sequence, as the ZMP walks sample
// it: per step the single support foot, the mean x on the centre line in
// double support, else the feet's midpoint, held for every sample of the step.
class ZMPReference {
 public:
  // Samples steps 0 .. n-1 every dt into `buffer`, grown to (n + 1) samples
  // per step plus `spare`; the step length is that of the right foot's first
  // step, the samples per step at most `maxPerStep` (0 when not positive).
  // Returns the number of samples written.
  static int sample(const OmniWalkZMP::Foot* left, const OmniWalkZMP::Foot* right, int n, double dt,
                    double maxPerStep, std::size_t spare, std::vector<OmniWalkZMP::ZMP>& buffer);
};

#endif
