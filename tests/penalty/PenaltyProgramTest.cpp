// The built penaltyagent against a scripted server.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "support/AgentProcess.h"
#include "support/FakeServer.h"
#include "support/PerceptionFiles.h"

namespace {

using namespace std::chrono_literals;

// Starts the real program as a child process, lets it connect to a local server and replays
// recorded perceptions to it, rewritten for number 1 on the left side.
TEST(PenaltyProgram, NumberOneConnectsBeamsAndAnswersEveryCycle) {
#ifndef PENALTYAGENT_PATH
  GTEST_SKIP() << "penaltyagent not built";
#else
  const std::vector<std::string> messages = readPerceptionFile("perceptions-type0.txt");
  FakeServer server;
  AgentProcess player({"-t", "Test", "-u", "1", "-p", std::to_string(server.port())}, PENALTYAGENT_PATH);
  const int c = server.acceptClient(10000ms);
  ASSERT_GE(c, 0) << player.err();
  ASSERT_TRUE(server.receivePayload(c));
  // This single perception is followed by two replies, the init message and then the beam, so both
  // are read before the replay starts.
  server.sendMessage(c, withUnumAndTeam(messages[0], 1, "left"));
  EXPECT_EQ(server.receiveMessage(c), "(init (unum 1) (teamname Test))(syn)");
  const std::string beam = server.receiveMessage(c).value_or("");
  EXPECT_EQ(beam.rfind("(beam ", 0), 0u) << beam;

  // The replay begins at index 0 again, so the first message is sent twice: once for the handshake
  // and once as an ordinary cycle.
  for (std::size_t i = 0; i < messages.size(); ++i) {
    ASSERT_TRUE(server.sendMessage(c, withUnumAndTeam(messages[i], 1, "left")));
    const auto reply = server.receiveMessage(c);
    ASSERT_TRUE(reply) << "no reply to message " << i << "\n" << player.err();
    ASSERT_GE(reply->size(), 5u);
    EXPECT_EQ(reply->substr(reply->size() - 5), "(syn)") << i;
  }
  // With one reply read per message, silence here shows that the agent sent no extra ones.
  EXPECT_TRUE(server.noMessageFor(c, 100ms));

  // Losing the server must end the program by itself, with status 1 and a message on its error
  // output.
  server.closeClient(c);
  const auto status = player.waitExit(2000ms);
  ASSERT_TRUE(status);
  EXPECT_EQ(*status, 1);
  EXPECT_NE(player.err().find("connection to the server lost"), std::string::npos) << player.err();
#endif
}

}  // namespace
