/*
 * Builds a real agent by playing the server's half of its connection, then lets a test replace the
 * agent's shot queries. While a query's script flag is off, the base class still answers it.
 */
#include "support/ScriptedAgent.h"

#include <string>
#include <thread>
#include <vector>

#include "support/FakeServer.h"
#include "support/PerceptionFiles.h"

ScriptedAgent* ScriptedAgent::build(unsigned robotType, unsigned unum) {
  static FakeServer* server = new FakeServer();
  static const std::vector<std::string> lines = readPerceptionFile("perceptions-type0.txt");
  // The answering side needs its own thread because the constructor below connects from this one.
  // Capturing by reference is sound only because the join comes before build returns.
  std::thread serverSide([&] {
    const int client = server->acceptClient();
    if (client < 0) return;
    server->receiveMessage(client);
    server->sendMessage(client, withUnumAndTeam(lines.at(0), static_cast<int>(unum), "left"));
  });
  auto* a = new ScriptedAgent("nao" + std::to_string(robotType) + ".xml", robotType, "Test", unum, "127.0.0.1",
                              server->port(), nullptr, false, "", "default");
  serverSide.join();
  return a;
}

bool ScriptedAgent::opponentShot(float* t) {
  if (!scriptShot) return TovAgentH::opponentShot(t);
  *t = shotTime;
  return shot;
}

int ScriptedAgent::shotInterception(float* q) {
  if (!scriptInterception) return TovAgentH::shotInterception(q);
  *q = crossingDistance;
  return crossing;
}

bool ScriptedAgent::goalCovered() { return scriptCovered ? covered : TovAgentH::goalCovered(); }
