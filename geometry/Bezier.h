#ifndef GEOMETRY_BEZIER_H
#define GEOMETRY_BEZIER_H

#include <string>

#include "geometry/Vector3f.h"

// A Bezier curve of degree 1, 2 or 3 run through in `duration`. The caller
// picks the position function that fits; points a setter does not cover keep
// their values.
class Bezier {
 public:
  Bezier(Vector3f p0, Vector3f p1, float duration);
  Bezier(Vector3f p0, Vector3f p1, Vector3f p2, float duration);
  Bezier(Vector3f p0, Vector3f p1, Vector3f p2, Vector3f p3, float duration);

  void setLinear(Vector3f p0, Vector3f p1, float duration);
  void setQuadratic(Vector3f p0, Vector3f p1, Vector3f p2, float duration);
  void setCubic(Vector3f p0, Vector3f p1, Vector3f p2, Vector3f p3, float duration);
  void setDuration(float d) { duration = d; }
  float getDuration() const { return duration; }
  std::string getType() const { return type; }

  // Before the start the curve is at p0, after its end at its last point.
  // A curve without length (duration <= 0) is at its end from t = 0 on.
  Vector3f getLinearPosition(float t) const;
  Vector3f getQuadraticPosition(float t) const;
  Vector3f getCubicPosition(float t) const;

  Vector3f p0;
  Vector3f p1;
  Vector3f p2;
  Vector3f p3;
  std::string type;
  float duration;

 private:
  // -1 before the start, 2 past the end, else the curve parameter in [0, 1].
  float parameter(float t) const;
};

#endif
