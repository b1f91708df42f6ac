#ifndef AGENT_AGENTCOMM_H
#define AGENT_AGENTCOMM_H

#include <string>

#include "agent/AgentMessage.h"

// Codec of the 20-character team say message; one per process (Singleton<AgentComm>).
// TEMPORARY, replaced by "Team say messages, shot and goal queries, in-world localisation":
// decode recognises nothing yet.
class AgentComm {
 public:
  AgentComm() {}
  AgentMessage* decode(const std::string& text);
};

#endif
