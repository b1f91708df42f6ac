/*
 * Measures how far the seen left foot and left lower arm lie from where the body model puts them.
 * execute() beams early on, collects samples through statBodyPart() and steps the sub-behaviour,
 * until finished() finds 40 samples of each part. The first finish in the process stores the
 * clamped error in the world state.
 */
#include "skills/CalibrationBehavior.h"

#include <algorithm>

#include "geometry/Singleton.h"
#include "physics/AgentModel.h"
#include "physics/BodyPart.h"
#include "skills/SlotBehavior.h"
#include "world/MobileObject.h"
#include "world/Player.h"
#include "world/WorldState.h"

bool CalibrationBehavior::firstFinish = true;

namespace {

float limit(float v) { return std::min(std::max(v, -0.005f), 0.005f); }

}  // namespace

CalibrationBehavior::CalibrationBehavior(const std::string& name, Behavior* sub) : Behavior(name), subBehavior(sub) {}

void CalibrationBehavior::init() {
  // Resetting the counts discards the old samples, since they are overwritten from index 0.
  footCount = 0;
  armCount = 0;
}

void CalibrationBehavior::statBodyPart(MobileObject& part, int& count, Vector3f& result, Vector3f* samples,
                                       int bodyPartId, std::string /*label*/) {
  WorldState& ws = Singleton<WorldState>::getInstance();
  const float dt = ws.clockTime - ws.startTime;
  // Sampling starts after 0.65 s, past the 0.6 s during which execute() still beams.
  if (!part.seen || !(static_cast<double>(dt) > 0.65) || count < 0 || count > MAX_SAMPLES - 1) return;
  samples[count] = part.relativePosition;
  ++count;
  // The error is refreshed at 20, 40, 60 samples and so on, over all samples so far, so it is
  // available when finished() accepts 40.
  if (count % 20 != 0) return;
  Vector3f sum;
  for (int i = 0; i < count; ++i) sum += samples[i];
  Vector3f mean = sum / static_cast<float>(count);
  BodyPart* bodyPart = Singleton<AgentModel>::getInstance().getBodyPart(bodyPartId);
  Vector3f modelPos = bodyPart != nullptr ? bodyPart->getRelPosition() : Vector3f();
  Vector3f diff = mean - modelPos;
  // Going through the field origin cancels the translation and leaves diff turned into field axes.
  result = ws.relativeToAbsoluteCoordinates(ws.absoluteToRelativeCoordinates(Vector3f(0, 0, 0)) + diff);
}

Vector3f CalibrationBehavior::getAbsCalibrationError() const {
  switch (Singleton<AgentModel>::getInstance().robotType) {
    case 0:
    case 2:
      // The foot supplies x and y, the arm z. An arm z of 0.012 becomes 0.007 and is clamped to
      // 0.005.
      return Vector3f(limit(footError.x), limit(footError.y), limit(armError.z - 0.005f));
    case 4:
      return Vector3f(limit(footError.x + 0.018f), limit(footError.y), limit(armError.z - 0.005f));
    default:
      return Vector3f(0, 0, 0);
  }
}

bool CalibrationBehavior::finished() {
  if (footCount < 40 || armCount < 40) return false;
  if (firstFinish) {
    Singleton<WorldState>::getInstance().firstCalibrationError = getAbsCalibrationError();
    firstFinish = false;
  }
  return true;
}

void CalibrationBehavior::execute() {
  if (finished()) return;
  WorldState& ws = Singleton<WorldState>::getInstance();
  const float dt = ws.clockTime - ws.startTime;

  auto* slot = dynamic_cast<SlotBehavior*>(subBehavior);
  if (static_cast<double>(dt) < 0.6 && slot != nullptr && ws.beamPosition != nullptr) {
    slot->enableBeam();
    slot->setBeamPos(*ws.beamPosition);
  }

  if (Player* me = ws.getMe()) {
    statBodyPart(me->leftFoot, footCount, footError, footSamples, 21, "LFoot");
    statBodyPart(me->leftLowerArm, armCount, armError, armSamples, 9, "LArm");
  }

  if (subBehavior == nullptr) return;
  if (!started) {
    subBehavior->init();
    started = true;
  } else if (subBehavior->finished()) {
    // Restarts the sub-behaviour whenever it ends, so it keeps running until enough samples are
    // in.
    subBehavior->init();
  }
  subBehavior->execute();
}
