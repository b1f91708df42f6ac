// The field player's decision run cycle after cycle against the scripted
// server with the ball at a standing type-0 player's foot: the long kick goes
// through its stages and every cycle message is well formed, with joint
// speeds inside the walk's limit.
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
#include "world/Ball.h"
#include "world/GameState.h"
#include "world/Player.h"
#include "world/WorldState.h"

TEST(FieldPlayerKick, LongKickRunsThroughItsStagesCycleByCycle) {
  static const std::vector<std::string> lines = readPerceptionFile("perceptions-type0.txt");
  FakeServer server;
  int client = -1;
  std::thread serverSide([&] {
    client = server.acceptClient();
    if (client < 0) return;
    server.receiveMessage(client);
    server.sendMessage(client, withUnumAndTeam(lines.at(0), 6, "left"));
  });
  auto* a = new agent::TovAgentH("nao0.xml", 0, "Test", 6, "127.0.0.1", server.port(), nullptr, false, "",
                                 "default");
  serverSide.join();
  ASSERT_GE(client, 0);

  WorldState& ws = Singleton<WorldState>::getInstance();
  AgentModel& body = Singleton<AgentModel>::getInstance();
  Actions& actions = Singleton<Actions>::getInstance();
  ws.gameState->playMode = GameState::PLAY_ON;
  ws.setplayRunning = false;
  ws.opponentGoalCenter = Vector(15, 0);
  ws.ownGoalCenter = Vector(-15, 0);
  for (int i = 1; i <= 11; ++i) {
    ws.getTovariansPlayer(i)->position = Vector3f(-100 - i, 50, 0.4f);
    ws.getOpponentPlayer(i)->position = Vector3f(100 + i, 50, 0.4f);
    ws.getOpponentPlayer(i)->confidence = 0;
  }
  // Standing 0.2 m behind the ball, the kicking foot on its line, facing the
  // opponent goal 15 m away: the long kick's window holds at once.
  Player* me = ws.getMe();
  me->position = Vector3f(-0.2f, -0.025f, 0.45f);
  me->orientation = 0;
  me->confidence = 1;
  ws.myPosition = Vector(-0.2f, -0.025f);
  ws.ball->position = ws.ball->finalPosition = Vector3f(0, 0, 0.04f);
  ws.ball->velocity = Vector3f(0, 0, 0);
  ws.ballPosition = Vector(0, 0);
  ws.closestToBall[0] = ws.fastestToBall[0] = 6;
  ws.closestToBallDistance[0] = 0.2f;
  body.agentState = 0;
  body.fallen = body.falling = false;
  a->currentBehavior = a->omniWalkZMP;
  actions.cycleMessage.clear();

  std::vector<Behavior*> stages;
  bool kicked = false;
  float t = 10;
  for (int cycle = 0; cycle < 600; ++cycle) {
    SCOPED_TRACE(cycle);
    t += 0.02f;
    ws.gameTime = ws.clockTime = t;
    a->BehaveNormalPlayer();
    ASSERT_TRUE(a->wasActive);
    if (stages.empty() || stages.back() != a->currentBehavior) stages.push_back(a->currentBehavior);
    a->currentBehavior->execute();
    const std::string sent = actions.message() + "(syn)";
    actions.Send();
    const auto received = server.receiveMessage(client);
    ASSERT_TRUE(received);
    EXPECT_EQ(*received, sent);
    std::string why;
    // The walk's speed limit holds while the kick-approach walk drives the legs.
    const bool walking = a->currentBehavior == static_cast<Behavior*>(a->omniWalkPrevCtrl);
    ASSERT_TRUE(wellFormedCycleMessage(*received, walking ? 16.139545f : 1e4f, &why)) << why << "\n" << *received;
    if (a->currentBehavior == a->oKick20RightRPF && a->currentBehavior->finished()) {
      kicked = true;
      break;
    }
  }
  EXPECT_TRUE(kicked);
  // From the walk: stance, walk-kick to its end, long kick.
  ASSERT_EQ(stages.size(), 3u);
  EXPECT_EQ(stages[0], static_cast<Behavior*>(a->ikPose));
  EXPECT_EQ(stages[1], static_cast<Behavior*>(a->omniWalkPrevCtrl));
  EXPECT_EQ(stages[2], a->oKick20RightRPF);
}
