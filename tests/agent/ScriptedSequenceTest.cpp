// A player through before kick-off, our kick-off, play on, their goal kick
// and our goal against the scripted server: the goal beams it to its
// formation point, and it speaks only in its turn.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "agent/TovAgentH.h"
#include "geometry/Singleton.h"
#include "support/FakeServer.h"
#include "support/PerceptionFiles.h"
#include "world/GameState.h"
#include "world/WorldState.h"

namespace {

// Replaces the first "(pm ...)" and "(t ...)" groups, each from its '(' up to the next ')'; a
// group that is not there is left out. The blank in "(t " keeps the search from matching "(time ".
// With "PlayOn" and 0.02, "(t 0.00)(pm BeforeKickOff)" becomes "(t 0.020000)(pm PlayOn)".
std::string withMode(std::string message, const std::string& mode, float gameTime) {
  const std::size_t pm = message.find("(pm ");
  if (pm != std::string::npos) message.replace(pm, message.find(')', pm) - pm + 1, "(pm " + mode + ")");
  const std::size_t t = message.find("(t ");
  if (t != std::string::npos) message.replace(t, message.find(')', t) - t + 1, "(t " + std::to_string(gameTime) + ")");
  return message;
}

TEST(ScriptedSequence, HandlersBeamAndSayThroughAGame) {
  const std::vector<std::string> lines = readPerceptionFile("perceptions-type0.txt");
  ASSERT_GE(lines.size(), 60u);
  FakeServer server;
  int client = -1;
  // The server's side gets its own thread so that it can accept, read the scene request and answer
  // with the first message while the constructor runs on the main thread.
  std::thread serverSide([&] {
    client = server.acceptClient();
    if (client < 0) return;
    server.receiveMessage(client);
    server.sendMessage(client, withUnumAndTeam(lines[0], 6, "left"));
  });
  auto* a = new agent::TovAgentH("nao0.xml", 0, "Test", 6, "127.0.0.1", server.port(), nullptr, false, "",
                                 "default");
  // After the join the client number can be read here without a race, and all further server calls
  // come from this thread.
  serverSide.join();
  ASSERT_GE(client, 0);
  a->startupExchange();
  ASSERT_TRUE(server.receiveMessage(client));  // init
  ASSERT_TRUE(server.receiveMessage(client));  // beam

  struct Phase {
    const char* mode;
    int cycles;
    int expected;
  };
  const Phase phases[] = {{"BeforeKickOff", 12, GameState::BEFORE_KICKOFF},
                          {"KickOff_Left", 10, GameState::OUR_KICKOFF},
                          {"PlayOn", 12, GameState::PLAY_ON},
                          {"goal_kick_right", 10, GameState::THEIR_GOAL_KICK},
                          {"Goal_Left", 2, GameState::OUR_GOAL}};
  WorldState& ws = Singleton<WorldState>::getInstance();
  std::size_t line = 1;
  float gameTime = 0;
  int says = 0;
  bool beamedAfterGoal = false;
  for (const Phase& p : phases) {
    for (int i = 0; i < p.cycles; ++i, ++line) {
      SCOPED_TRACE(testing::Message() << p.mode << " cycle " << i);
      // The game clock stands still before kick-off and then moves on 0.02 s each cycle.
      if (p.expected != GameState::BEFORE_KICKOFF) gameTime += 0.02f;
      ASSERT_TRUE(server.sendMessage(client, withUnumAndTeam(withMode(lines[line], p.mode, gameTime), 6, "left")));
      a->runOneCycle();
      const auto reply = server.receiveMessage(client);
      ASSERT_TRUE(reply);
      EXPECT_EQ(ws.gameState->playMode, p.expected);
      const bool said = reply->find("(say ") != std::string::npos;
      // Checked in both directions: the player must speak in its turn and be silent outside it.
      EXPECT_EQ(said, ws.canCommunicate()) << *reply;
      says += said ? 1 : 0;
      if (p.expected == GameState::OUR_GOAL) {
        EXPECT_EQ(a->currentBehavior, a->zeroPosition);
        // The beam may come in either of the two goal cycles, so it is gathered here and checked
        // after the loop.
        beamedAfterGoal = beamedAfterGoal || reply->find("(beam ") != std::string::npos;
      }
      EXPECT_EQ(reply->substr(reply->size() - 5), "(syn)");
    }
  }
  // Without this, a player that never gets a turn and never speaks would pass the comparison in
  // the loop.
  EXPECT_GT(says, 0);
  EXPECT_TRUE(beamedAfterGoal);
  EXPECT_FALSE(ws.setplayRunning);
}

}  // namespace
