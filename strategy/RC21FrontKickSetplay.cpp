#include "strategy/RC21FrontKickSetplay.h"

#include "geometry/Singleton.h"
#include "strategy/KickOffRunScheme.h"
#include "strategy/Strategy.h"
#include "world/Player.h"
#include "world/GameState.h"
#include "world/WorldState.h"
#include "world/GameConditions.h"

namespace agent {

RC21FrontKickSetplay::RC21FrontKickSetplay() : passTarget(12, 1.6f) {
  for (Vector& target : receiverTargets) target = passTarget;
  addParticipant(6, -0.6f, -0.2f, -16);
  addParticipant(8, -0.5f, 5, 0);
  addParticipant(9, -1, 6, 0);
  addParticipant(10, -3.5f, 7, 0);
  addParticipant(11, -4.5f, -8, 0);
  addParticipant(7, -8, -3.8f, 0);
}

bool RC21FrontKickSetplay::finished() {
  const float goalLine = GameConditions().length / 2;
  return setplayTime() > 35 || ballX() > goalLine || ballX() < -7 || ownX() > goalLine;
}

void RC21FrontKickSetplay::reset() {
  passerStage = 0;
  kickerStage = 0;
  supportStage = 0;
  started = false;
}

float RC21FrontKickSetplay::priority() {
  // Two goals behind, the dynamic kick-off takes over.
  const GameState* game = Singleton<WorldState>::getInstance().gameState;
  if (game->ourScore - game->theirScore < -1) return 0;
  return 60000000;
}

void RC21FrontKickSetplay::updateBeamPos() {
  reset();
  const int n = ownNumber();
  if (n >= 8 && n <= 11) chooseLane(receiverTargets[n - 8]);
}

namespace {

// Receivers set off when they see the kicker lift its right foot.
bool kickerLiftsItsFoot() {
  const Player* kicker = Singleton<WorldState>::getInstance().getTovariansPlayer(6);
  return kicker != nullptr && kicker->rightFoot.seen && kicker->rightFoot.position.z > 0.15f;
}

// Our passes lift the foot only about 0.08-0.10 m: a receiver that sees the
// ball gone forward without that signal plays on instead of standing until
// the set play ends. (Starting the run then instead brought the type-4
// runners down on the turn back to a ball that lies behind them.)
bool ballLeftWithoutTheSignal() { return Singleton<WorldState>::getInstance().ballSeenPosition.x > 0.2f; }

}  // namespace

bool RC21FrontKickSetplay::execute(TovAgentH& agent) {
  static Vector SecondTarget(0, 0);
  static int initTimeState1 = 0;
  Singleton<Strategy>::getInstance();
  return KickOffRunScheme::execute(agent, *this, started, passTarget, kickerLiftsItsFoot,
                                   KickOffRunScheme::RunMemory{SecondTarget, initTimeState1}, true,
                                   ballLeftWithoutTheSignal);
}

}  // namespace agent
