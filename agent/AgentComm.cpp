#include "agent/AgentComm.h"

AgentMessage* AgentComm::decode(const std::string&) { return nullptr; }
