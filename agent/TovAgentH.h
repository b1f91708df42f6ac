#ifndef AGENT_TOVAGENTH_H
#define AGENT_TOVAGENTH_H

// STAND-IN, replaced by "Agent class: construction, per-cycle thinking,
// set-play framework, falls".
// Builds no behaviours, so its behaviour members stay null and it thinks with
// the base class's head control only.

#include <string>

#include "agent/HumanoidAgent.h"

namespace agent {

class TovAgentH : public HumanoidAgent {
 public:
  TovAgentH(const std::string& modelFile, const unsigned& robotType, const std::string& teamName,
            const unsigned& uniformNumber, const std::string& host, int port, Vector3f* beamPosition,
            bool optimize, const std::string& optName, const std::string& optType);

  std::string optName;
  std::string optType;
};

}  // namespace agent

#endif
