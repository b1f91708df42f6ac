// The say message of the agent's turn, the head-direction choosers and the
// penalty taker's decision.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>

#include "agent/Actions.h"
#include "agent/AgentComm.h"
#include "agent/AgentMessage.h"
#include "agent/TovAgentH.h"
#include "geometry/Singleton.h"
#include "physics/AgentModel.h"
#include "physics/Joint.h"
#include "skills/NeuralSprint.h"
#include "support/FakeBehavior.h"
#include "support/ScriptedAgent.h"
#include "support/ScriptedAgentTest.h"
#include "world/Ball.h"
#include "world/GameState.h"
#include "world/Player.h"
#include "world/WorldState.h"

namespace {

using agent::TovAgentH;

// Fixture for the tests that read what the agent says. SetUp puts player 6 into its speaking turn
// with a known ball, no pass target and no opponent worth reporting, so a test changes only what
// it is about. The tests then call the agent and read the result back through said().
class TeamMessage : public ScriptedAgentTest<TeamMessage> {
 protected:
  Actions& actions = Singleton<Actions>::getInstance();

  void SetUp() override {
    ws.unum = 6;
    ws.gameState->playMode = GameState::PLAY_ON;
    ws.gameState->side = 1;
    ws.gameTime = 0.2f;  // player 6's turn
    ws.passPlayer = 0;
    ws.ball->confidence = 1;
    ws.ball->position = Vector3f(2, 3, 0);
    // Zero confidence keeps all eleven opponents out of the message until strong() raises one.
    for (int n = 1; n <= 11; ++n) ws.getOpponentPlayer(n)->confidence = 0;
    // The command text lives in a singleton and outlasts a test. said() takes the first say
    // command it finds, so an old one left here would be decoded in place of the new one.
    actions.cycleMessage.clear();
  }

  void strong(int n, float confidence, Vector p) {
    Player* o = ws.getOpponentPlayer(n);
    o->confidence = confidence;
    o->position = Vector3f(p.x, p.y, 0);
  }

