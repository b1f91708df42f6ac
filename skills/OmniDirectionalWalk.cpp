/*
 * Computes a walking gait in which both legs follow one shared phase, with no balance feedback.
 * Each execute() turns that phase into six joint angles per leg, sends them to the shared joint
 * controller and then advances the phase. Set the command before walking; init() rewinds the
 * phase, and finished() compares it with its start. The free functions at the end are small planar
 * vector helpers.
 */
#include "skills/OmniDirectionalWalk.h"

#include <cmath>

#include "geometry/Angle.h"
#include "geometry/Singleton.h"
#include "physics/JointControl.h"

namespace {


}  // namespace

OmniDirectionalWalk::OmniDirectionalWalk()
    : Behavior("OWalk"),
      armsFree(false),
      command(0, 0, 0),
      phaseStep(0.15f),
      startPhase(-kPiFloat),
      gaitPhase(-kPiFloat),
      vShort(3),
      oShort(-0.05f),
      vLoad(3),
      vSwing(2),
      oSwing(-0.15f),
      nuMin(0.775f) {}

void OmniDirectionalWalk::setOdwParameters(Vector3f c, float step, bool free) {
  command = c;
  phaseStep = step;
  armsFree = free;
}

void OmniDirectionalWalk::init() {
  Singleton<JointControl>::getInstance().resetPID();
  startPhase = gaitPhase = -kPiFloat;
}

// The phase is not wrapped as it grows, so one cycle is a plain difference. With the default step
// of 0.15, 2 pi / 0.15 is about 41.9, so the walk finishes after 42 calls of execute().
bool OmniDirectionalWalk::finished() {
  return static_cast<double>(gaitPhase) >= static_cast<double>(startPhase) + 2 * kPi;
}

float OmniDirectionalWalk::swing(float aW, float k) {
  if (aW >= -1.5707964f && aW < 1.5707964f) return std::sin(aW);
  if (aW >= 1.5707964f) return 1 - k * (aW - 1.5707964f);
  return -1 - k * (aW + 1.5707964f);
}

void OmniDirectionalWalk::getLegCurrentAngles(LegSide side, float* out) {
  const float s = static_cast<float>(side);
  const float cx = command.x, cy = command.y, cz = command.z;
  // The side shifts the phase by a quarter cycle either way, which puts the legs half a cycle
  // apart.
  const float phi = GetNormalizeAngleRad(static_cast<float>(static_cast<double>(gaitPhase) + s * 3.1415927 / 2));
  const float n = std::sqrt(cx * cx + cy * cy);
  const float h = (0.7f * std::fabs(cx) + 0.08f * n + 0.12f) * std::sin(phi - kPiFloat);
  const float psi = phi + 1.5707964f;

  const float aS = vShort * (psi + oShort);
  float S = 0, Sp = 0;
  // The raised cosine is zero at both ends of this window, so shortening starts and stops without
  // a jump.
  if (aS >= -kPiFloat && aS < kPiFloat) {
    S = -0.5f * (2 * n + 0.2f) * (1 + std::cos(aS));
    Sp = 0.5f * cy * (1 + std::cos(aS));
  }
  const float aL = vLoad * GetNormalizeAngleRad(oShort + psi - kPiFloat / vShort) - kPiFloat;
  float L = 0;
  if (aL >= -kPiFloat && aL < kPiFloat) L = -0.5f * (0.5f * (1 - std::cos(std::fabs(cy))) + 0.025f) * (1 + std::cos(aL));

  const float aW = vSwing * (psi + oSwing);
  // The slope makes the straight part fall from 1 to -1 over what the sine leaves of the cycle.
  // With vSwing 2 that is 2 in 3 pi, about 0.212.
  const float k = 2 / (6.2831855f * vSwing - kPiFloat);
  const float w = swing(aW, k);

  const float r = s * cx * w + h + (std::fabs(cx) + s * cx + 0.01f + 0.1f * cz);
  const float p = cy * w;
  const float y = s * cz * w;
  const float fr = 0.25f * s * cx * w - 0.5f * h + 0.5f * s * cx * std::cos(phi + 0.35f);
  const float fp = 0.25f * cy * w + Sp + 0.08f * cy + 0.02f - 0.04f * cy * std::cos(2 * phi + 0.7f);

  // This is the cosine of half the knee bend. With default settings, a zero command and S at its
  // peak of -0.2, it is 1 - 0.225 * 0.2 = 0.955, so kappa is about 0.30 rad and the knee about
  // -34.5 degrees.
  float eta = 1 + (1 - nuMin) * (L + S);
  // Large planar commands bend the knee past its reach: keep it folded.
  if (eta < -1) eta = -1;
  if (eta > 1) eta = 1;
  const float kappa = std::acos(eta);

  const float cyaw = std::cos(y), syaw = std::sin(y);
  const float ax = r + kappa * syaw, ay = p + kappa * cyaw;
  const float bx = fr - r, by = fp - p;
  const float fx = bx * cyaw - by * syaw;
  const float fy = kappa + bx * syaw + by * cyaw;

  out[0] = Rad2Deg(y);
  out[1] = Rad2Deg(-s * ax);
  out[2] = Rad2Deg(ay);
  out[3] = Rad2Deg(-2 * kappa);
  out[4] = Rad2Deg(fy);
  out[5] = Rad2Deg(-s * fx);
}

void OmniDirectionalWalk::execute() {
  float left[6], right[6];
  getLegCurrentAngles(LEFT, left);
  getLegCurrentAngles(RIGHT, right);
  JointControl& control = Singleton<JointControl>::getInstance();
  for (int i = 0; i < 6; ++i) control.setJointTarget(2 + 2 * i, left[i], 0.08726646f, -1, -1);
  for (int i = 0; i < 6; ++i) control.setJointTarget(3 + 2 * i, right[i], 0.08726646f, -1, -1);
  if (!armsFree) {
    control.setJointTarget(14, -75, 0.17453292f, -1, -1);
    control.setJointTarget(15, -75, 0.17453292f, -1, -1);
  }
  control.commit();
  gaitPhase += phaseStep;
}

float norm(Vector v) { return std::sqrt(v.getX() * v.getX() + v.getY() * v.getY()); }

float norm(float x) { return std::fabs(x); }

Vector rotate(Vector v, float a) {
  return Vector(v.getX() * std::cos(a) + v.getY() * std::sin(a), -v.getX() * std::sin(a) + v.getY() * std::cos(a));
}

Vector invrotate(Vector v, float a) {
  return Vector(v.getX() * std::cos(a) - v.getY() * std::sin(a), v.getX() * std::sin(a) + v.getY() * std::cos(a));
}
