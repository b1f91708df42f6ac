// The constructor stands alone here: the penalty build links its own.
#include "strategy/RC19BackKickSetplay.h"

#include "geometry/Singleton.h"
#include "strategy/KickOffRunScheme.h"
#include "strategy/Strategy.h"
#include "world/WorldState.h"

namespace agent {

RC19BackKickSetplay::RC19BackKickSetplay() : passTarget(10, 1.6f) {
  for (Vector& target : receiverTargets) target = passTarget;
  addParticipant(6, -0.6f, -0.2f, -16);
  addParticipant(8, -0.5f, 4, 0);
  addParticipant(9, -1, 5, 0);
  addParticipant(10, -3.5f, 6, 0);
  addParticipant(11, -4.5f, -8, 0);
  addParticipant(7, -6, -3.8f, 0);
}

namespace {

// Receivers set off once the ball is seen on its way forward.
bool ballOnItsWay() {
  const float x = Singleton<WorldState>::getInstance().ballSeenPosition.x;
  return x > 0.2f && x < 2.0f;
}

}  // namespace

bool RC19BackKickSetplay::execute(TovAgentH& agent) {
  static Vector SecondTarget(0, 0);
  static int initTimeState1 = 0;
  Singleton<Strategy>::getInstance();
  return KickOffRunScheme::execute(agent, *this, started, passTarget, ballOnItsWay,
                                   KickOffRunScheme::RunMemory{SecondTarget, initTimeState1});
}

}  // namespace agent
