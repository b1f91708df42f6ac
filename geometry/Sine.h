#ifndef GEOMETRY_SINE_H
#define GEOMETRY_SINE_H

#include "geometry/Function.h"

// One sine term: offset + amplitude * gain * sin(2 pi t / period + phase).
// A period of exactly 0 gives the offset.
class Sine : public Function<float, float> {
 public:
  Sine(float amplitude, float period, float phase, float offset)
      : amplitude(amplitude), period(period), phase(phase), offset(offset) {}
  ~Sine() override {}

  float operator()(const float& t, float gain) override;
  Sine operator/(float d) const { return Sine(amplitude / d, period / d, phase / d, offset / d); }
  Sine operator+(const Sine& s) const {
    return Sine(amplitude + s.amplitude, period + s.period, phase + s.phase, offset + s.offset);
  }

  float amplitude;
  float period;
  float phase;  // radians
  float offset;
};

#endif
