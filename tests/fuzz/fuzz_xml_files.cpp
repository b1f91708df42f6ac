// The XML readers: robot model, behaviour files (keyframe, step and oscillator
// kinds) and the set-play declaration and definition. Input byte 0 chooses the
// file (and the keyframe reader's flag), the rest is its content, read through
// the embedded data map. Every one of these readers ends the process on a
// broken file and none has an entry that reports instead, so each is read in a
// forked child; an exception out of a reader counts as the program's start-up
// failure (status 1), as in the program's entry.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>

#include "FuzzSupport.h"
#include "geometry/Singleton.h"
#include "physics/AgentModel.h"
#include "skills/Behavior.h"
#include "skills/MDLParser.h"
#include "strategy/KickOffToGoalSetplay.h"
#include "support/RobotSetup.h"

namespace {

const char* const kFiles[] = {
    "nao0.xml",
    "movs/zero/ZeroKick2.xml",
    "setplays/declaration/passAndKick.xml",
    "setplays/definition/passAndKick.xml",
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::keepArtifactsInBuildTree(argc, argv);
  testing_support::loadRobot(0);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const int which = data[0] % 4;
  const bool flag = (data[0] >> 2) & 1;
  fuzz::ScopedResource file(kFiles[which], data + 1, size - 1);
  fuzz::runForked([&] {
    try {
      if (which == 0) {
        AgentModel& model = Singleton<AgentModel>::getInstance();
        model.initialize(kFiles[0], 0, *agent::res);
      } else if (which == 1) {
        std::unique_ptr<Behavior> behaviour(MDLParser::parse(*agent::res, kFiles[1], flag));
      } else {
        agent::KickOffToGoalSetplay setplay;
      }
    } catch (const std::exception&) {
      std::exit(1);
    }
  });
  return 0;
}
