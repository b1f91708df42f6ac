#ifndef SKILLS_AVOIDER_H
#define SKILLS_AVOIDER_H

#include "geometry/Vector3f.h"

// Keeps a straight walk clear of team-mates, opponents and the ball: a target
// whose way passes too close to a nearer obstacle is moved beside it. Works in
// the head frame (the robot at the origin, obstacles at their seen positions).
class Avoider {
 public:
  enum Flags : unsigned int { TEAMMATES = 1, OPPONENTS = 2, BALL = 4 };

  static const float radius_of_player;
  static const float radius_of_ball;
  static const float my_radius;
  static const float factor;

  // Whether the way to `target` passes `obstacle` closer than `radius`.
  static bool collides(const Vector3f& target, const Vector3f& obstacle, float radius);
  // The point beside `obstacle` on the side of `target`. An obstacle straight
  // above or below the robot has no side: the target is kept.
  static Vector3f correct(const Vector3f& target, const Vector3f& obstacle, float radius);
  // `target` in field coordinates; `direction` (0, 0, 0) means toward the
  // opponent goal. Returns a head-relative point.
  static Vector3f correctIfCollides(Vector3f target, Vector3f direction, unsigned int flags);

  Avoider() = delete;
};

#endif
