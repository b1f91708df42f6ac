/*
 * Fills the process-wide object pointers from their singletons and picks the stream for ordinary
 * text. The pointers are null until initGlobalVariables runs, so it must come before any code that
 * follows them. The reward flag is separate state and can be set before or after that call.
 */
#include "agent/SharedObjects.h"

#include "agent/Actions.h"
#include "agent/MidLevelSkills.h"
#include "agent/ServerComm.h"
#include "debug/Logger.h"
#include "debug/LoggerMatlab.h"
#include "debug/StatusWindow.h"
#include "debug/TacticalMapLogger.h"
#include "geometry/Singleton.h"
#include "physics/AgentModel.h"
#include "physics/JointControl.h"
#include "world/Field.h"
#include "world/LocalizerV2.h"
#include "world/WorldState.h"

namespace agent {

StatusWindow* sw = nullptr;
MidLevelSkills* mls = nullptr;
TacticalMapLogger* tacticalMap = nullptr;
WorldState* worldState = nullptr;
AgentModel* model = nullptr;
Logger* logger = nullptr;
Actions* actions = nullptr;
JointControl* jointControl = nullptr;
LoggerMatlab* loggerM = nullptr;
ServerComm* simcom = nullptr;
LocalizerV2* localizer = nullptr;
Field* field = nullptr;

namespace {
bool rewardChannel = false;
}

void initGlobalVariables(bool showWindow, bool debugControls) {
  // A constructor run from one of these calls finds null in the pointers assigned further down, so
  // moving a line can change what it sees.
  sw = &Singleton<StatusWindow>::getInstance();
  mls = &Singleton<MidLevelSkills>::getInstance();
  tacticalMap = &Singleton<TacticalMapLogger>::getInstance();
  worldState = &Singleton<WorldState>::getInstance();
  model = &Singleton<AgentModel>::getInstance();
  logger = &Singleton<Logger>::getInstance();
  actions = &Singleton<Actions>::getInstance();
  jointControl = &Singleton<JointControl>::getInstance();
  loggerM = LoggerMatlab::getInstance();
  simcom = &Singleton<ServerComm>::getInstance();
  localizer = &Singleton<LocalizerV2>::getInstance();
  field = &Singleton<Field>::getInstance();
  // Started last, so that whatever it sets off finds the pointers above filled; without
  // showWindow, debugControls has no effect.
  if (showWindow) sw->start(debugControls);
}

bool stdoutIsRewardChannel() { return rewardChannel; }
void setStdoutIsRewardChannel(bool on) { rewardChannel = on; }
// The flag is read at each call, so a caller that keeps the stream misses a later switch.
std::FILE* textOutput() { return rewardChannel ? stderr : stdout; }

}  // namespace agent
