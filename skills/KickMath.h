#ifndef SKILLS_KICKMATH_H
#define SKILLS_KICKMATH_H

#include <vector>

#include "geometry/Vector3f.h"
#include "physics/InverseKinematics.h"

// Pieces shared by the kicks that place the feet by inverse kinematics.
namespace kickmath {

// Six leg angles (degrees) for a foot pose relative to the hip midpoint, left
// foot at positive y. leg 1 is the left leg, 0 the right. The orientation is
// applied as Ry(ori.x) * Rx(ori.y) * Rz(ori.z). Signs are those the joints
// take: the left roll joints and, on both legs, pitch and knee flipped.
std::vector<float> legPose(InverseKinematics& ik, int leg, const Vector3f& pos, const Vector3f& ori);

// Speed toward a joint target over the last clock step (0.02 s when the step
// is not positive), clamped to +-limit.
double stepSpeed(double angle, double target, double limit);

// Measured angle of a joint in degrees; 0 for a joint the body lacks.
float jointAngle(int id);

}  // namespace kickmath

#endif
