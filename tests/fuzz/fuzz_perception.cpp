// The S-expression layer, the perception parser and the world update behind
// it. The input is one or more whole messages, one per line, fed in turn to a
// fresh world state of a robot of type 0.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "agent/MessageParser.h"
#include "agent/SexpParser.h"
#include "support/RobotSetup.h"
#include "world/WorldState.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::keepArtifactsInBuildTree(argc, argv);
  testing_support::loadRobot(0);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);

  // The bare S-expression layer sees the whole input, line ends and all.
  static SexpParser sexp;
  sexp.parse(input.data(), input.size());

  WorldState ws;
  MessageParser parser{ws};
  std::size_t start = 0;
  while (start <= input.size()) {
    std::size_t end = input.find('\n', start);
    if (end == std::string::npos) end = input.size();
    parser.parseMessage(input.substr(start, end - start));
    start = end + 1;
  }
  return 0;
}
