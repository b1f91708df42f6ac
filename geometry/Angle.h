#ifndef GEOMETRY_ANGLE_H
#define GEOMETRY_ANGLE_H

// Angle helpers. Angles are degrees unless the name says radians; every
// conversion uses pi in double precision and rounds the result to float.

// pi in double precision, and rounded to float for the code that computes in float.
constexpr double kPi = 3.141592653589793;
constexpr float kPiFloat = 3.1415927f;

float Rad2Deg(float r);
float Deg2Rad(float d);
float Cos(float d);
float Sin(float d);
float Tan(float d);
float ATan(float v);
// In [-180, 180]; 0 when both arguments are practically 0.
float ATan2(float y, float x);
// Arguments outside [-1, 1] give the limit angle instead of a domain error.
float ACos(float v);
float ASin(float v);

// Strict inside a plain interval, inclusive when it wraps through 0 (or
// when lower equals upper, which covers every angle).
bool isAngInInterval(float angle, float lower, float upper);
// The direction halfway between two directions, in [-180, 180).
float getBisectorTwoAngles(float a, float b);

// The normalisers keep 180/-180 as documented per function. An infinite
// input has no direction and gives NaN; NaN stays NaN.
double normalizeAngle(double angle);          // [-180, 180]
float GetNormalizeAngleDeg(float angle);      // [-180, 180)
float GetNormalizeAngleRad(float angle);      // [-pi, pi)

#endif
