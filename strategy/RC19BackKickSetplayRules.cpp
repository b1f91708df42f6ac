/*
 * Supplies the end conditions, the per-run reset and the lane choice before the kick-off.
 * updateBeamPos() resets first, so each request for a beam position starts the play afresh.
 */
#include "strategy/RC19BackKickSetplay.h"
#include "world/GameConditions.h"

namespace agent {

bool RC19BackKickSetplay::finished() {
  const float goalLine = GameConditions().length / 2;
  return setplayTime() > 35 || ballX() > goalLine || ballX() < -7 || ownX() > goalLine;
}

void RC19BackKickSetplay::reset() {
  passerStage = 0;
  kickerStage = 0;
  supportStage = 0;
  started = false;
}

float RC19BackKickSetplay::priority() { return 20000000; }

void RC19BackKickSetplay::updateBeamPos() {
  reset();
  const int n = ownNumber();
  // Number 8 maps to index 0, 11 to index 3.
  if (n >= 8 && n <= 11) chooseLane(receiverTargets[n - 8]);
}

}  // namespace agent
