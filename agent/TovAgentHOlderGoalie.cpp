// Older goalkeeper operations: the amplitude ramps of a keyframe walk, the
// goalkeeper test and the keeper's kick start.
#include <algorithm>

#include "agent/TovAgentH.h"
#include "physics/Types.h"
#include "skills/ForwardKick.h"

namespace agent {

namespace {

void switchTo(Behavior*& current, Behavior* next) {
  current = next;
  if (next != nullptr) next->init();
}

}  // namespace

bool TovAgentH::ShouldBehaveAsGoalie() { return true; }

void TovAgentH::goalieGoToBall() { BehaveNormalPlayer(); }

void TovAgentH::Accel() {
  if (currentBehavior == nullptr) return;
  const float a = currentBehavior->getVar("AmpMod", 1);
  // Right after a switch the new motion starts slowly.
  const float b = currentBehavior == previousBehavior && a >= 0.2f ? std::min(1.0f, (a + 0.1f) * 1.2f) : 0.2f;
  currentBehavior->setVar("AmpMod", b);
}

void TovAgentH::Brake() {
  if (currentBehavior == nullptr) return;
  const float a = previousBehavior != nullptr ? previousBehavior->getVar("AmpMod", 1) : 1.0f;
  const float b = (a - 0.1f) / 1.3f;
  currentBehavior->setVar("AmpMod", b < 0.2f ? 0.0f : b);
}

void TovAgentH::DoKickGoalie(Vector, int) {
  if (currentBehavior == nullptr || !currentBehavior->finished() || forwardKick == nullptr) return;
  const bool leftFoot =
      forwardKick->lateralDeviationFromBallTo(Types::RFOOT) > forwardKick->lateralDeviationFromBallTo(Types::LFOOT);
  switchTo(currentBehavior, leftFoot ? forwardKickKungFuLeft5 : forwardKickKungFuRight5);
}

}  // namespace agent
