/*
 * Computes where to stand behind the ball for a kick and the walk command that leads there. plan
 * works in field coordinates from the world state; toward turns a next point into forward, side
 * and turn values relative to the player's heading.
 */
#include "skills/ShootPointApproach.h"

#include <cmath>

#include "geometry/Angle.h"
#include "geometry/Singleton.h"
#include "skills/kickToTarget.h"
#include "world/Player.h"
#include "world/WorldState.h"

ShootPointApproach::Plan ShootPointApproach::plan(Vector target, Vector offset, float back) {
  const WorldState& ws = Singleton<WorldState>::getInstance();
  const Vector ball = ws.ballPosition;
  const Vector me = ws.myPosition;
  Plan p;
  p.dir = (target - ball).getDirection();
  const float dist = me.getDistanceTo(ball);
  // With a direction of 0, the ball at (5, 0) and back 0.2, this is (4.8, 0).
  const Vector shoot = ball + Vector(-back, 0).rotate(p.dir);
  p.aim = shoot + Vector(offset.getX(), -offset.getY()).rotate(p.dir);
  p.speed = me.getDistanceTo(p.aim) + 0.1f;
  p.planArg = dist > 2 ? 0.0f : 0.15f;
  p.ahead = Vector(me).globalToRelative(ball, p.dir).getX() > 0;
  return p;
}

ShootPointApproach::Command ShootPointApproach::toward(Vector next, float speed, bool toPoint, float dirOffset,
                                                       float heading, bool turnDeadBand) {
  const WorldState& ws = Singleton<WorldState>::getInstance();
  const float orientation = ws.getMe() ? ws.getMe()->orientation : 0.0f;
  const float rel = ws.getRelDir(next);
  float turn =
      toPoint ? GetNormalizeAngleDeg(GetNormalizeAngleDeg((next - ws.myPosition).getDirection() - orientation) -
                                     dirOffset)
              : GetNormalizeAngleDeg(heading - orientation);
  if (turnDeadBand && std::fabs(turn) <= 1) turn = 0;
  const float s = std::fabs(speed);
  const float c = std::fabs(Cos(rel)), sn = std::fabs(Sin(rel));
  float fwd = 0.7f * c, back = -0.5f * c, left = 0.6f * sn, right = -0.6f * sn;
  // Near the goal the step shrinks with the speed: straight ahead, 0.5 gives 0.35 forward, while
  // anything above 1 keeps 0.7.
  if (s <= 1) {
    fwd *= s;
    back *= s;
    left *= s;
    right *= s;
  }
  const Vector v = kickToTarget::thetaToSpeed(fwd, back, left, right, rel);
  const float t = 4 * turn;
  // The cap is 85 * 1.5 * 0.14 = 17.85, reached at a turn of 21.25 degrees.
  const double turnCommand = t > 85 ? 17.85 : t < -85 ? -17.85 : t * 1.5 * 0.14;
  return Command{v.getX() * 1.6 * 0.14 * 0.5, -v.getY() * 0.14 * 0.5, turnCommand};
}
