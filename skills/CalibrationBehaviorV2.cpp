/*
 * Estimates the camera offset by averaging how far four seen limbs deviate from fixed reference
 * positions. execute() beams during the first 0.6 s, samples after 1.1 s and keeps the
 * sub-behaviour running. Only running sums and counts are kept; once each group has 50 samples,
 * finished() writes the clamped mean to the world state.
 */
#include "skills/CalibrationBehaviorV2.h"

#include <algorithm>

#include "geometry/Singleton.h"
#include "physics/AgentModel.h"
#include "skills/SlotBehavior.h"
#include "world/MobileObject.h"
#include "world/Player.h"
#include "world/WorldState.h"

namespace {

float limitV2(float v) { return std::min(std::max(v, -0.005f), 0.005f); }

}  // namespace

CalibrationBehaviorV2::CalibrationBehaviorV2(const std::string& name, Behavior* sub)
    : Behavior(name), subBehavior(sub) {
  // Camera-frame positions in the zero pose, by robot type (types 1 and 3 stay 0).
  const Vector3f foot[5] = {Vector3f(0.356548f, 0.055f, -0.391023f), Vector3f(), Vector3f(0.356547f, 0.055f, -0.391024f),
                            Vector3f(), Vector3f(0.342944f, 0.055f, -0.402438f)};
  const Vector3f arm[5] = {Vector3f(0.149673f, 0.098f, 0.0344273f), Vector3f(),
                           Vector3f(0.149673f, 0.098f, 0.0344272f), Vector3f(),
                           Vector3f(0.149674f, 0.098f, 0.0344274f)};
  for (int type = 0; type < 5; ++type) {
    reference[0 * 5 + type] = foot[type];
    // The right side mirrors the left by the sign of y: for type 4 the right foot is index 9, with
    // y = -0.055.
    reference[1 * 5 + type] = Vector3f(foot[type].x, -foot[type].y, foot[type].z);
    reference[2 * 5 + type] = arm[type];
    reference[3 * 5 + type] = Vector3f(arm[type].x, -arm[type].y, arm[type].z);
  }
}

void CalibrationBehaviorV2::init() {
  started = false;
  for (int g = 0; g < 4; ++g) {
    sampleCount[g] = 0;
    sampleSum[g] = Vector3f();
  }
}

bool CalibrationBehaviorV2::finished() {
  const unsigned type = Singleton<AgentModel>::getInstance().robotType;
  // These types have no reference positions, so they finish at once and leave calibrationError
  // untouched.
  if (type == 1 || type == 3) return true;
  for (int g = 0; g < 4; ++g)
    if (sampleCount[g] < SAMPLES_PER_GROUP) return false;
  Vector3f mean[4];
  for (int g = 0; g < 4; ++g) mean[g] = sampleSum[g] / static_cast<float>(sampleCount[g]);
  // x averages all four limbs, y only the feet and z only the arms. Feet means of 0.004 and 0.010
  // in y average 0.007, clamped to 0.005.
  Vector3f offset(limitV2((mean[0].x + mean[1].x + mean[2].x + mean[3].x) * 0.25f),
                  limitV2((mean[0].y + mean[1].y) * 0.5f), limitV2((mean[2].z + mean[3].z) * 0.5f));
  Singleton<WorldState>::getInstance().calibrationError = offset;
  return true;
}

void CalibrationBehaviorV2::addSample(MobileObject& part, int& count, Vector3f& sum, Vector3f ref) {
  if (!part.seen) return;
  // Sums differences rather than positions, so the mean in finished() is already an offset.
  sum += part.relativePosition - ref;
  ++count;
}

void CalibrationBehaviorV2::execute() {
  if (finished()) return;
  WorldState& ws = Singleton<WorldState>::getInstance();
  const float dt = ws.clockTime - ws.startTime;

  // Beam to the start position, rotation included; nothing when none is known.
  auto* slot = dynamic_cast<SlotBehavior*>(subBehavior);
  if (static_cast<double>(dt) < 0.6 && slot != nullptr && ws.beamPosition != nullptr) {
    slot->enableBeam();
    slot->setBeamPos(*ws.beamPosition);
  }

  const unsigned type = Singleton<AgentModel>::getInstance().robotType;
  Player* me = ws.getMe();
  // The type check keeps the index within reference, whose last entry is 3 * 5 + 4 = 19.
  if (static_cast<double>(dt) > 1.1 && me != nullptr && type <= 4) {
    // The order must match the groups laid out in the constructor.
    MobileObject* parts[4] = {&me->leftFoot, &me->rightFoot, &me->leftLowerArm, &me->rightLowerArm};
    for (int g = 0; g < 4; ++g) addSample(*parts[g], sampleCount[g], sampleSum[g], reference[g * 5 + type]);
  }

  if (subBehavior == nullptr) return;
  if (!started) {
    subBehavior->init();
    started = true;
  } else if (subBehavior->finished()) {
    subBehavior->init();
  }
  subBehavior->execute();
}