  // The message this cycle's say command carries; null when none was said.
  std::unique_ptr<AgentMessage> said() {
    const std::string& m = actions.cycleMessage;
    // "(say " is five characters, so the text starts at at + 5 and runs to the first closing
    // parenthesis. For "(say abc)" at is 0 and end is 8, which gives a length of 8 - 0 - 5 = 3.
    const std::size_t at = m.find("(say ");
    if (at == std::string::npos) return nullptr;
    const std::size_t end = m.find(')', at);
    const std::string text = m.substr(at + 5, end - at - 5);
    EXPECT_EQ(text.size(), 20u) << m;
    // The caller owns the decoded message, and the unique_ptr frees it at the end of each case.
    return std::unique_ptr<AgentMessage>(Singleton<AgentComm>::getInstance().decode(text));
  }
};

// A message has room for two opponents, and a pass target takes one of those places and turns the
// type from 0 to 1. Three strong opponents therefore give 2 entries without a target and 1 with
// it. Receivers 12 and -3 are outside 1 to 11 and must leave the message at type 0.
TEST_F(TeamMessage, EntriesByConfidenceAndPassTarget) {
  struct Case {
    const char* what;
    int strongOpponents;
    int passPlayer;
    int type;
    std::size_t entries;
  };
  const Case cases[] = {{"no strong opponent", 0, 0, 0, 0},      {"one strong", 1, 0, 0, 1},
                        {"target and one strong", 1, 4, 1, 0},    {"two strong", 2, 0, 0, 2},
                        {"three strong", 3, 0, 0, 2},            {"target and three strong", 3, 4, 1, 1},
                        {"receiver 12 is no target", 2, 12, 0, 2}, {"receiver -3 is no target", 2, -3, 0, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // 0.59 lies just under the 0.6 that still counts as strong, so the weak opponents test the
    // limit. Setting all eleven also wipes the strong ones of the case before.
    for (int n = 1; n <= 11; ++n) ws.getOpponentPlayer(n)->confidence = 0.59f;
    // i = 0, 1, 2 makes opponents 3, 4 and 5 strong, with confidence 0.6, 0.7 and 0.8.
    for (int i = 0; i < c.strongOpponents; ++i) strong(3 + i, 0.6f + 0.1f * i, Vector(1.0f + i, -2));
    ws.passPlayer = c.passPlayer;
    ws.passPosition = Vector(5, -4);
    actions.cycleMessage.clear();
    a.communicationStep();
    auto m = said();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->getMsgType(), c.type);
    const auto players = m->getPlayersInfo();
    ASSERT_EQ(players.size(), c.entries);
    std::set<int> ids;
    for (const PlayerInfo& p : players) {
      EXPECT_EQ(p.team, 1);
      // Ids in the message are one lower than the player numbers: opponent 3 comes back as id 2,
      // so the valid ids run from 2 to 1 + strongOpponents.
      EXPECT_GE(p.id, 2);
      EXPECT_LT(p.id, 2 + c.strongOpponents);
      // 0.6 * 0.95 * 0.95 * 7 = 3.79; 0.7 gives 4.42; 0.8 gives 5.05.
      EXPECT_EQ(p.confidence, (p.id - 2) == 0 ? 3 : (p.id - 2) == 1 ? 4 : 5);
      ids.insert(p.id);
    }
    // The set drops repeats, so a smaller set means that one opponent was sent twice.
    EXPECT_EQ(ids.size(), players.size());
    if (c.type == 1) {
      EXPECT_EQ(m->getPassPlayer(), 4);
      // Positions lose precision in the 20 characters of text, hence the tolerance.
      EXPECT_NEAR(m->getPassPosition().x, 5, 0.2);
      EXPECT_NEAR(m->getPassPosition().y, -4, 0.2);
    }
  }
}

// Both opponents are equally strong, so neither is preferred. Each seed gives std::rand another
// sequence, so a choice that can draw the same opponent twice would very likely show up within 20
// runs. The builder is called directly, without the turn check of communicationStep.
TEST_F(TeamMessage, TwoStrongOpponentsAreAlwaysTwoDifferentOnes) {
  strong(2, 0.9f, Vector(1, 1));
  strong(9, 0.9f, Vector(-1, 1));
  for (unsigned seed = 1; seed <= 20; ++seed) {
    std::srand(seed);
    actions.cycleMessage.clear();
    a.BuildAndSendMessageToOtherAgents(0, Vector(0, 0));
    auto m = said();
    ASSERT_NE(m, nullptr);
    const auto players = m->getPlayersInfo();
    ASSERT_EQ(players.size(), 2u);
    EXPECT_NE(players[0].id, players[1].id);
  }
}

TEST_F(TeamMessage, BallConfidenceCode) {
  // The code tops out at 3, which 0.5 already reaches; below that it drops to 1 at 0.3 and to 0 at
  // 0.1.
  const std::pair<float, int> cases[] = {{1, 3}, {0.61f, 3}, {0.6f, 3}, {0.5f, 3}, {0.3f, 1}, {0.1f, 0}, {0, 0}};
  for (const auto& c : cases) {
    ws.ball->confidence = c.first;
    actions.cycleMessage.clear();
    a.BuildAndSendMessageToOtherAgents(0, Vector(0, 0));
    auto m = said();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->getBallConfidence(), c.second) << c.first;
  }
}

TEST_F(TeamMessage, SenderAndBallGoOutWithSay) {
  Player* me = ws.getMe();
  me->position = Vector3f(-4, 2, 0.4f);
  me->orientation = 40;
  actions.cycleMessage.clear();
  a.communicationStep();
  // rfind with position 0 can match only at the very start, so this also rejects a command that
  // follows other text.
  ASSERT_EQ(actions.cycleMessage.rfind("(say ", 0), 0u) << actions.cycleMessage;
  auto m = said();
  ASSERT_NE(m, nullptr);
  // Player 6 is sent as 5, the same zero-based numbering as for the opponents.
  EXPECT_EQ(m->getSelfId(), 5);
  EXPECT_NEAR(m->getSelfPosition().x, -4, 0.2);
  EXPECT_NEAR(m->getSelfPosition().y, 2, 0.2);
  EXPECT_NEAR(m->getSelfOrientation(), 40, 10);
  EXPECT_NEAR(m->getBallPosition().x, 2, 0.2);
  EXPECT_NEAR(m->getBallPosition().y, 3, 0.2);
}

