/*
 * Writes a pose straight into the world state, with no perception involved.
 */
#include "support/OwnPlayerPlacement.h"

#include "world/Player.h"
#include "world/WorldState.h"

namespace testing_support {

void placeMe(WorldState& ws, Vector at, float orientation, const OwnPose& how) {
  Player* me = ws.getMe();
  me->position = Vector3f(at.x, at.y, how.torsoHeight);
  // The head height counts from the ground, not from the torso: 0.5 means z = 0.5.
  if (how.headHeight) me->head.position = Vector3f(at.x, at.y, *how.headHeight);
  if (how.confident) me->confidence = 1;
  me->orientation = orientation;
  ws.myPosition = at;
}

}  // namespace testing_support
