// The team say message decoder and its merge into the world state. The input
// is the heard text itself, any bytes and any length; the world state is that
// of player 6 of the left side at a fixed time, so that a text's check
// character can be right.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "FuzzSupport.h"
#include "agent/AgentComm.h"
#include "agent/AgentMessage.h"
#include "geometry/Singleton.h"
#include "world/GameState.h"
#include "world/WorldState.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::keepArtifactsInBuildTree(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static AgentComm& comm = Singleton<AgentComm>::getInstance();
  static WorldState& ws = Singleton<WorldState>::getInstance();
  ws.unum = 6;
  ws.gameState->side = 1;
  ws.gameTime = 12.3f;
  ws.gameState->gameTime = 12.3f;

  const std::string text(reinterpret_cast<const char*>(data), size);
  std::unique_ptr<AgentMessage> message(comm.decode(text));
  if (message) ws.updateWorldStateWithComm(message.get());
  comm.checkAuthentication(text);
  return 0;
}