TEST_F(TeamMessage, NothingOutsideTheTurn) {
  // A target and a strong opponent give the agent something to tell, so silence below can come
  // only from the time.
  ws.passPlayer = 4;
  strong(3, 1, Vector(0, 0));
  // 0.16 and 0.24 lie 0.04 s to either side of the turn at 0.2.
  for (float t : {0.16f, 0.24f, 0.68f}) {
    ws.gameTime = t;
    a.communicationStep();
    EXPECT_EQ(actions.cycleMessage, "") << t;
  }
  // Out of play on the clock time decides.
  ws.gameState->playMode = GameState::OUR_KICKIN;
  // The two clocks disagree on purpose: a game time of 0.24 was silent above, so speaking now
  // shows that clockTime was used.
  ws.clockTime = 0.2f;
  ws.gameTime = 0.24f;
  a.communicationStep();
  EXPECT_NE(actions.cycleMessage.find("(say "), std::string::npos);
}

// --- Head direction -------------------------------------------------------------

TEST_F(TeamMessage, HeadPanStaysWithinReach) {
  Player* me = ws.getMe();
  Joint* yaw = Singleton<AgentModel>::getInstance().getJoint(0);
  ASSERT_NE(yaw, nullptr);
  // Counts the combinations, 2 * 12 * 3 * 8 * 2 * 2 = 2304 in all. The number also moves the clock
  // and names the failing combination.
  int checked = 0;
  for (float x : {-10.0f, 5.0f}) {
    for (float o = -180; o < 180; o += 30) {
      for (float pan : {-110.0f, 0.0f, 110.0f}) {
        for (float ballDirection = -180; ballDirection < 180; ballDirection += 45) {
          for (float confidence : {0.05f, 0.8f}) {
            for (bool localised : {true, false}) {
              me->position = Vector3f(x, 3, 0.4f);
              me->orientation = o;
              me->confidence = confidence;
              // An update stamp one cycle old stands for a robot that did not localise itself in
              // this cycle.
              me->lastUpdateCycle = localised ? ws.cycle : ws.cycle - 1;
              yaw->angle = pan;
              // The clock advances 0.07 s per combination, so choices that depend on time are met
              // in different phases.
              ws.clockTime = 0.3f + 0.07f * static_cast<float>(checked);
              ws.ball->relativePosition = Vector3f(2, ballDirection, -20).toCartesian();
              a.DecideLookingDirection();
              ASSERT_LE(std::fabs(ws.headPan), 120) << checked;
              ASSERT_GE(ws.headTilt, -40);
              ASSERT_LE(ws.headTilt, 45);
              ++checked;
            }
          }
        }
      }
    }
  }
  // The joint belongs to the shared body model and would otherwise keep the last pan of 110 for
  // later tests.
  yaw->angle = 0;
}

// Both readings fit a sweep of 15 degrees per second: 6 * 15 = 90, and 13 * 15 = 195, which wraps
// to 195 - 360 = -165.
TEST_F(TeamMessage, HeadTestSweep) {
  ws.gameTime = 6;
  a.DecideLookingDirectionTest();
  EXPECT_FLOAT_EQ(ws.headPan, 90);
  EXPECT_FLOAT_EQ(ws.headTilt, -20);
  ws.gameTime = 13;
  a.DecideLookingDirectionTest();
  EXPECT_NEAR(ws.headPan, -165, 1e-3);
}

// --- Penalty taker --------------------------------------------------------------

class Penalty : public TeamMessage {
 protected:
  AgentModel& body = Singleton<AgentModel>::getInstance();
  FakeBehavior front{"Front", true}, zeroWalk{"ZeroWalk", true}, back{"Back", true}, other{"Other", true};
  MemberSwap s1{a, &TovAgentH::getupFront, &front};
  MemberSwap s2{a, &TovAgentH::zeroZMPWalk, &zeroWalk};
  MemberSwap s3{a, &TovAgentH::superGetUpBack2, &back};

  void SetUp() override {
    // Has to come first, since it sets the game time to 0.2, which the next line replaces.
    TeamMessage::SetUp();
    ws.gameTime = 30;
    ws.clockTime = 100;
    // With the clock at 100 the last get-up is long past, so a tilt reading counts unless a test
    // moves this time.
    ws.lastGetupEndTime = 0;
    ws.cycle = 1234;
    body.fallen = false;
    body.agentState = 0;
    ws.getMe()->inclinationSide = 0;
    ws.getMe()->confidence = 1;
    a.currentBehavior = &other;
  }
};

