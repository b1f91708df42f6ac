// Team say message each cycle of a player's turn, and the goalkeeper's shot queries.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "agent/AgentComm.h"
#include "geometry/Singleton.h"
#include "world/WorldState.h"

namespace {

// Times a round trip through the message text, the merge of a message into a world and two shot
// queries on a fixed scene. fullMessage builds the message the first two work on, with ball, self,
// one other player and a pass filled in. The round trip uses the singleton world, while the other
// two each keep a static world of their own.
AgentMessage fullMessage() {
  AgentMessage m(1);
  m.setBallPosition(Vector3f(3.2f, -1.7f, 0));
  m.setBallVelocity(Vector3f(0.4f, 0.1f, 0));
  m.setBallConfidence(6);
  m.setSelfId(4);
  m.setSelfPosition(Vector3f(-2, 1.5f, 0.5f));
  m.setSelfOrientation(37);
  PlayerInfo p;
  p.id = 8;
  p.team = 1;
  p.confidence = 5;
  p.position = Vector3f(4, 2, 0);
  m.addPlayerInfo(p);
  m.setPassPlayer(9);
  m.setPassPosition(Vector(8, -3));
  return m;
}

void BM_EncodeDecode(benchmark::State& state) {
  WorldState& ws = Singleton<WorldState>::getInstance();
  ws.gameTime = 123.4f;
  ws.gameState->side = 1;
  AgentComm& comm = Singleton<AgentComm>::getInstance();
  const AgentMessage m = fullMessage();
  for (auto _ : state) {
    const std::string text = comm.encode(m);
    // The caller owns the decoded message, so freeing it is part of the timed round trip.
    std::unique_ptr<AgentMessage> d(comm.decode(text));
    benchmark::DoNotOptimize(d.get());
  }
}
BENCHMARK(BM_EncodeDecode);

void BM_Merge(benchmark::State& state) {
  static WorldState ws;
  AgentMessage m = fullMessage();
  for (auto _ : state) {
    // Zeroed before each merge, so that confidence left by the previous iteration cannot influence
    // this one.
    ws.ball->confidence = 0;
    ws.getTovariansPlayer(5)->confidence = 0;
    ws.getOpponentPlayer(9)->confidence = 0;
    ws.updateWorldStateWithComm(&m);
  }
}
BENCHMARK(BM_Merge);

void BM_ShotQueries(benchmark::State& state) {
  static WorldState ws;
  ws.setSide("left");
  ws.setUnum(1);
  ws.me->position = Vector3f(-14.2f, 0.1f, 0.5f);
  ws.me->orientation = 5;
  // The line from here to finalPosition passes the keeper's x = -14.2 at y = -0.04, 0.14 from
  // where it stands, and crosses x = -15 at y = -0.2.
  ws.ball->position = Vector3f(-9, 1, 0.04f);
  ws.ball->finalPosition = Vector3f(-16, -0.4f, 0.04f);
  float t = 0, d = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(ws.isOpponentShot(&t));
    benchmark::DoNotOptimize(ws.getShortestFallShotInterception(&d));
  }
}
BENCHMARK(BM_ShotQueries);

}  // namespace

BENCHMARK_MAIN();
