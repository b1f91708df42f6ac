// The networks as the programs load them: teamagent of each playable robot
// type starts without a missing network file, and the neural sprint driven by
// its robot type's network file sends finite joint speeds on every cycle.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "agent/TovAgentH.h"
#include "geometry/Singleton.h"
#include "physics/AgentModel.h"
#include "physics/Joint.h"
#include "skills/NeuralSprint.h"
#include "support/AgentProcess.h"
#include "support/FakeServer.h"
#include "support/PerceptionFiles.h"

namespace {

using namespace std::chrono_literals;
using agent::TovAgentH;

// Runs each robot type against the scripted server in two ways. The first test starts the real
// program as a separate process, feeds it recorded perceptions and searches its output for
// complaints about network files. The second builds the agent inside the test, lets it do nothing
// but sprint, and feeds the speeds it sends back as joint angles, so the network sees a body that
// answers its commands. In both, the first perception must be sent before the init and beam
// replies can be read; from then on each message gets one reply.
class ProgramOfType : public testing::TestWithParam<int> {};

TEST_P(ProgramOfType, TeamagentStartsWithEveryNetworkFile) {
  if (AgentProcess::teamagentPath().empty()) GTEST_SKIP() << "teamagent not built";
  const int type = GetParam();
  // Only type 4 has a recording of its own; types 0 and 2 share the other.
  const std::vector<std::string> messages =
      readPerceptionFile(type == 4 ? "perceptions-type4.txt" : "perceptions-type0.txt");
  FakeServer server;
  AgentProcess player({"-t", "Test", "-u", "9", "-r", std::to_string(type), "-p", std::to_string(server.port())});
  const int c = server.acceptClient();
  ASSERT_GE(c, 0) << player.err();
  const auto scene = server.receiveMessage(c);
  ASSERT_TRUE(scene);
  EXPECT_EQ(*scene, "(scene rsg/agent/nao/nao_hetero.rsg " + std::to_string(type) + ")");
  server.sendMessage(c, withUnumAndTeam(messages.at(0), 9, "left"));
  ASSERT_TRUE(server.receiveMessage(c));  // init
  ASSERT_TRUE(server.receiveMessage(c));  // beam
  // Message 0 went out during the start, so the cycles begin at 1. Waiting for each reply before
  // sending the next keeps both sides in step.
  for (std::size_t i = 1; i < 40; ++i) {
    ASSERT_TRUE(server.sendMessage(c, withUnumAndTeam(messages.at(i), 9, "left")));
    ASSERT_TRUE(server.receiveMessage(c)) << "no reply to message " << i << "\n" << player.err();
  }
  // Closing the connection is what makes the program end. Its output is searched only after the
  // exit, when nothing more can be added to it.
  server.closeClient(c);
  ASSERT_TRUE(player.waitExit(5000ms));
  EXPECT_EQ(player.out().find("WAS NOT FOUND!"), std::string::npos) << player.out();
  EXPECT_EQ(player.out().find("IS NOT A VALID NETWORK FILE!"), std::string::npos) << player.out();
  EXPECT_EQ(player.err().find("WAS NOT FOUND!"), std::string::npos) << player.err();
}

// The agent with its decision step replaced by running the current behaviour.
class SkillOnlyAgent : public TovAgentH {
 public:
  using TovAgentH::TovAgentH;
  // Takes no decision, so the behaviour set by the test stays current for the whole run.
  void think() override {
    if (currentBehavior != nullptr) currentBehavior->execute();
  }
};

// The recorded message with hinge joint `id` reading angles[id] (degrees).
std::string withJointAngles(const std::string& message, const std::vector<float>& angles) {
  const AgentModel& model = Singleton<AgentModel>::getInstance();
  static const std::regex hinge(R"(\(HJ \(n (\w+)\) \(ax [-0-9.eE]+\)\))");
  std::string out;
  auto last = message.cbegin();
  // `last` marks the end of the text copied so far: everything between two hinge readings passes
  // through unchanged, and the tail is added after the loop.
  for (std::sregex_iterator it(message.begin(), message.end(), hinge), end; it != end; ++it) {
    out.append(last, (*it)[0].first);
    const int id = model.getHingeJointId((*it)[1].str());
    // A joint the model does not know, or one beyond the vector, reads 0 degrees.
    const float angle = id >= 0 && id < static_cast<int>(angles.size()) ? angles[id] : 0.0f;
    out += "(HJ (n " + (*it)[1].str() + ") (ax " + std::to_string(angle) + "))";
    last = (*it)[0].second;
  }
  out.append(last, message.cend());
  // The recorded acceleration belongs to another motion than the angles put in here, so the torso
  // reports plain gravity instead.
  return std::regex_replace(out, std::regex(R"(\(ACC \(n torso\) \(a [^)]*\)\))"), "(ACC (n torso) (a 0 0 9.81))");
}

TEST_P(ProgramOfType, SprintSendsFiniteJointSpeedsOnEveryCycle) {
  const unsigned type = static_cast<unsigned>(GetParam());
  const std::vector<std::string> lines =
      readPerceptionFile(type == 4 ? "perceptions-type4.txt" : "perceptions-type0.txt");
  FakeServer server;
  int client = -1;
  // Accepting and answering run beside the constructor below, which connects and is sent its first
  // perception meanwhile. The join comes before `client` is read on this thread.
  std::thread serverSide([&] {
    client = server.acceptClient();
    if (client < 0) return;
    server.receiveMessage(client);
    server.sendMessage(client, withUnumAndTeam(lines.at(0), 7, "left"));
  });
  // Only the constructor's output is captured, as that is where the missing-file message would
  // appear.
  testing::internal::CaptureStdout();
  auto* a = new SkillOnlyAgent("nao" + std::to_string(type) + ".xml", type, "Test", 7, "127.0.0.1", server.port(),
                               nullptr, false, "", "default");
  serverSide.join();
  const std::string printed = testing::internal::GetCapturedStdout();
  ASSERT_GE(client, 0);
  EXPECT_EQ(printed.find("WAS NOT FOUND!"), std::string::npos) << printed;
  a->startupExchange();
  server.receiveMessage(client);  // init
  server.receiveMessage(client);  // beam

  NeuralSprint* s = a->neuralSprint;
  a->currentBehavior = s;
  s->setVar("x", 10);
  s->setVar("y", 2);
  // The target is set before init(), so the sprint starts with it.
  s->init();
  const AgentModel& model = Singleton<AgentModel>::getInstance();
  // The body starts in the sprint's posture and follows the sent speeds one
  // cycle late, as the server's joints do.
  std::vector<float> angles(24, 0.0f), pending(24, 0.0f);
  // The posture table starts at joint 2, hence the shift by two.
  for (int j = 2; j <= 21; ++j) angles[j] = NeuralSprint::kPosture[j - 2];
  int networkCycles = 0;
  for (int k = 0; k < 150; ++k) {
    ASSERT_TRUE(server.sendMessage(client, withUnumAndTeam(withJointAngles(lines.at(10 + k % 250), angles), 7, "left")));
    a->runOneCycle();
    const auto reply = server.receiveMessage(client);
    ASSERT_TRUE(reply) << "cycle " << k;
    if (s->state == 2) ++networkCycles;
    for (int j = 2; j <= 21; ++j) {
      // Applies the speed from the previous reply before this one replaces it, which makes the
      // delay of one cycle. Speeds are in radians per second and a cycle lasts 0.02 s, so a speed
      // of 1 moves the joint by about 1.15 degrees.
      angles[j] += pending[j] * 0.02f * 57.29578f;
      const std::string name = model.getJoint(j)->getEffector();
      // The bracket and the space around the name keep it from matching inside a longer one; the
      // same two characters are skipped when the number is read.
      const std::size_t at = reply->find("(" + name + " ");
      if (at == std::string::npos) {
        // A joint missing from the reply is taken as standing still and does not keep its old
        // speed.
        pending[j] = 0.0f;
        continue;
      }
      const float speed = std::stof(reply->substr(at + name.size() + 2));
      ASSERT_TRUE(std::isfinite(speed)) << "cycle " << k << ": " << *reply;
      pending[j] = speed;
    }
  }
  // Guards against passing without the network: more than 100 of the 150 cycles must have ended in
  // state 2.
  EXPECT_GT(networkCycles, 100);
}

INSTANTIATE_TEST_SUITE_P(NetworkStartup, ProgramOfType, testing::Values(0, 2, 4),
                         [](const testing::TestParamInfo<int>& info) { return "Type" + std::to_string(info.param); });

}  // namespace
