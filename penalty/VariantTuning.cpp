// The penalty program's distances: runs from 2.7 m, stops for a ball within
// 2 m, and re-runs only to targets at least 0.9 m off. Its active player
// runs straight at the ball and stops 1.5 m from it, and picks its kick
// without the post clearance or the type-4 distance limit.
#include "agent/VariantTuning.h"

namespace agent {

const VariantTuning& variantTuning() {
  static const VariantTuning tuning{2.7f, 2.0f, 0.8, 0.9f, 0.8, 1.5f, false, false, false, false, true};
  return tuning;
}

}  // namespace agent
