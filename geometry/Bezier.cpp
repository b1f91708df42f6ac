/*
 * Evaluates Bezier curves by time. The setters store control points, duration and a type label;
 * each position function turns t into a curve parameter through parameter(), returns an end point
 * outside the range, and otherwise blends the points with weights that add up to 1. The label is
 * not checked there, so the caller must match function and setter.
 */
#include "geometry/Bezier.h"

#include <cmath>

Bezier::Bezier(Vector3f a, Vector3f b, float d) { setLinear(a, b, d); }

Bezier::Bezier(Vector3f a, Vector3f b, Vector3f c, float d) { setQuadratic(a, b, c, d); }

Bezier::Bezier(Vector3f a, Vector3f b, Vector3f c, Vector3f e, float d) { setCubic(a, b, c, e, d); }

void Bezier::setLinear(Vector3f a, Vector3f b, float d) {
  p0 = a;
  p1 = b;
  duration = d;
  type = "Linear";
}

void Bezier::setQuadratic(Vector3f a, Vector3f b, Vector3f c, float d) {
  p0 = a;
  p1 = b;
  p2 = c;
  duration = d;
  type = "Quadratic";
}

void Bezier::setCubic(Vector3f a, Vector3f b, Vector3f c, Vector3f e, float d) {
  p0 = a;
  p1 = b;
  p2 = c;
  p3 = e;
  duration = d;
  type = "Cubic";
}

float Bezier::parameter(float t) const {
  // Written as a negation so that a NaN duration is caught along with zero and negative ones,
  // before the division.
  if (!(duration > 0)) return t < 0 ? -1.0f : 2.0f;
  float u = t / duration;
  if (u > 1) return 2.0f;
  if (u < 0) return -1.0f;
  return u;
}

Vector3f Bezier::getLinearPosition(float t) const {
  float u = parameter(t);
  if (u > 1) return p1;
  if (u < 0) return p0;
  return p0 * (1 - u) + p1 * u;
}

Vector3f Bezier::getQuadraticPosition(float t) const {
  float u = parameter(t);
  if (u > 1) return p2;
  if (u < 0) return p0;
  // At t = 1.5 with duration 3, u is 0.5 and the weights are 0.25, 0.5 and 0.25.
  double w0 = static_cast<double>(1 - u) * (1 - u);
  float w1 = 2 * u * (1 - u);
  double w2 = static_cast<double>(u) * u;
  return Vector3f(static_cast<float>(w0 * p0.x + w1 * p1.x + w2 * p2.x),
                  static_cast<float>(w0 * p0.y + w1 * p1.y + w2 * p2.y),
                  static_cast<float>(w0 * p0.z + w1 * p1.z + w2 * p2.z));
}

Vector3f Bezier::getCubicPosition(float t) const {
  float u = parameter(t);
  if (u > 1) return p3;
  if (u < 0) return p0;
  // At u = 0.5 the weights are 0.125, 0.375, 0.375 and 0.125.
  double w0 = std::pow(1.0 - u, 3);
  double w1 = 3 * std::pow(1.0 - u, 2) * u;
  double w2 = 3 * (1.0 - u) * std::pow(static_cast<double>(u), 2);
  double w3 = std::pow(static_cast<double>(u), 3);
  return Vector3f(static_cast<float>(w0 * p0.x + w1 * p1.x + w2 * p2.x + w3 * p3.x),
                  static_cast<float>(w0 * p0.y + w1 * p1.y + w2 * p2.y + w3 * p3.y),
                  static_cast<float>(w0 * p0.z + w1 * p1.z + w2 * p2.z + w3 * p3.z));
}
