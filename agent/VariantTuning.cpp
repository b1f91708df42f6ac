// The team program's distances.
#include "agent/VariantTuning.h"

namespace agent {

const VariantTuning& variantTuning() {
  // The run's own stop compares in float against 1.2: the widened 1.2f keeps that exactly.
  static const VariantTuning tuning{3.1f, 1.2f, static_cast<double>(1.2f), 1.3f, 1.2, 1.2f, true, true, true, true, false};
  return tuning;
}

}  // namespace agent
