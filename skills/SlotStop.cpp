/*
 * Builds a slot behaviour whose one slot has no joints, only a duration.
 */
#include "skills/SlotStop.h"

#include <vector>

SlotStop::SlotStop(float duration) : SlotBehavior("Stop") {
  setSineCorrection(true);
  addSlot(std::vector<Joint*>(), std::vector<float>(), duration, "slot", 0.1f, 0, 0);
}

SlotStop::~SlotStop() = default;
