// Walking and strategic running driven once per cycle against the scripted
// server with recorded perceptions of a type-0 player: what the agent sends.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "agent/TovAgentH.h"
#include "geometry/Singleton.h"
#include "physics/AgentModel.h"
#include "physics/Joint.h"
#include "skills/NeuralRun.h"
#include "skills/OmniWalkZMP.h"
#include "support/CycleMessages.h"
#include "support/FakeServer.h"
#include "support/PerceptionFiles.h"
#include "world/Ball.h"
#include "world/Player.h"
#include "world/WorldState.h"

namespace {

using agent::TovAgentH;

const float kWalkSpeedLimit = 16.1395447f;

// The agent with its decision replaced by the movement call under test; the
// current behaviour then runs as in the real cycle.
class MovingAgent : public TovAgentH {
 public:
  using TovAgentH::TovAgentH;
  void think() override {
    WorldState& ws = Singleton<WorldState>::getInstance();
    ws.ball->updateKalmanFilter();
    ws.me->updateKalmanFilter();
    if (decide) decide();
    if (currentBehavior != nullptr) currentBehavior->execute();
  }
  std::function<void()> decide;
};

struct Fixture {
  FakeServer server;
  int client = -1;
  MovingAgent* agent = nullptr;
  std::vector<std::string> lines = readPerceptionFile("perceptions-type0.txt");
  std::size_t next = 1;
};

// One cycle on the next recorded message; the agent's reply.
std::string cycle(Fixture& f) {
  EXPECT_TRUE(f.server.sendMessage(f.client, withUnumAndTeam(f.lines.at(f.next++ % f.lines.size()), 7, "left")));
  f.agent->runOneCycle();
  const auto reply = f.server.receiveMessage(f.client);
  EXPECT_TRUE(reply);
  return reply ? *reply : std::string();
}

// Built once per process: the agent's singletons live for the process.
Fixture& fixture() {
  static Fixture* f = [] {
    auto* f = new Fixture();
    std::thread serverSide([f] {
      f->client = f->server.acceptClient();
      if (f->client < 0) return;
      f->server.receiveMessage(f->client);
      f->server.sendMessage(f->client, withUnumAndTeam(f->lines.at(0), 7, "left"));
    });
    f->agent = new MovingAgent("nao0.xml", 0, "Test", 7, "127.0.0.1", f->server.port(), nullptr, false, "",
                               "default");
    serverSide.join();
    f->agent->startupExchange();
    f->server.receiveMessage(f->client);  // init
    f->server.receiveMessage(f->client);  // beam
    // The recording is beamed to its place at its twelfth message.
    for (int k = 0; k < 15; ++k) cycle(*f);
    return f;
  }();
  return *f;
}

// A point `distance` metres ahead of the player as it is now localised.
Vector ahead(float distance, float turn = 0) {
  const WorldState& ws = Singleton<WorldState>::getInstance();
  Vector d(distance, 0);
  d.rotate(ws.me->orientation + turn);
  return Vector(ws.me->position.x, ws.me->position.y) + d;
}

// Every arm and leg joint (ids 2 to 21) has a finite speed within the walk's limit.
void expectLimbSpeeds(const std::string& reply, float limit) {
  std::string why;
  ASSERT_TRUE(wellFormedCycleMessage(reply, limit, &why)) << why << "\n" << reply;
  const auto joints = jointCommands(reply);
  const AgentModel& body = Singleton<AgentModel>::getInstance();
  for (int j = 2; j <= 21; ++j) {
    const std::string effector = body.getJoint(j)->getEffector();
    EXPECT_EQ(joints.count(effector), 1u) << effector << "\n" << reply;
  }
}

}  // namespace

TEST(MovingEndToEnd, WalkToATargetSendsBoundedLimbSpeedsEveryCycle) {
  Fixture& f = fixture();
  const Vector target = ahead(2, 30);
  MovingAgent& a = *f.agent;
  a.currentBehavior = nullptr;
  a.decide = [&] { a.goToTarget(target, 0, 0, 1, true, 0, 0, false, false, false, Circle(Vector(0, 0), 0)); };
  for (int k = 0; k < 60; ++k) {
    SCOPED_TRACE(k);
    const std::string reply = cycle(f);
    ASSERT_EQ(a.currentBehavior, static_cast<Behavior*>(a.omniWalkZMP));
    expectLimbSpeeds(reply, kWalkSpeedLimit);
  }
}

TEST(MovingEndToEnd, StrategicPointRunsFarAndWalksNear) {
  Fixture& f = fixture();
  MovingAgent& a = *f.agent;
  const Circle none(Vector(0, 0), 0);

  // 2 m away: the walk, commanded anew every cycle. The point drifts
  // sideways by 2 cm a cycle, as a formation point does with the ball.
  a.currentBehavior = nullptr;
  Vector near = ahead(2, 5);
  const Vector drift = ahead(0.02f, 110) - ahead(0, 0);
  a.decide = [&] {
    near += drift;
    a.goToStrategicPoint(near, 0, false, false, false, none);
  };
  const OmniWalkZMP& w = *a.omniWalkZMP;
  std::tuple<double, double, double> last{-1, -1, -1};
  for (int k = 0; k < 20; ++k) {
    SCOPED_TRACE(k);
    const std::string reply = cycle(f);
    ASSERT_EQ(a.currentBehavior, static_cast<Behavior*>(a.omniWalkZMP));
    const std::tuple<double, double, double> now{w.stepX, w.stepY, w.turn};
    EXPECT_NE(now, last);
    last = now;
    expectLimbSpeeds(reply, kWalkSpeedLimit);
  }

  // 5 m away: the learned run takes over and drives the joints.
  const Vector far = ahead(5, 5);
  a.decide = [&] { a.goToStrategicPoint(far, 0, false, false, false, none); };
  for (int k = 0; k < 10; ++k) {
    SCOPED_TRACE(k);
    const std::string reply = cycle(f);
    ASSERT_EQ(a.currentBehavior, static_cast<Behavior*>(a.neuralRun));
    expectLimbSpeeds(reply, kWalkSpeedLimit);
  }
}
