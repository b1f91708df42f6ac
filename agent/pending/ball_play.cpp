// PLACEHOLDER, replaced by "Playing the ball: who plays it, walk-integrated kicks, pushing, field player":
// every operation here does nothing and gives a neutral result.
#include <ostream>

#include "agent/TovAgentH.h"

namespace agent {

// Gives the ball-playing operations of TovAgentH empty bodies, so calling them moves nothing and
// changes no state. The yes-or-no decisions answer false, which sends a caller that branches on
// them down its declining path.
void TovAgentH::BehaveNormalPlayer() {}
void TovAgentH::dovik(Vector, float) {}
bool TovAgentH::doActiveBehavior3(int) { return false; }
bool TovAgentH::decideIfRequestPass() { return false; }
bool TovAgentH::decideUseSlowKick(Vector) { return false; }
bool TovAgentH::decideUseFastKick(Vector) { return false; }
// The three reference arguments stay as the caller set them, so they carry no result after the
// false return.
bool TovAgentH::decideUseSprintKick(float&, Vector&, bool&, Vector, float) { return false; }
// A default Vector comes back with no separate sign of failure, so a caller cannot tell it from a
// chosen target.
Vector TovAgentH::decideWhichBallTarget() { return Vector(); }
void TovAgentH::goToShootPointChallenge(Vector, Vector, float, bool, bool) {}
Vector TovAgentH::calculateBestApproachPosition() { return Vector(); }
// The four reference arguments are neither read nor written.
bool TovAgentH::checkVectorIntersection(Vector&, Vector&, Vector&, Vector&) { return false; }
void TovAgentH::checkFoul() {}
void TovAgentH::slowLongKick(Vector) {}
void TovAgentH::passMediumKick(Vector) {}
void TovAgentH::passMediumKick_type2(Vector) {}
void TovAgentH::passMediumKick_type0_4(Vector) {}
void TovAgentH::zelmo_kick(Vector) {}
void TovAgentH::kickSetplay() {}
void TovAgentH::kickToTargetChallenge(Vector, float) {}
void TovAgentH::kickToTargetChallenge2018(Vector, float, float) {}
void TovAgentH::kickToGoalGermanOpenChallenge(Vector) {}
void TovAgentH::kickToGoalGermanOpenChallenge(Vector, const KickParameters&) {}
void TovAgentH::kickToGoalChallenge(Vector) {}
void TovAgentH::superKickWithDirection(Vector) {}
void TovAgentH::superKickWithDirection(Vector, const KickParameters&) {}
void TovAgentH::moveBalltoTarg(Vector, float, bool, bool, float) {}

}  // namespace agent
