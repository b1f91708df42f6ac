#include "agent/SharedObjects.h"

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

bool stdoutIsRewardChannel() { return rewardChannel; }
void setStdoutIsRewardChannel(bool on) { rewardChannel = on; }
std::FILE* textOutput() { return rewardChannel ? stderr : stdout; }

}  // namespace agent
