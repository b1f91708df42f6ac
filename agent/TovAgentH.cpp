#include "agent/TovAgentH.h"

namespace agent {

TovAgentH::TovAgentH(const std::string& modelFile, const unsigned& robotType, const std::string& teamName,
                     const unsigned& uniformNumber, const std::string& host, int port, Vector3f* beamPosition,
                     bool /*optimize*/, const std::string& optimisationHost, const std::string& optimisationType)
    : HumanoidAgent(modelFile, robotType, teamName, uniformNumber, host, port, beamPosition),
      optName(optimisationHost),
      optType(optimisationType) {}

}  // namespace agent
