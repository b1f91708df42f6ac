// The field player's decision run cycle after cycle against the scripted
// server with the ball near a standing type-0 player: the player approaches,
// the long kick goes through its stages and every cycle message is well
// formed, with joint speeds inside the walks' limit.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "agent/Actions.h"
#include "agent/TovAgentH.h"
#include "geometry/Singleton.h"
#include "physics/AgentModel.h"
#include "skills/IKPose.h"
#include "skills/OmniWalkPrevCtrl.h"
#include "skills/OmniWalkZMP.h"
#include "support/CycleMessages.h"
#include "support/FakeServer.h"
#include "support/PerceptionFiles.h"
#include "support/OwnPlayerPlacement.h"
#include "world/Ball.h"
#include "world/GameState.h"
#include "world/Player.h"
#include "world/WorldState.h"

namespace {

struct Kicker {
  FakeServer server;
  int client = -1;
  agent::TovAgentH* agent = nullptr;
};

// Built once per process: the agent's singletons live for the process.
Kicker& kicker() {
  static Kicker* k = [] {
    static const std::vector<std::string> lines = readPerceptionFile("perceptions-type0.txt");
    auto* k = new Kicker();
    std::thread serverSide([k] {
      k->client = k->server.acceptClient();
      if (k->client < 0) return;
      k->server.receiveMessage(k->client);
      k->server.sendMessage(k->client, withUnumAndTeam(lines.at(0), 6, "left"));
    });
    k->agent = new agent::TovAgentH("nao0.xml", 0, "Test", 6, "127.0.0.1", k->server.port(), nullptr, false, "",
                                    "default");
    serverSide.join();
    return k;
  }();
  return *k;
}

void placeMe(Vector p, float orientation) {
  testing_support::placeMe(Singleton<WorldState>::getInstance(), p, orientation,
                           testing_support::OwnPose{0.45f, std::nullopt, true});
}

// Play on, the ball at the centre, nobody else near; the player at `me`.
void setScene(agent::TovAgentH& a, Vector me, float orientation) {
  WorldState& ws = Singleton<WorldState>::getInstance();
  AgentModel& body = Singleton<AgentModel>::getInstance();
  ws.gameState->playMode = GameState::PLAY_ON;
  ws.setplayRunning = false;
  ws.opponentGoalCenter = Vector(15, 0);
  ws.ownGoalCenter = Vector(-15, 0);
  for (int i = 1; i <= 11; ++i) {
    ws.getTovariansPlayer(i)->position = Vector3f(-100 - i, 50, 0.4f);
    ws.getOpponentPlayer(i)->position = Vector3f(100 + i, 50, 0.4f);
    ws.getOpponentPlayer(i)->confidence = 0;
  }
  placeMe(me, orientation);
  ws.ball->position = ws.ball->finalPosition = Vector3f(0, 0, 0.04f);
  ws.ball->velocity = Vector3f(0, 0, 0);
  ws.ballPosition = Vector(0, 0);
  ws.closestToBall[0] = ws.fastestToBall[0] = 6;
  ws.closestToBallDistance[0] = me.length();
  body.agentState = 0;
  body.fallen = body.falling = false;
  a.currentBehavior = a.omniWalkZMP;
  Singleton<Actions>::getInstance().cycleMessage.clear();
}

struct KickRun {
  std::vector<Behavior*> stages;  // current behaviours in the order they came
  bool kicked = false;
  bool walkKickFinishedBeforeKick = false;
  float ballDistanceAtStance = -1;
};

// BehaveNormalPlayer once per cycle until the long kick has ended. While the
// omnidirectional walk is current the player is moved as its step command
// says (the simulator's part); the ball stays put.
KickRun runKick(agent::TovAgentH& a, int cycles) {
  Kicker& k = kicker();
  WorldState& ws = Singleton<WorldState>::getInstance();
  Actions& actions = Singleton<Actions>::getInstance();
  KickRun run;
  float t = 10;
  for (int cycle = 0; cycle < cycles; ++cycle) {
    SCOPED_TRACE(cycle);
    t += 0.02f;
    ws.gameTime = ws.clockTime = t;
    Behavior* before = a.currentBehavior;
    a.BehaveNormalPlayer();
    EXPECT_TRUE(a.wasActive);
    Behavior* now = a.currentBehavior;
    if (run.stages.empty() || run.stages.back() != now) {
      run.stages.push_back(now);
      if (now == static_cast<Behavior*>(a.ikPose)) run.ballDistanceAtStance = ws.myPosition.length();
      if (now == a.oKick20RightRPF)
        run.walkKickFinishedBeforeKick = before == static_cast<Behavior*>(a.omniWalkPrevCtrl) && before->finished();
    }
    now->execute();
    const std::string sent = actions.message() + "(syn)";
    actions.Send();
    const auto received = k.server.receiveMessage(k.client);
    if (!received) {
      ADD_FAILURE() << "no message";
      return run;
    }
    EXPECT_EQ(*received, sent);
    std::string why;
    // The walks' speed limit holds while a walk drives the legs.
    const bool walking =
        now == static_cast<Behavior*>(a.omniWalkPrevCtrl) || now == static_cast<Behavior*>(a.omniWalkZMP);
    if (!wellFormedCycleMessage(*received, walking ? 16.139545f : 1e4f, &why)) {
      ADD_FAILURE() << why << "\n" << *received;
      return run;
    }
    if (now == a.oKick20RightRPF && now->finished()) {
      run.kicked = true;
      return run;
    }
    if (now == static_cast<Behavior*>(a.omniWalkZMP)) {
      const OmniWalkZMP& w = *a.omniWalkZMP;
      const float dt = 0.02f / static_cast<float>(w.period);
      Player* me = ws.getMe();
      Vector step(static_cast<float>(w.stepX) * dt, static_cast<float>(-w.stepY) * dt);  // left positive
      step.rotate(me->orientation);
      placeMe(ws.myPosition + step, me->orientation + static_cast<float>(w.turn) * dt);
    }
  }
  return run;
}

}  // namespace

