#ifndef WORLD_BALLMOVEMENTPREDICTION_H
#define WORLD_BALLMOVEMENTPREDICTION_H

#include "geometry/Vector.h"

// Cycle-by-cycle ball roll on the ground: drag 1.05/s, explicit Euler steps of 0.02 s.
class BallMovementPrediction {
 public:
  static Vector positionInNCycles(Vector position, Vector velocity, Vector acceleration, unsigned n);
  // One more than the first step (0..49) within the tolerance of the target; 51 when none is.
  static unsigned nCyclesToPosition(Vector position, Vector velocity, Vector acceleration, Vector target,
                                    float tolerance);
};

#endif
