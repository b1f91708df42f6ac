// The play-mode step of think(); the penalty build links its own in place of
// this file.
#include "agent/TovAgentH.h"
#include "geometry/Singleton.h"
#include "world/GameState.h"
#include "world/WorldState.h"

namespace agent {

void TovAgentH::decideByPlayMode() {
  switch (handlerForPlayMode(Singleton<WorldState>::getInstance().gameState->playMode)) {
    case PlayModeHandler::PlayOn:
      BehavePlayOn();
      break;
    case PlayModeHandler::PlayOff:
      BehavePlayOff();
      break;
    case PlayModeHandler::BeforeKickOff:
      BehaveBeforeKickOff();
      break;
  }
}

}  // namespace agent
