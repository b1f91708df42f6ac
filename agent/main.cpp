// Program entry of teamagent and penaltyagent.
#include <cstdio>
#include <exception>
#include <string>

#include "agent/CommandLine.h"
#include "agent/SharedObjects.h"
#include "agent/TovAgentH.h"
#include "geometry/Vector3f.h"

namespace {

#ifdef PENALTY_BUILD
const char* const kProgram = "penaltyagent";
#else
const char* const kProgram = "teamagent";
#endif

// A parse status of zero or more ends the program with that value as its exit code; a negative one
// lets the start-up go on.
int play(int argc, char** argv) {
  CommandLine options;
  const int status = options.parse(argc, argv);
  if (status >= 0) return status;

  agent::initGlobalVariables(options.showWindow, options.debugControls);

  // Made once and kept for the life of the process, like the agent itself.
  Vector3f* beam = options.hasBeam ? new Vector3f(options.beam) : nullptr;
  const unsigned robotType = static_cast<unsigned>(options.robotType);
  const unsigned uniformNumber = static_cast<unsigned>(options.uniformNumber);
  auto* player = new agent::TovAgentH(options.modelFile(), robotType, options.teamName, uniformNumber, options.host,
                                      options.port, beam, options.optimize, options.optHost, options.optType);
  // Set after construction because the constructor call does not pass it, and before run() so that
  // the player already has it when it starts.
  player->shootout = options.shootout;
  player->run();
}

}  // namespace

// Last stop for exceptions: whatever escapes the start-up or the run is reported on stderr and
// becomes exit code 1.
int main(int argc, char** argv) {
  try {
    return play(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", kProgram, e.what());
  } catch (...) {
    std::fprintf(stderr, "%s: unexpected error\n", kProgram);
  }
  return 1;
}
