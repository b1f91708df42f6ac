/*
 * Turns the generators into joint targets for one moment: the modifiers are read once, and the
 * commit waits until the whole joint loop is done.
 */
#include "skills/CPGPatternDriver.h"

#include <cmath>

#include "geometry/Singleton.h"
#include "physics/JointControl.h"
#include "skills/Behavior.h"

void CPGPatternDriver::drive(const std::map<int, PatternGenerator<float, float>*>& patterns,
                             const std::map<int, Vector3f>& gains, float t, const Behavior& vars) {
  JointControl& control = Singleton<JointControl>::getInstance();
  const float ampMod = vars.getVar("AmpMod", 1);
  const float steer = vars.getVar("SteerAngle", 0);
  const float strength = vars.getVar("Strength", 5);
  for (int j = 0; j <= 21; ++j) {
    const bool leftLeg = j >= 2 && j <= 12 && j % 2 == 0;
    const bool rightLeg = j >= 3 && j <= 13 && j % 2 == 1;
    float g = ampMod;
    // A negative steer damps the even ids 2 to 12, a positive one the odd ids 3 to 13. With steer
    // 0.1 and strength 5 the factor is exp(-0.01 * 25), about 0.78.
    if ((leftLeg && steer < 0) || (rightLeg && steer > 0))
      g = ampMod * std::exp(-(steer * steer) * (strength * strength));
    auto it = patterns.find(j);
    if (it == patterns.end() || it->second == nullptr) continue;
    const float target = it->second->sum(t, g);
    auto gain = gains.find(j);
    Vector3f k = gain != gains.end() ? gain->second : Vector3f(-1, -1, -1);
    control.setJointTarget(j, target, k.getX(), k.getY(), k.getZ());
  }
  control.commit();
}
