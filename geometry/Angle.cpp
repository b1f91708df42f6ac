/*
 * Converts between degrees and radians, wraps the trigonometric functions for degrees, and brings
 * angles into one turn. The normalisers share a scheme: reject infinity, shorten huge values with
 * fmod, then step by whole turns.
 */
#include "geometry/Angle.h"

#include <cmath>
#include <limits>

#include "geometry/FloatAtan.h"

namespace {
// Beyond this size stepping one turn at a time is slow and, far enough out,
// would never change the value; such inputs are first reduced with fmod.
constexpr double kStepLimitDeg = 1.0e6;
constexpr double kStepLimitRad = 1.0e4;
}  // namespace

float Rad2Deg(float r) { return static_cast<float>(r * 180.0 / kPi); }

float Deg2Rad(float d) { return static_cast<float>(d * kPi / 180.0); }

float Cos(float d) { return std::cos(Deg2Rad(d)); }

float Sin(float d) { return std::sin(Deg2Rad(d)); }

float Tan(float d) { return std::tan(Deg2Rad(d)); }

float ATan(float v) { return Rad2Deg(std::atan(v)); }

float ATan2(float y, float x) {
  if (std::fabs(static_cast<double>(y)) < 1e-10 && std::fabs(static_cast<double>(x)) < 1e-10) return 0;
  return Rad2Deg(floatAtan2(y, x));
}

float ACos(float v) {
  if (v >= 1) return 0;
  if (v <= -1) return 180;
  return Rad2Deg(std::acos(v));
}

float ASin(float v) {
  if (v >= 1) return 90;
  if (v <= -1) return -90;
  return Rad2Deg(std::asin(v));
}

bool isAngInInterval(float angle, float lower, float upper) {
  // Adds one turn at most, so inputs should be at least -360. A negative value too small to change
  // 360.0f in the sum is left as it is.
  if (angle + 360.0f < 360.0f) angle += 360.0f;
  if (lower + 360.0f < 360.0f) lower += 360.0f;
  if (upper + 360.0f < 360.0f) upper += 360.0f;
  if (upper > lower) return lower < angle && angle < upper;
  // The interval wraps through 0: from 350 to 10, angle 5 passes through the first test, 355
  // through the second, and 180 fails both.
  return angle <= upper || angle >= lower;
}

float getBisectorTwoAngles(float a, float b) {
  // Averaging unit vectors handles the wrap: 350 and 10 give about 0, where averaging the numbers
  // would give 180.
  float x = (Cos(a) + Cos(b)) * 0.5f;
  float y = (Sin(a) + Sin(b)) * 0.5f;
  if (std::fabs(static_cast<double>(y)) < 1e-10 && std::fabs(static_cast<double>(x)) < 1e-10) return 0;
  float r = Rad2Deg(std::atan2(y, x));
  while (r >= 180) r -= 360;
  while (r < -180) r += 360;
  return r;
}

double normalizeAngle(double angle) {
  // Subtracting 360 from infinity changes nothing, so the loop below would never end.
  if (std::isinf(angle)) return std::numeric_limits<double>::quiet_NaN();
  if (std::fabs(angle) > kStepLimitDeg) angle = std::fmod(angle, 360.0);
  while (angle > 180) angle -= 360;
  while (angle < -180) angle += 360;
  return angle;
}

float GetNormalizeAngleDeg(float angle) {
  if (std::isinf(angle)) return std::numeric_limits<float>::quiet_NaN();
  if (std::fabs(angle) > kStepLimitDeg) angle = std::fmod(angle, 360.0f);
  while (angle >= 180) angle -= 360;
  while (angle < -180) angle += 360;
  return angle;
}

float GetNormalizeAngleRad(float angle) {
  if (std::isinf(angle)) return std::numeric_limits<float>::quiet_NaN();
  double a = angle;
  // Rounding to float at each step makes the loops test the value that is returned. A double just
  // below pi could otherwise round up to 3.1415927, which is above kPi.
  if (std::fabs(a) > kStepLimitRad) a = static_cast<float>(std::fmod(a, 2 * kPi));
  while (a >= kPi) a = static_cast<float>(a - 2 * kPi);
  while (a < -kPi) a = static_cast<float>(a + 2 * kPi);
  return static_cast<float>(a);
}
