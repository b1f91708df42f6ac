// The learned skills run by the agent against the scripted server: the cycle
// messages of the sprint (robot type 0) and of the sprint with rotation
// (robot type 4, refused by type 0). The decision step is held back so that
// the skill under test stays the current behaviour.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "agent/Actions.h"
#include "agent/TovAgentH.h"
#include "geometry/Singleton.h"
#include "physics/AgentModel.h"
#include "physics/Joint.h"
#include "skills/NeuralSprint.h"
#include "skills/NeuralSprintRot.h"
#include "skills/SYM_MLZ5_R4_C.h"
#include "support/FakeServer.h"
#include "support/PerceptionFiles.h"

namespace {

using agent::TovAgentH;

FakeServer& skillServer() {
  static FakeServer* s = new FakeServer();
  return *s;
}

const std::vector<std::string>& recordedRun(unsigned type) {
  static const std::vector<std::string> t0 = readPerceptionFile("perceptions-type0.txt");
  static const std::vector<std::string> t4 = readPerceptionFile("perceptions-type4.txt");
  return type == 4 ? t4 : t0;
}

// The agent with its decision step replaced by running the current behaviour.
class NeuralSkillAgent : public TovAgentH {
 public:
  using TovAgentH::TovAgentH;
  void think() override {
    if (currentBehavior != nullptr) currentBehavior->execute();
  }
};

// An agent after the start-up exchange; `client` is its connection.
TovAgentH* startedAgent(unsigned type, int& client) {
  std::thread serverSide([&] {
    client = skillServer().acceptClient();
    if (client < 0) return;
    skillServer().receiveMessage(client);
    skillServer().sendMessage(client, withUnumAndTeam(recordedRun(type).at(0), 7, "left"));
  });
  auto* a = new NeuralSkillAgent("nao" + std::to_string(type) + ".xml", type, "Test", 7, "127.0.0.1",
                                 skillServer().port(), nullptr, false, "", "default");
  serverSide.join();
  a->startupExchange();
  skillServer().receiveMessage(client);  // init
  skillServer().receiveMessage(client);  // beam
  return a;
}

// The recorded message with every hinge joint reading `angle(id)` and the
// accelerometer at rest.
template <typename F>
std::string withJoints(const std::string& message, F angle) {
  const AgentModel& model = Singleton<AgentModel>::getInstance();
  static const std::regex hinge(R"(\(HJ \(n (\w+)\) \(ax [-0-9.eE]+\)\))");
  std::string out;
  auto last = message.cbegin();
  for (std::sregex_iterator it(message.begin(), message.end(), hinge), end; it != end; ++it) {
    out.append(last, (*it)[0].first);
    const int id = model.getHingeJointId((*it)[1].str());
    out += "(HJ (n " + (*it)[1].str() + ") (ax " + std::to_string(angle(id)) + "))";
    last = (*it)[0].second;
  }
  out.append(last, message.cend());
  return std::regex_replace(out, std::regex(R"(\(ACC \(n torso\) \(a [^)]*\)\))"), "(ACC (n torso) (a 0 0 9.81))");
}

std::string effector(int joint) { return Singleton<AgentModel>::getInstance().getJoint(joint)->getEffector(); }

// The commands of joints first..last in a reply, in order.
std::string jointCommands(const std::string& reply, int first, int last) {
  std::string out;
  for (int j = first; j <= last; ++j) {
    const std::string key = "(" + effector(j) + " ";
    const std::size_t at = reply.find(key);
    if (at == std::string::npos) return "missing " + effector(j);
    out += reply.substr(at, reply.find(')', at) - at + 1);
  }
  return out;
}

std::string cycleOnce(TovAgentH& a, int client, const std::string& message) {
  EXPECT_TRUE(skillServer().sendMessage(client, withUnumAndTeam(message, 7, "left")));
  a.runOneCycle();
  const auto reply = skillServer().receiveMessage(client);
  EXPECT_TRUE(reply);
  return reply ? *reply : std::string();
}

}  // namespace