TEST(FieldPlayerKick, LongKickRunsThroughItsStagesCycleByCycle) {
  Kicker& k = kicker();
  ASSERT_GE(k.client, 0);
  agent::TovAgentH& a = *k.agent;
  // Standing 0.2 m behind the ball, the kicking foot on its line, facing the
  // opponent goal 15 m away: the long kick's window holds at once.
  setScene(a, Vector(-0.2f, -0.025f), 0);
  const KickRun run = runKick(a, 600);
  EXPECT_TRUE(run.kicked);
  EXPECT_TRUE(run.walkKickFinishedBeforeKick);
  // From the walk: stance, walk-kick to its end, long kick.
  ASSERT_EQ(run.stages.size(), 3u);
  EXPECT_EQ(run.stages[0], static_cast<Behavior*>(a.ikPose));
  EXPECT_EQ(run.stages[1], static_cast<Behavior*>(a.omniWalkPrevCtrl));
  EXPECT_EQ(run.stages[2], a.oKick20RightRPF);
}

TEST(FieldPlayerKick, ApproachesTheBallThenKicks) {
  Kicker& k = kicker();
  ASSERT_GE(k.client, 0);
  agent::TovAgentH& a = *k.agent;
  // A metre behind the ball and off its line, turned away from the goal.
  setScene(a, Vector(-1, 0.4f), 25);
  const KickRun run = runKick(a, 2000);
  EXPECT_TRUE(run.kicked);
  EXPECT_TRUE(run.walkKickFinishedBeforeKick);
  ASSERT_EQ(run.stages.size(), 4u);
  EXPECT_EQ(run.stages[0], static_cast<Behavior*>(a.omniWalkZMP));
  EXPECT_EQ(run.stages[1], static_cast<Behavior*>(a.ikPose));
  EXPECT_EQ(run.stages[2], static_cast<Behavior*>(a.omniWalkPrevCtrl));
  EXPECT_EQ(run.stages[3], a.oKick20RightRPF);
  // The stance starts next to the ball.
  EXPECT_LT(run.ballDistanceAtStance, 0.35f);
}
