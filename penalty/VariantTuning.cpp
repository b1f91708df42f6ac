// The penalty program's distances: runs from 2.7 m, stops for a ball within
// 2 m, and re-runs only to targets at least 0.9 m off.
#include "agent/VariantTuning.h"

namespace agent {

const VariantTuning& variantTuning() {
  static const VariantTuning tuning{2.7f, 2.0f, 0.8, 0.9f, 0.8};
  return tuning;
}

}  // namespace agent
