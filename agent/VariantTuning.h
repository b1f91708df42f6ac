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

  // The active field player.
  float activeRunBallStop;        // its run stops this near the ball
  bool activeRunStopsNearPoint;   // ... and 0.8 m before its own point
  bool activeRunsBehindBall;      // runs to a point behind the ball, not to the ball
  bool postClearance;             // pushes a ball at an own post sideways
  bool type4KickNearOnly;         // the type-4 learned kick only within 2 m, retargeted off our goal

  // A keeper in the hockey pose that has to turn saves instead.
  bool hockeyKeeperTurnsBySaving;
};

const VariantTuning& variantTuning();

}  // namespace agent
