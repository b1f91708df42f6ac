// The penalty build's keeper point on an ellipse in front of the goal of the
// side it stands in, facing the ball.
#include <cmath>

#include "agent/TovAgentH.h"
#include "geometry/Angle.h"
#include "geometry/Singleton.h"
#include "world/WorldState.h"

namespace agent {

Vector TovAgentH::GoalieIdealPosition(Vector ball, float a, float b) {
  const float x = Singleton<WorldState>::getInstance().myPosition.x;
  // On the halfway line the side is undefined: take our own.
  const float s = x == 0 ? -1.0f : x / std::fabs(x);
  const Vector v(15 * s - ball.x, -ball.y);
  float o = std::fmod(std::atan2(v.y, v.x) * 180.0f / kPiFloat, 180.0f);
  if (o > 90) o -= 180;
  if (o < -90) o += 180;
  const float y = o * b / 90;
  // A flat ellipse (b = 0) has y = 0 on its axis; outside it there is no depth.
  const float q = (1 - (b == 0 ? 0.0f : y * y / b)) * a;
  const float w = q > 0 ? std::sqrt(q) : 0.0f;
  return Vector((14.7f - w) * s, y);
}

}  // namespace agent
