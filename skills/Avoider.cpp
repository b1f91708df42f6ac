/*
 * Converts a field target to head-relative coordinates and checks the straight way to it against
 * team-mates, then opponents, then the ball, as the flags select. The first player found that is
 * nearer than the target and in the way, by collides(), decides the result: correct() supplies a
 * point beside it, which is returned without testing it against further obstacles. Positions come
 * from the shared WorldState.
 */
#include "skills/Avoider.h"

#include <iostream>

#include "geometry/Singleton.h"
#include "world/Player.h"
#include "world/WorldState.h"

const float Avoider::radius_of_player = 0.6f;
const float Avoider::radius_of_ball = 0.4f;
const float Avoider::my_radius = 0.4f;
const float Avoider::factor = 1.4f;

namespace {

const Vector3f kZero(0, 0, 0);

// A zero vector stays zero instead of being divided by its length.
Vector3f unit(const Vector3f& v) {
  const float l = v.length();
  return l > 0 ? v / l : kZero;
}

}  // namespace

bool Avoider::collides(const Vector3f& target, const Vector3f& obstacle, float radius) {
  // A target within 0.1 of the obstacle counts as free, so the robot can still walk up to it.
  if (static_cast<double>((target - obstacle).length()) < 0.1) return false;
  if (target.length() <= 0) return false;
  // Compares at equal distance from the robot: for target (2, 0, 0) and obstacle (1, 0.3, 0), p is
  // about (1.04, 0, 0), which lies 0.30 from the obstacle, so a radius of 0.6 collides.
  const Vector3f p = unit(target) * obstacle.length();
  return radius > (p - obstacle).length();
}

Vector3f Avoider::correct(const Vector3f& target, const Vector3f& obstacle, float radius) {
  const Vector3f side = obstacle.crossProduct(Vector3f(0, 0, 1));
  if (side.length() <= 0) return target;
  const Vector3f n = unit(side);
  // A player radius of 0.6 gives 0.6 * 1.4 + 0.4 = 1.24 of sideways distance from the obstacle's
  // position.
  const float c = radius * factor + my_radius;
  const Vector3f result = target.innerProduct(n) > 0 ? obstacle + n * c : obstacle - n * c;
  std::cerr << "D4, skills/Avoider(85): correcting from: " << target << " to " << result << " " << n << " "
            << obstacle << " " << radius << " " << my_radius << " " << factor << " o " << obstacle
            << " t: " << n * c << std::endl;
  return result;
}

Vector3f Avoider::correctIfCollides(Vector3f target, Vector3f direction, unsigned int flags) {
  const WorldState& ws = Singleton<WorldState>::getInstance();
  target = ws.absoluteToRelativeCoordinates(target);
  const float d = target.length();
  if (direction == kZero) direction = Vector3f(ws.opponentGoalCenter);
  const int myNumber = ws.getMe() ? ws.getMe()->unum : -1;

  if (flags & TEAMMATES) {
    for (auto it = ws.beginPlayers(); it != ws.endPlayers(); ++it) {
      if (it->first == 0 || it->first == myNumber || it->second == nullptr) continue;
      const Vector3f o = it->second->relativePosition;
      if (o == kZero) continue;
      if (d > o.length() && collides(target, o, radius_of_player)) return correct(target, o, radius_of_player);
    }
  }
  if (flags & OPPONENTS) {
    for (auto it = ws.beginOpponents(); it != ws.endOpponents(); ++it) {
      if (it->second == nullptr) continue;
      const Vector3f o = it->second->relativePosition;
      if (o == kZero) continue;
      if (d > o.length() && collides(target, o, radius_of_player)) return correct(target, o, radius_of_player);
    }
  }
  if ((flags & BALL) && ws.ball != nullptr) {
    const Vector3f b = ws.ball->relativePosition;
    if (b.length() < d && collides(target, b, radius_of_ball)) {
      // Only a ball on the side we are heading for is walked around.
      if (static_cast<double>(unit(direction).innerProduct(unit(b))) > -0.1)
        return correct(target, b, radius_of_player);
      return target;
    }
  }
  return target;
}
