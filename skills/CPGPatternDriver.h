#ifndef SKILLS_CPGPATTERNDRIVER_H
#define SKILLS_CPGPATTERNDRIVER_H

#include <map>

#include "geometry/Vector3f.h"
#include "skills/PatternGenerator.h"

class Behavior;

// One cycle of an oscillator behaviour: every joint 0 to 21 with a generator
// gets its sum at time t as the joint target, with its PID gains (-1 each when
// it has none), then the targets are committed. The variables "AmpMod",
// "SteerAngle" and "Strength" of `vars` bend the amplitudes: a steer damps the
// leg on the side it turns to.
class CPGPatternDriver {
 public:
  static void drive(const std::map<int, PatternGenerator<float, float>*>& patterns,
                    const std::map<int, Vector3f>& gains, float t, const Behavior& vars);
};

#endif
