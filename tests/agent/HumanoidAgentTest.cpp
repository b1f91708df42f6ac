// The agent base class driven in-process against the fake server.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "agent/Actions.h"
#include "agent/HumanoidAgent.h"
#include "agent/TovAgentH.h"
#include "debug/StatusWindow.h"
#include "geometry/Singleton.h"
#include "physics/AgentModel.h"
#include "strategy/Strategy.h"
#include "support/FakeServer.h"
#include "support/PerceptionFiles.h"
#include "world/Ball.h"
#include "world/LandMark.h"
#include "world/Player.h"
#include "world/WorldState.h"

namespace {

using namespace std::chrono_literals;

// The recording is read once per process, on the first call. The reference stays valid until exit,
// so callers may keep it or index into it freely.
const std::vector<std::string>& recordedMessages() {
  static const std::vector<std::string> lines = readPerceptionFile("perceptions-type0.txt");
  return lines;
}

// Builds the agent while the fake server takes its scene message and answers
// with the given messages in one write.
class AgentHarness {
 public:
  // Constructing the agent blocks until a first message arrives, so the server's side has to run
  // on its own thread. The lambda captures by reference, which holds only because the thread is
  // joined before the constructor returns. That join also makes client and scene readable without
  // a lock.
  AgentHarness(unsigned unum, Vector3f* beam, std::vector<std::string> first, unsigned robotType = 0) {
    std::thread serverSide([&] {
      client = server.acceptClient();
      if (client < 0) return;
      // A scene message that never came turns into an empty string, so it shows up as a failed
      // comparison in the test and not as an exception on the server thread.
      scene = server.receiveMessage(client).value_or("");
      server.sendMessages(client, first);
    });
    agent = std::make_unique<agent::TovAgentH>("nao" + std::to_string(robotType) + ".xml", robotType, "Test", unum,
                                               "127.0.0.1", server.port(), beam, false, "localhost", "");
    serverSide.join();
  }

  // A recorded message with its own clock value, so parses can be counted.
  static std::string message(int i) {
    // The number 6 and the left side are written in whatever unum the harness was built with. An
    // index beyond the recording throws from at().
    return withUnumAndTeam(recordedMessages().at(static_cast<std::size_t>(i)), 6, "left");
  }

