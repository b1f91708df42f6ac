#ifndef GEOMETRY_SIMULATIONCYCLE_H
#define GEOMETRY_SIMULATIONCYCLE_H

// The server's simulation cycle in seconds: one perception and one effector
// message per cycle. The float form is the double rounded, for float formulas.
constexpr double kCycleSeconds = 0.02;
constexpr float kCycleSecondsFloat = static_cast<float>(kCycleSeconds);

#endif
