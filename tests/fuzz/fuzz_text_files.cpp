// The text readers: strategy file, formation file, the three walk matrix
// files, the omnidirectional kick's parameter table and the two kick
// approximator files. Input byte 0 chooses the file, the rest is its content,
// read through the embedded data map. The strategy reader ends the process on a
// broken file and has no entry that reports instead, so the strategy and
// formation files are read in a forked child (which also runs one strategy
// decision on what it read); the others report and go on, in this process.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "geometry/LinearFunctionApproximator.h"
#include "geometry/MatrixMxN.h"
#include "skills/OmniDirectionalKick.h"
#include "skills/OmniWalkZMP.h"
#include "skills/PreviewWalkCommon.h"
#include "strategy/Strategy.h"
#include "support/RobotSetup.h"

namespace {

const char* const kFiles[] = {
    "strategy.conf.3D",
    "formations/RoboCup2017_PlayOn.conf",
    "movs/matrices.txt",
    "skills/OmniWalk/matrices.txt",
    "skills/WalkEngine/config/matrices19.txt",
    "movs/parametrosOmnikick.txt",
    "movs/type4/kick/oKick20RightRPF8Ver2_weights.txt",
    "movs/type4/kick/oKick20RightRPF8Ver2_bias.txt",
};
constexpr std::size_t kCount = sizeof kFiles / sizeof kFiles[0];

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::keepArtifactsInBuildTree(argc, argv);
  testing_support::loadRobot(0);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t which = data[0] % kCount;
  fuzz::ScopedResource file(kFiles[which], data + 1, size - 1);
  switch (which) {
    case 0:
    case 1:
      fuzz::runForked([] {
        Strategy strategy(*agent::res);
        strategy.situation = 3;
        strategy.CallStrategy();
      });
      break;
    case 2: {
      OmniWalkZMP walk;
      walk.load(kFiles[which], *agent::res);
      break;
    }
    case 3:
    case 4: {
      MatrixMxN A(3, 3), B(3, 1), C(1, 3), Gp(1, 51), Kp(1, 4);
      PreviewWalkCommon::loadMatrices(kFiles[which], *agent::res, A, B, C, Gp, Kp);
      break;
    }
    case 5: {
      OmniDirectionalKick kick;
      kick.init();
      break;
    }
    default: {
      LinearFunctionApproximator approximator;
      approximator.getExpectation(0.0);
      approximator.getExpectation(7.5);
      break;
    }
  }
  return 0;
}