TEST(NeuralSkillsInAgent, SprintSendsPostureSpeedsThenNetworkSpeedsEveryThirdCycle) {
  int client = -1;
  TovAgentH* a = startedAgent(0, client);
  ASSERT_GE(client, 0);
  NeuralSprint* s = a->neuralSprint;
  a->currentBehavior = s;
  s->setVar("x", 10);
  s->setVar("y", 4);
  s->init();
  const auto& lines = recordedRun(0);
  std::size_t line = 50;

  // The recorded body stands far from the sprint's posture.
  for (int k = 0; k < 3; ++k) {
    const std::string reply = cycleOnce(*a, client, lines.at(line++));
    EXPECT_EQ(s->state, 0);
    EXPECT_EQ(jointCommands(reply, 2, 21).find("missing"), std::string::npos) << reply;
  }
  // At the posture (a little off, differently every cycle): entered in one
  // cycle, without leg or arm speeds; then the network every third cycle.
  int k = 0;
  auto nearPosture = [&k](int id) {
    if (id < 2 || id > 21) return 0.0f;
    return NeuralSprint::kPosture[id - 2] + 0.1f * static_cast<float>(k % 10) + 0.01f * static_cast<float>(id);
  };
  std::string reply = cycleOnce(*a, client, withJoints(lines.at(line++), nearPosture));
  ASSERT_EQ(s->state, 1);
  EXPECT_EQ(jointCommands(reply, 2, 21), "missing " + effector(2));
  std::string previous;
  for (k = 1; k <= 13; ++k) {
    reply = cycleOnce(*a, client, withJoints(lines.at(line++), nearPosture));
    ASSERT_EQ(s->state, 2);
    const std::string speeds = jointCommands(reply, 2, 21);
    ASSERT_EQ(speeds.find("missing"), std::string::npos) << reply;
    if (k > 1) {
      // Cycles 1, 4, 7, ... evaluate the network; the others repeat.
      if ((k - 1) % 3 == 0)
        EXPECT_NE(speeds, previous) << "cycle " << k;
      else
        EXPECT_EQ(speeds, previous) << "cycle " << k;
    }
    previous = speeds;
  }
}

// The joints follow the sent speeds as the server's do, one cycle late (the
// angle reported with a message does not yet show the speed sent in answer to
// the previous one), so the policy can bring the replayed body into its posture.
TEST(NeuralSkillsInAgent, SprintWithRotationRunsThroughPostureHoldAndWarmUpOnTypeFour) {
  int client = -1;
  TovAgentH* a = startedAgent(4, client);
  ASSERT_GE(client, 0);
  NeuralSprintRot* s = a->neuralSprintRot;
  a->currentBehavior = s;
  s->init();
  const auto& lines = recordedRun(4);
  std::vector<float> angles(24, 0.0f), pending(24, 0.0f);
  auto simulated = [&angles](int id) { return id >= 0 && id < 24 ? angles[id] : 0.0f; };
  int cycles = 0, posture = 0;
  std::size_t line = 10;
  while (s->phase < 2 && cycles < 200) {
    const std::string reply = cycleOnce(*a, client, withJoints(lines.at(line++ % lines.size()), simulated));
    const std::string commands = jointCommands(reply, 2, 23);
    ASSERT_EQ(commands.find("missing"), std::string::npos) << reply;
    for (int j = 2; j <= 23; ++j) {
      angles[j] += pending[j] * 0.02f * 57.29578f;
      const std::size_t at = reply.find("(" + effector(j) + " ");
      pending[j] = std::stof(reply.substr(at + effector(j).size() + 2));
    }
    if (s->gait.state == 0) ++posture;
    ++cycles;
  }
  EXPECT_EQ(s->phase, 2);
  EXPECT_GT(posture, 1);
  EXPECT_EQ(cycles, posture + 32 + 69);
  EXPECT_EQ(s->getVar("lockhead", -1), 0.0f);
  for (int k = 0; k < 5; ++k) {
    const std::string reply = cycleOnce(*a, client, withJoints(lines.at(line++ % lines.size()), simulated));
    EXPECT_EQ(jointCommands(reply, 2, 23).find("missing"), std::string::npos) << reply;
  }
}

TEST(NeuralSkillsInAgent, SprintWithRotationStaysSilentOnTypeZero) {
  int client = -1;
  TovAgentH* a = startedAgent(0, client);
  ASSERT_GE(client, 0);
  NeuralSprintRot* s = a->neuralSprintRot;
  a->currentBehavior = s;
  s->init();
  EXPECT_TRUE(s->finished());
  EXPECT_EQ(Singleton<Actions>::getInstance().message(), "");
  const auto& lines = recordedRun(0);
  for (std::size_t line = 50; line < 60; ++line) {
    const std::string reply = cycleOnce(*a, client, lines.at(line));
    for (int j = 2; j <= 21; ++j) EXPECT_EQ(reply.find("(" + effector(j) + " "), std::string::npos) << reply;
    EXPECT_EQ(reply.substr(reply.size() - 5), "(syn)");
  }
}
