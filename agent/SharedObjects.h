#ifndef AGENT_SHAREDOBJECTS_H
#define AGENT_SHAREDOBJECTS_H

#include <cstdio>

class StatusWindow;
class MidLevelSkills;
class TacticalMapLogger;
class WorldState;
class AgentModel;
class Logger;
class Actions;
class JointControl;
class LoggerMatlab;
class ServerComm;
class LocalizerV2;
class Field;

// The process-wide objects, published once by initGlobalVariables and null
// before. Library code reaches the same objects through Singleton<T>, so that
// it also works in unit tests that never run the program's entry.
namespace agent {

extern StatusWindow* sw;
extern MidLevelSkills* mls;
extern TacticalMapLogger* tacticalMap;
extern WorldState* worldState;
extern AgentModel* model;
extern Logger* logger;
extern Actions* actions;
extern JointControl* jointControl;
extern LoggerMatlab* loggerM;
extern ServerComm* simcom;
extern LocalizerV2* localizer;
extern Field* field;

// Creates the shared objects in their fixed order and publishes each pointer
// right after; starts the status window last when it is asked for.
void initGlobalVariables(bool showWindow, bool debugControls);

// True while an outside optimiser reads rewards from standard output
// ("--high-level-optimize"); other text must then go to standard error.
bool stdoutIsRewardChannel();
void setStdoutIsRewardChannel(bool on);
// Where ordinary progress text goes: stdout, or stderr while stdout carries rewards.
std::FILE* textOutput();

}  // namespace agent

#endif
