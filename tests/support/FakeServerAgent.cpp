/*
 * Connects a real agent to a scripted server whose side of the handshake runs on a second thread
 * while the agent's constructor runs.
 */
#include "support/FakeServerAgent.h"

#include <string>
#include <thread>
#include <vector>

#include "support/PerceptionFiles.h"

agent::TovAgentH* FakeServerAgent::connect(FakeServer& server, int unum) {
  static const std::vector<std::string> lines = readPerceptionFile("perceptions-type0.txt");
  std::thread serverSide([&] {
    const int c = server.acceptClient();
    if (c < 0) return;
    server.receiveMessage(c);
    server.sendMessage(c, withUnumAndTeam(lines.at(0), unum, "left"));
  });
  auto* a = new agent::TovAgentH("nao0.xml", 0, "Test", unum, "127.0.0.1", server.port(), nullptr, false, "",
                                 "default");
  // The thread holds references to this call's arguments, so it must end before the return.
  serverSide.join();
  return a;
}