TEST_F(Penalty, NothingBeforeTheClockRuns) {
  ws.gameTime = 0;
  // The robot is down in every respect, so only the game time of 0 can hold the get-up back.
  body.fallen = true;
  body.agentState = 6;
  testing::internal::CaptureStderr();
  a.behavePenalty();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(a.currentBehavior, &other);
  EXPECT_EQ(back.inits, 0);
}

TEST_F(Penalty, FallenRobotSaysSoAndGetsUp) {
  body.fallen = true;
  body.agentState = 6;
  testing::internal::CaptureStderr();
  a.behavePenalty();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Getup 1234\n");
  EXPECT_EQ(a.currentBehavior, &back);

  // A side tilt counts as a fall too.
  body.fallen = false;
  body.agentState = 6;
  ws.getMe()->inclinationSide = -51;
  // The call above left the get-up as the current behaviour; without this reset the second fall
  // would not start from the same state.
  a.currentBehavior = &other;
  testing::internal::CaptureStderr();
  a.behavePenalty();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Getup 1234\n");
}

TEST_F(Penalty, TiltRightAfterAGetupIsNotTrusted) {
  ws.getMe()->inclinationSide = 60;
  ws.lastGetupEndTime = 99;  // 1 s ago
  ws.getMe()->confidence = 0.5f;
  // An unfinished behaviour, so the agent has no reason of its own to replace it.
  FakeBehavior walking("Walking", false);
  a.currentBehavior = &walking;
  testing::internal::CaptureStderr();
  a.behavePenalty();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(a.currentBehavior, &walking);

  // Localised again, the same reading is a fall.
  ws.getMe()->confidence = 0.99f;
  body.agentState = 6;
  testing::internal::CaptureStderr();
  a.behavePenalty();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Getup 1234\n");
}

// The distance run is measured from the start point against sprintDistance. With 1.0 behind the
// taker, 1.0 < 1.6 and the sprint goes on; with 2.5 it started at (3.5, 1), has passed 1.6 and is
// told to stop.
TEST_F(Penalty, SprintIsToldToStopOnceItHasRunItsDistance) {
  struct Case {
    float runFrom;  // the sprint's start, this far behind the taker
    float stop;
  } cases[] = {{1.0f, 0}, {2.5f, 1}};
  for (const Case& c : cases) {
    ws.getMe()->position = Vector3f(6, 1, 0.5f);
    ws.ball->position = Vector3f(12, -4, 0);
    ws.ballPosition = Vector(12, -4);
    ws.sprintStartPosition = Vector(6 - c.runFrom, 1);
    ws.sprintHeading = 0;
    ws.sprintDistance = 1.6f;
    a.neuralSprint->init();
    a.currentBehavior = a.neuralSprint;
    a.behavePenalty();
    EXPECT_EQ(a.neuralSprint->getVar("stop", 0), c.stop) << c.runFrom;
    // Its stop phase still runs before the ball is played again.
    EXPECT_EQ(a.currentBehavior, static_cast<Behavior*>(a.neuralSprint)) << c.runFrom;
  }
}

TEST_F(Penalty, FinishedGetupStandsFirst) {
  a.currentBehavior = &front;
  // Keeps the stance running, so the second call must leave it alone and inits must stay at 1.
  zeroWalk.done = false;
  a.behavePenalty();
  EXPECT_EQ(a.currentBehavior, &zeroWalk);
  EXPECT_EQ(zeroWalk.inits, 1);
  // The stance runs to its end before the ball is approached.
  a.behavePenalty();
  EXPECT_EQ(a.currentBehavior, &zeroWalk);
  EXPECT_EQ(zeroWalk.inits, 1);

  // A running get-up is waited for.
  front.done = false;
  a.currentBehavior = &front;
  a.behavePenalty();
  EXPECT_EQ(a.currentBehavior, &front);
  // The test made it current without starting it, so any count above 0 would mean that the agent
  // restarted a running get-up.
  EXPECT_EQ(front.inits, 0);
}

}  // namespace
