#ifndef SKILLS_SHOOTPOINTAPPROACH_H
#define SKILLS_SHOOTPOINTAPPROACH_H

#include "geometry/Vector.h"

// The walk to the shoot point behind the ball that both target kicks share:
// where to aim and the small-step omnidirectional command toward the planner's
// next point.
class ShootPointApproach {
 public:
  // The point `back` behind the ball on the line from the target through the
  // ball, moved by `offset` (x along the kick direction, y to its right).
  struct Plan {
    Vector aim;
    float dir;      // kick direction, target from the ball
    float speed;    // distance to the aim plus 0.1
    float planArg;  // approach fraction for the planner: 0 beyond 2 m of the ball
    bool ahead;     // the player stands on the target side of the ball
  };
  static Plan plan(Vector target, Vector offset, float back);

  // Walk parameters (forward, side, turn) for a 0.14 s step toward `next`: turn
  // toward `next` less `dirOffset` when `toPoint`, else to `heading`;
  // `turnDeadBand` drops a turn of at most one degree.
  struct Command {
    double x;
    double y;
    double turn;
  };
  static Command toward(Vector next, float speed, bool toPoint, float dirOffset, float heading, bool turnDeadBand);
};

#endif
