#pragma once

namespace agent {

// Distances in which the penalty program's players differ from the team's.
// Each program links its own values; the code that reads them is shared.
struct VariantTuning {
  float runDistance;              // the learned run is tried from this far
  float ballStopDistance;         // no run this near the ball
  double runTargetStopDistance;   // a running run stops this near its target
  float runArrivalDistance;       // a finished run this near its point has arrived
  double playOffRunStopDistance;  // the same stop during the opponent's restarts
};

const VariantTuning& variantTuning();

}  // namespace agent
