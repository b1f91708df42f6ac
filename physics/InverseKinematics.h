#ifndef PHYSICS_INVERSEKINEMATICS_H
#define PHYSICS_INVERSEKINEMATICS_H

#include <vector>

#include "geometry/HomogMatrix.h"

// Analytic inverse kinematics of one six-joint leg; the leg dimensions follow the
// robot type of the body model.
class InverseKinematics {
 public:
  float hipWidth;
  float thighLength;
  float shankLength;

  InverseKinematics();

  // `foot`: ankle pose relative to the point midway between the hip joints (x
  // forward, y left, z up, metres). Clears `angles` and appends, in degrees, hip
  // yaw-pitch, hip roll, hip pitch, knee, ankle pitch, ankle roll. Returns false
  // when the foot is out of reach (the leg is then stretched or folded toward it).
  bool calcLegJoints(const HomogMatrix& foot, std::vector<float>& angles, bool left);
};

#endif
