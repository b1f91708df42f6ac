/*
 * Answers where points and circles lie relative to a half line. The side, direction and on-ray
 * tests rest on the angle in degrees between the direction and the line from origin to point,
 * while circle hits come from a quadratic and the closest point from a perpendicular foot.
 */
#include "geometry/Ray.h"

#include <cmath>

#include "geometry/Line.h"

namespace {
bool tiny(float v) { return std::fabs(static_cast<double>(v)) < 1e-10; }
}  // namespace

Ray::Ray(Vector orig, Vector dir) : origin(orig), direction(dir) {
  if (tiny(dir.x) && tiny(dir.y))
    direction = Vector(1, 0);
  else
    direction.normalize();
}

float Ray::angleTo(Vector q) const {
  float dx = q.x - origin.x, dy = q.y - origin.y;
  float alpha = (tiny(dx) && tiny(dy)) ? 0.0f : Rad2Deg(std::atan2(dy, dx));
  if (!(tiny(direction.x) && tiny(direction.y))) alpha -= Rad2Deg(std::atan2(direction.y, direction.x));
  return alpha;
}

// The difference of two atan2 results can leave the half-turn range, so it is wrapped into [-180,
// 180): a direction at 170 and a point at -170 give -340, which becomes 20.
float Ray::aheadAngle(Vector q) const {
  float alpha = angleTo(q);
  while (alpha >= 180) alpha -= 360;
  while (alpha < -180) alpha += 360;
  return alpha;
}

bool Ray::InRightDir(Vector p) const { return std::fabs(aheadAngle(p)) < 10; }

bool Ray::InRightSide(Vector p) const { return aheadAngle(p) < 0; }

bool Ray::OnRay(Vector p) const {
  float r = origin.getDistanceTo(p);
  if (r < 1e-10) return true;
  float alpha = angleTo(p);
  return std::fabs(r * Sin(alpha)) < 1e-10 && Cos(alpha) > 0;
}

// Solves |w + t * direction| = radius, where t is the distance along the ray. From (0, 0) towards
// (1, 0), a circle of radius 2 at (5, 0) gives t = 3 and t = 7. A tangent counts as two equal
// hits, and outputs beyond the returned count stay unwritten.
int Ray::CircleIntersect(float radius, Vector center, Vector* p1, Vector* p2) const {
  Vector w = origin - center;
  float A = direction.innerProduct(direction);
  float B = 2 * direction.innerProduct(w);
  float C = w.innerProduct(w) - radius * radius;
  float D = B * B - 4 * A * C;
  if (D < 0) return 0;
  float sq = std::sqrt(D);
  float t1 = static_cast<float>((sq - B) / (2.0 * A));
  float t2 = static_cast<float>((-B - sq) / (2.0 * A));
  float tmin = std::fmin(t1, t2), tmax = std::fmax(t1, t2);
  if (tmin > 0) {
    *p1 = origin + direction * tmin;
    *p2 = origin + direction * tmax;
    return 2;
  }
  if (tmax > 0) {
    *p1 = origin + direction * tmax;
    return 1;
  }
  return 0;
}

Vector Ray::GetClosestPoint(Vector p) const {
  Line l(origin, origin + direction);
  Vector foot = l.getPointOnLineClosestTo(p);
  // The foot is on the ray's line, either ahead or directly behind; behind, the origin is the
  // nearest point.
  return InRightDir(foot) ? foot : origin;
}

float Ray::dist(Vector p) const { return p.getDistanceTo(GetClosestPoint(p)); }