  // Members are destroyed in reverse order, so the agent goes first while the server it is
  // connected to still exists. Keep the server declared ahead of the agent.
  FakeServer server;
  int client = -1;
  std::string scene;
  std::unique_ptr<agent::TovAgentH> agent;
};

// The passer's beam as configured. The strategy file writes its y as "-0.0",
// which reads as negative zero, so the negated y goes out as "0".
std::string passerBeamText(const Strategy& s) {
  // The configured numbers are checked first, so an edited strategy file fails here with the value
  // that changed and not as an unexplained beam text later.
  EXPECT_EQ(s.passerNumber, 6);
  EXPECT_EQ(s.passerBeam[0], -10);
  EXPECT_EQ(s.passerBeam[1], 0);
  EXPECT_EQ(s.passerBeam[2], 0);
  // A separate Actions object formats the beam with the same code as the agent, without touching
  // the singleton's pending cycle message.
  Actions probe;
  probe.Beam(s.passerBeam[0], s.passerBeam[1], s.passerBeam[2]);
  EXPECT_TRUE(probe.message() == "(beam -10 -0 0)" || probe.message() == "(beam -10 0 0)") << probe.message();
  return probe.message() + "(syn)";
}

TEST(HumanoidAgent, ConstructionSendsTheSceneAndWaitsForTheFirstMessage) {
  AgentHarness h(0, nullptr, {AgentHarness::message(0)});
  EXPECT_EQ(h.scene, "(scene rsg/agent/nao/nao_hetero.rsg 0)");
  EXPECT_EQ(h.agent->unum, 1u);  // 0 requests 1
  EXPECT_EQ(Singleton<WorldState>::getInstance().teamName, "Test");
  EXPECT_EQ(Singleton<WorldState>::getInstance().strategy, h.agent->strategy);
  // WorldState is a singleton that outlives every harness, so the count is 0 only if no earlier
  // test in the same process has parsed a message.
  EXPECT_EQ(Singleton<WorldState>::getInstance().cycle, 0);  // not parsed before run
}

TEST(HumanoidAgent, StartupDrainParsesEverythingThenSendsInitAndBeam) {
  // One to three messages wait at start-up. With extra = 2 the cycle count must rise by 3, yet
  // only one init and one beam may go out. The count is compared as a difference because the
  // singleton carries it over from one round to the next.
  for (int extra = 0; extra <= 2; ++extra) {
    SCOPED_TRACE(extra);
    const int before = Singleton<WorldState>::getInstance().cycle;
    std::vector<std::string> first;
    for (int i = 0; i <= extra; ++i) first.push_back(AgentHarness::message(i));
    AgentHarness h(6, nullptr, first);
    h.agent->startupExchange();
    EXPECT_EQ(Singleton<WorldState>::getInstance().cycle - before, extra + 1);
    EXPECT_EQ(h.server.receiveMessage(h.client), "(init (unum 6) (teamname Test))(syn)");
    EXPECT_EQ(h.server.receiveMessage(h.client), passerBeamText(*h.agent->strategy));
    EXPECT_TRUE(h.server.noMessageFor(h.client, 50ms));
    // The beam position is kept in the singleton, so it is cleared to keep this agent's place from
    // reaching the next one.
    Singleton<WorldState>::getInstance().beamPosition = nullptr;
  }
}

TEST(HumanoidAgent, BeamPositions) {
  Vector3f given(1, 2, 30);
  struct Case {
    unsigned unum;
    Vector3f* beam;
    std::string text;  // empty: the strategic position before kick-off
  };
  // The given beam (1, 2, 30) goes out as 1 -2 30: the y is negated on sending and the third value
  // is passed on unchanged.
  const Case cases[] = {
      {6, nullptr, "passer"},
      {11, nullptr, "(beam -0.32 -0.52 66)(syn)"},
      {3, nullptr, ""},
      {3, &given, "(beam 1 -2 30)(syn)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.unum);
    Singleton<WorldState>::getInstance().beamPosition = nullptr;
    AgentHarness h(c.unum, c.beam, {AgentHarness::message(0)});
    h.agent->startupExchange();
    ASSERT_TRUE(h.server.receiveMessage(h.client));  // init
    std::string expected = c.text;
    if (expected == "passer") expected = passerBeamText(*h.agent->strategy);
    // Only the third row leaves its text empty, so index 3 is written out for its number. Another
    // row of that kind would need its own index. The expected text comes from the strategy at run
    // time, after startupExchange has computed the position.
    if (expected.empty()) {
      EXPECT_EQ(h.agent->strategy->situation, 3);
      const Vector place = h.agent->strategy->strategicPos[3];
      Actions probe;
      probe.Beam(place.getX(), place.getY(), 0);
      expected = probe.message() + "(syn)";
      const Vector3f* stored = Singleton<WorldState>::getInstance().beamPosition;
      ASSERT_NE(stored, nullptr);
      EXPECT_EQ(stored->z, 0);
    }
    EXPECT_EQ(h.server.receiveMessage(h.client), expected);
  }
  Singleton<WorldState>::getInstance().beamPosition = nullptr;
}

TEST(HumanoidAgent, CatchUpSkipsThinkingWhileAnotherMessageWaits) {
  AgentHarness h(6, nullptr, {AgentHarness::message(0)});
  h.agent->startupExchange();
  // The init and the beam are taken off the connection first, otherwise they would be read below
  // as the cycles' answers.
  h.server.receiveMessage(h.client);
  h.server.receiveMessage(h.client);

  // Both messages are sent in one write, so the second is already waiting when the first cycle
  // runs. That cycle answers with a bare (syn), and the next one, with nothing left behind it,
  // sends the joint commands.
  h.server.sendMessages(h.client, {AgentHarness::message(1), AgentHarness::message(2)});
  h.agent->runOneCycle();
  EXPECT_EQ(h.server.receiveMessage(h.client), "(syn)");
  h.agent->runOneCycle();
  const auto full = h.server.receiveMessage(h.client);
  ASSERT_TRUE(full);
  // Searching backwards from position 0 can match only at the very start, so this tests for a
  // prefix.
  EXPECT_EQ(full->rfind("(he1 ", 0), 0u) << *full;
  EXPECT_NE(full->find(")(he2 "), std::string::npos) << *full;
  EXPECT_EQ(full->substr(full->size() - 5), "(syn)");
}

TEST(HumanoidAgent, ThrottleShowsTheCycleValues) {
  AgentHarness h(6, nullptr, {AgentHarness::message(0)});
  StatusWindow& window = Singleton<StatusWindow>::getInstance();
  window.cycleTimeMs = 100;
  // The start is set 20 ms back, in nanoseconds of the steady clock. Of the 100 ms cycle at most
  // 80 are then left to wait. The shown duration stays under 100 because it is taken before the
  // wait.
  h.agent->cycleStart = std::chrono::duration_cast<std::chrono::nanoseconds>(
                            (std::chrono::steady_clock::now() - 20ms).time_since_epoch())
                            .count();
  h.agent->sendCycleMessage();
  // The window is shared by the whole process, so a cycle time left at 100 would slow down each
  // later send.
  window.cycleTimeMs = 0;
  EXPECT_EQ(h.agent->shownSyncCycleTime, 100);
  EXPECT_GE(h.agent->shownCurrCycleDurMs, 20);
  EXPECT_LT(h.agent->shownCurrCycleDurMs, 100);
  EXPECT_EQ(h.agent->shownDiffMs, 100 - static_cast<float>(h.agent->shownCurrCycleDurMs));
  EXPECT_EQ(h.server.receiveMessage(h.client), "(syn)");

  // During start-up no cycle has begun: nothing to wait for.
  window.cycleTimeMs = 100;
  // From a start of 0 the elapsed time is counted from the clock's epoch and far exceeds 100 ms.
  // The difference turns negative and the send goes out at once.
  h.agent->cycleStart = 0;
  const auto t0 = std::chrono::steady_clock::now();
  h.agent->sendCycleMessage();
  window.cycleTimeMs = 0;
  EXPECT_LT(h.agent->shownDiffMs, 0);
  EXPECT_LT(std::chrono::steady_clock::now() - t0, 50ms);
}

TEST(HumanoidAgent, SingleStepPausesAfterOneSendAndPauseHoldsSends) {
  AgentHarness h(6, nullptr, {AgentHarness::message(0)});
  StatusWindow& window = Singleton<StatusWindow>::getInstance();

  window.stepRequested = true;
  // The second send blocks while paused, so both run on their own thread and the test thread lifts
  // the pause. Use only EXPECT checks until the join: an early return would destroy a joinable
  // std::thread, which ends the process.
  std::thread loop([&] {
    h.agent->sendCycleMessage();
    h.agent->sendCycleMessage();
  });
  EXPECT_EQ(h.server.receiveMessage(h.client), "(syn)");
  EXPECT_TRUE(h.server.noMessageFor(h.client, 200ms));  // held by the pause
  EXPECT_TRUE(window.paused);
  EXPECT_FALSE(window.stepRequested);
  window.paused = false;
  EXPECT_EQ(h.server.receiveMessage(h.client), "(syn)");
  loop.join();
  EXPECT_FALSE(window.paused);
}

// Head control with the world state set by hand: the player at the origin facing
// +x, the head straight, the field-to-head transform the identity.
class HeadControl : public testing::Test {
 protected:
  void SetUp() override {
    h = std::make_unique<AgentHarness>(6, nullptr, std::vector<std::string>{AgentHarness::message(0)});
    // The agent starts in its calibration, which holds the head still.
    h->agent->currentBehavior = nullptr;
    WorldState& ws = Singleton<WorldState>::getInstance();
    ws.fieldToHead = Matrix4D();
    ws.me->position = Vector3f(0, 0, 0);
    // Marks the player as localised in this cycle, which selects the visibility scoring. The scan
    // test sets it one cycle back to leave that path.
    ws.me->lastUpdateCycle = ws.cycle;
    ws.ball->relativePosition = Vector3f(1, 0, 0);
    AgentModel& model = Singleton<AgentModel>::getInstance();
    // Joint 0 is the head's pan and joint 1 its tilt.
    model.setHingeJointAngle(0, 0);
    model.setHingeJointAngle(1, 0);
    placeLandmarks({});
  }

  // Landmarks at the given directions (degrees), the rest behind the player.
  void placeLandmarks(const std::vector<float>& directions) {
    WorldState& ws = Singleton<WorldState>::getInstance();
    for (int i = 0; i < 8; ++i) {
      // Directions not given fall back to 180 degrees, so an empty list puts all eight landmarks
      // behind the player.
      const float d = i < static_cast<int>(directions.size()) ? directions[static_cast<std::size_t>(i)] : 180.0f;
      ws.landmarks[i]->position = Vector3f(10 * std::cos(d * 3.14159265f / 180), 10 * std::sin(d * 3.14159265f / 180), 0);
    }
  }
  void placeBall(float direction) {
    Singleton<WorldState>::getInstance().ball->position =
        Vector3f(5 * std::cos(direction * 3.14159265f / 180), 5 * std::sin(direction * 3.14159265f / 180), 0);
  }
  float chosenPan() {
    h->agent->DecideLookingDirection2();
    return Singleton<WorldState>::getInstance().headPan;
  }

  std::unique_ptr<AgentHarness> h;
};

TEST_F(HeadControl, PanByVisibilityScore) {
  struct Case {
    const char* name;
    float ball;
    std::vector<float> landmarks;
    float pan;
  };
  // A pan is judged by the worst of the angles that count. With the ball at 0 and landmarks at 30
  // and 50, pan 20 is 20 off the ball and 30 off the second landmark, so 30 at worst. Pan 0 gives
  // 50 and pan 40 gives 40, so 20 wins. With the ball behind, landmarks at 0, 10 and 50 give the
  // same worst angles for those three pans.
  const Case cases[] = {
      {"nothing visible at any pan: all scores tie at 0, the first pan wins", 180, {}, -120},
      {"ball alone", 0, {}, 0},
      {"ball alone to the left", 62, {}, 60},
      {"two landmarks around the ball", 0, {-40, 40}, 0},
      {"smallest of ball angle and second landmark angle", 0, {30, 50}, 20},
      {"ball out of view: the third landmark decides", 180, {0, 10, 50}, 20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    placeBall(c.ball);
    placeLandmarks(c.landmarks);
    EXPECT_EQ(chosenPan(), c.pan);
    EXPECT_EQ(Singleton<WorldState>::getInstance().headTilt, 0);
  }
}

TEST_F(HeadControl, TiltFollowsTheBallWithinLimits) {
  WorldState& ws = Singleton<WorldState>::getInstance();
  // Ten down for one ahead is about 84 degrees below the horizon, far past the lower limit of -40.
  // The mirrored case further down meets the upper limit of 45.
  ws.ball->relativePosition = Vector3f(1, 0, -10);
  chosenPan();
  EXPECT_EQ(ws.headTilt, -40);
  ws.ball->relativePosition = Vector3f(1, 0, 10);
  chosenPan();
  EXPECT_EQ(ws.headTilt, 45);
}

TEST_F(HeadControl, ScanWhenLostOrSettled) {
  WorldState& ws = Singleton<WorldState>::getInstance();
  ws.me->lastUpdateCycle = ws.cycle - 1;
  // The scan is a function of the clock alone. At 0.3 s the pan is 120 * sin(5 * 0.3), about 119.7
  // degrees, and the tilt 45 * sin(0.369), about 16.2.
  ws.clockTime = 0.3f;
  ws.me->confidence = 0.05f;
  ws.ball->confidence = 1;
  h->agent->DecideLookingDirection2();
  EXPECT_FLOAT_EQ(ws.headPan, 120 * std::sin(1.5f));
  EXPECT_FLOAT_EQ(ws.headTilt, static_cast<float>(45 * std::sin(1.23 * 0.3f)));

  // Confident, no vision this message: the targets stay.
  ws.me->confidence = 1;
  ws.headPan = 7;
  ws.headTilt = 3;
  // The last vision lies 0.02 s before the clock, so it belongs to an earlier message.
  ws.lastVisionTime = 0.28f;
  h->agent->DecideLookingDirection2();
  EXPECT_EQ(ws.headPan, 7);
  EXPECT_EQ(ws.headTilt, 3);

  // Vision this message but the head has not reached its targets: stay.
  ws.lastVisionTime = ws.clockTime;
  // The joints still stand at 0 from SetUp, 7 and 3 degrees away from their targets.
  h->agent->DecideLookingDirection2();
  EXPECT_EQ(ws.headPan, 7);

  // Reached within 2 degrees: scan again.
  Singleton<AgentModel>::getInstance().setHingeJointAngle(0, 6);
  Singleton<AgentModel>::getInstance().setHingeJointAngle(1, 4);
  h->agent->DecideLookingDirection2();
  EXPECT_FLOAT_EQ(ws.headPan, 120 * std::sin(1.5f));
}

TEST_F(HeadControl, CurrentBehaviourOverrides) {
  WorldState& ws = Singleton<WorldState>::getInstance();
  // Made-up addresses serve as behaviours because the head control only compares the pointers. Any
  // call through one of them would crash, so currentBehavior is set back to null at the end.
  Behavior* const zero = reinterpret_cast<Behavior*>(0x10);
  Behavior* const getup = reinterpret_cast<Behavior*>(0x20);
  Behavior* const calibration = reinterpret_cast<Behavior*>(0x30);
  h->agent->zeroPositionFast = zero;
  h->agent->getupFront = getup;
  h->agent->calibration = calibration;
  // The value 5 matches none of the overrides, so targets left alone can be told from targets that
  // were set.
  ws.headPan = 5;
  ws.headTilt = 5;
  h->agent->currentBehavior = getup;
  h->agent->DecideLookingDirection2();
  EXPECT_EQ(ws.headPan, 5);
  h->agent->currentBehavior = calibration;
  h->agent->DecideLookingDirection2();
  EXPECT_EQ(ws.headPan, 0);
  EXPECT_EQ(ws.headTilt, -40);
  h->agent->currentBehavior = zero;
  h->agent->DecideLookingDirection2();
  EXPECT_EQ(ws.headTilt, 0);
  h->agent->currentBehavior = nullptr;
}

TEST_F(HeadControl, BallFromHeadToTorso) {
  WorldState& ws = Singleton<WorldState>::getInstance();
  AgentModel& model = Singleton<AgentModel>::getInstance();
  ws.ball->relativePosition = Vector3f(1, 2, 3);
  Vector straight = h->agent->convertBallFromHeadToTorso();
  EXPECT_NEAR(straight.getX(), 1, 1e-5);
  EXPECT_NEAR(straight.getY(), -2, 1e-5);
  // With the head turned by 90 degrees, (1, 2) in the head's frame becomes (-2, 1), and flipping
  // the sign of y gives (-2, -1). The height of 3 is dropped.
  model.setHingeJointAngle(0, 90);
  Vector turned = h->agent->convertBallFromHeadToTorso();
  EXPECT_NEAR(turned.getX(), -2, 1e-5);
  EXPECT_NEAR(turned.getY(), -1, 1e-5);
  model.setHingeJointAngle(0, 0);
}

TEST(HumanoidAgent, RobotTypeBehaviourFileName) {
  // Type 4 has to appear in both the scene request and the behaviour path, where it replaces the
  // %d.
  AgentHarness h(6, nullptr, {AgentHarness::message(0)}, 4);
  EXPECT_EQ(h.scene, "(scene rsg/agent/nao/nao_hetero.rsg 4)");
  EXPECT_EQ(h.agent->getRobotTypeBehavior("movs/type%d/getup/GetupFront.xml"), "movs/type4/getup/GetupFront.xml");
}

}  // namespace
