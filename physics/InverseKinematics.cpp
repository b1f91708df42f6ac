/*
 * Solves a leg in closed form, working backwards from the foot. The foot pose is moved into the
 * frame of the tilted hip axis, the hip-knee-ankle triangle gives knee and ankle angles, and the
 * hip angles are read from the rotation that remains. The shared body model must hold its robot
 * type before the call, because the leg dimensions are rewritten from it each time.
 */
#include "physics/InverseKinematics.h"

#include <cmath>

#include "geometry/Angle.h"
#include "geometry/RotationMatrix.h"
#include "geometry/Singleton.h"
#include "geometry/Vector3f.h"
#include "physics/AgentModel.h"

namespace {

float clampUnit(float v) {
  if (v > 1.0f) return 1.0f;
  if (v < -1.0f) return -1.0f;
  return v;
}

}  // namespace

InverseKinematics::InverseKinematics() : hipWidth(0.11f), thighLength(0.12f), shankLength(0.1f) {}

bool InverseKinematics::calcLegJoints(const HomogMatrix& foot, std::vector<float>& angles, bool left) {
  const float pi = kPiFloat;
  const float c = 0.70710677f;
  float h;
  switch (Singleton<AgentModel>::getInstance().robotType) {
    case 0:
    case 2:
    case 4:
      hipWidth = 0.11f, thighLength = 0.12f, shankLength = 0.1f, h = 0.055f;
      break;
    case 1:
      hipWidth = 0.11f, thighLength = 0.13832f, shankLength = 0.11832f, h = 0.055f;
      break;
    default:
      hipWidth = 0.145908286f, thighLength = 0.147868424f, shankLength = 0.127868424f, h = 0.072954143f;
      break;
  }
  const float U = thighLength, L = shankLength;

  HomogMatrix m = foot;
  RotationMatrix r = m.getRotation();
  // h is half of hipWidth, so the position becomes relative to this leg's own hip: a left foot at
  // y = 0.055 with h = 0.055 ends at y = 0.
  Vector3f t = m.getTranslation() + Vector3f(0, left ? -h : h, 0);

  // Into the frame of the 45-degree hip yaw-pitch axis.
  RotationMatrix q = left ? RotationMatrix(Vector3f(1, 0, 0), Vector3f(0, c, c), Vector3f(0, -c, c))
                          : RotationMatrix(Vector3f(1, 0, 0), Vector3f(0, c, -c), Vector3f(0, c, c));
  t = q * t;
  r = q * r;

  // The hip seen from the ankle.
  RotationMatrix ri = r.getInverse();
  Vector3f ti = -(ri * t);

  const float d2 = ti.getX() * ti.getX() + ti.getY() * ti.getY() + ti.getZ() * ti.getZ();
  const float d = std::sqrt(d2);
  // Law of cosines. With U = 0.12, L = 0.1 and d = 0.22, cK is (0.0244 - 0.0484) / 0.024 = -1,
  // which makes the knee angle 0, a straight leg.
  float cK = (U * U + L * L - d2) / (2 * U * L);
  float cA = (d2 + L * L - U * U) / (2 * L * d);
  // Must be decided before the clamp, which would hide an out-of-range cosine.
  const bool reachable = cK >= -1.0f && cK <= 1.0f;
  cK = clampUnit(cK);
  // Rounding can put the ankle cosine just outside [-1, 1] near full stretch.
  cA = clampUnit(cA);

  const float knee = pi - std::acos(cK);
  const float anklePitch =
      -std::acos(cA) - std::atan2(ti.getX(), std::sqrt(ti.getY() * ti.getY() + ti.getZ() * ti.getZ()));
  const float side = std::atan2(ti.getY(), ti.getZ());
  const float ankleRoll = left ? -side : side;

  RotationMatrix p;
  p.rotateX(-side);
  p.rotateY(-(anklePitch + knee));
  // Undoing ankle roll, ankle pitch and knee leaves the rotation that the three hip joints must
  // supply.
  RotationMatrix a = p.getInverse() * ri;

  const float quarterPi = 0.7853982f;
  const float s = std::asin(clampUnit(-a.row1.getZ()));
  const float hipRoll = (left ? s : -s) - quarterPi;
  const float hipPitch = -std::atan2(a.row0.getZ(), a.row2.getZ());
  const float yaw = std::atan2(a.row1.getX(), a.row1.getY());
  const float hipYawPitch = left ? yaw : -yaw;

  angles.clear();
  for (float v : {hipYawPitch, hipRoll, hipPitch, knee, anklePitch, ankleRoll}) angles.push_back(v * 180 / pi);
  return reachable;
}
