/*
 * Converts foot poses to leg joint angles and joint errors to speed commands; the clock step and
 * measured angles come from the WorldState and AgentModel singletons, so nothing is stored here
 * between calls.
 */
#include "skills/KickMath.h"

#include <cmath>

#include "geometry/HomogMatrix.h"
#include "geometry/RotationMatrix.h"
#include "geometry/SimulationCycle.h"
#include "geometry/Singleton.h"
#include "physics/AgentModel.h"
#include "physics/Joint.h"
#include "world/WorldState.h"

namespace kickmath {

std::vector<float> legPose(InverseKinematics& ik, int leg, const Vector3f& pos, const Vector3f& ori) {
  const RotationMatrix r = GetRotationMatrixY(ori.x) * GetRotationMatrixX(ori.y) * GetRotationMatrixZ(ori.z);
  std::vector<float> angles;
  ik.calcLegJoints(HomogMatrix(r, pos), angles, leg != 0);
  // Pads to six entries so that the sign changes below index valid elements even if the solver
  // fills fewer.
  angles.resize(6, 0.0f);
  if (leg != 0) {
    angles[1] = -angles[1];
    angles[5] = -angles[5];
  }
  angles[2] = -angles[2];
  angles[3] = -angles[3];
  angles[4] = -angles[4];
  return angles;
}

double stepSpeed(double angle, double target, double limit) {
  double dt = Singleton<WorldState>::getInstance().deltaTime;
  if (!(dt > 0)) dt = kCycleSeconds;
  // A 10 degree error at 0.02 s gives 10 / (200 * 0.02) = 2.5.
  float speed = static_cast<float>((target - angle) / (200 * dt));
  if (speed > limit) speed = static_cast<float>(limit);
  if (speed < -limit) speed = static_cast<float>(-limit);
  // A NaN fails both comparisons above and so slips through the clamp.
  if (std::isnan(speed)) speed = 0;
  return speed;
}

float jointAngle(int id) {
  const Joint* j = Singleton<AgentModel>::getInstance().getJoint(id);
  return j ? j->getAngle() : 0.0f;
}

}  // namespace kickmath
