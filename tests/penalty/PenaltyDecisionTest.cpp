// The penalty build's decision step on an agent built against the fake
// server: every play mode and every uniform number take the penalty.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <typeinfo>
#include <vector>

#include "agent/TovAgentH.h"
#include "geometry/Singleton.h"
#include "physics/AgentModel.h"
#include "strategy/RC19BackKickSetplay.h"
#include "strategy/Setplay.h"
#include "strategy/Strategy.h"
#include "support/FakeBehavior.h"
#include "support/FakeServer.h"
#include "support/FakeServerAgent.h"
#include "world/GameState.h"
#include "world/Player.h"
#include "world/WorldState.h"

namespace {

using agent::TovAgentH;

// Runs think() on one agent and checks which behaviour it leaves as the current one. The world
// state and body model are singletons that outlive each test, so SetUp puts the fields used here
// in a known state and TearDown restores those that the tests change most.
class PenaltyDecision : public ::testing::Test {
 protected:
  TovAgentH& a = FakeServerAgent::suiteAgent<PenaltyDecision>(6);
  WorldState& ws = Singleton<WorldState>::getInstance();
  AgentModel& body = Singleton<AgentModel>::getInstance();

  void SetUp() override {
    a.currentBehavior = a.calibration;
    a.previousBehavior = a.calibration;
    a.stoppedBehavior = a.calibration;
    // With the last getup ending at 0, the clock at 100 puts it far in the past, so no rule about
    // a recent getup can interfere.
    ws.clockTime = 100;
    ws.lastGetupEndTime = 0;
    ws.unum = 6;
    body.agentState = 0;
    body.fallen = false;
  }
  void TearDown() override {
    ws.unum = 6;
    body.agentState = 0;
    body.fallen = false;
    ws.gameTime = 0;
  }
};

// A sample of kick-offs, open play, set pieces and goals from both sides, used to show that the
// decision does not depend on the mode.
const int kModes[] = {GameState::BEFORE_KICKOFF, GameState::OUR_KICKOFF, GameState::THEIR_KICKOFF,
                      GameState::PLAY_ON,         GameState::OUR_GOAL_KICK, GameState::THEIR_FREE_KICK,
                      GameState::OUR_GOAL,        GameState::THEIR_GOAL};

TEST_F(PenaltyDecision, BeforeTheClockRunsTheCurrentBehaviourKeepsRunning) {
  // Game time 0 means that the clock has not started; the next test uses 5 and gets a new
  // behaviour from the same starting point.
  ws.gameTime = 0;
  for (int unum : {1, 6}) {
    ws.unum = unum;
    for (int mode : kModes) {
      ws.gameState->playMode = mode;
      a.think();
      EXPECT_EQ(a.currentBehavior, a.calibration) << "mode " << mode << " unum " << unum;
    }
  }
}

// A fallen taker gets up in every play mode, the goalkeeper's number included:
// no play-mode handler is consulted.
TEST_F(PenaltyDecision, EveryPlayModeAndNumberRunsThePenaltyBehaviour) {
  ws.gameTime = 5;
  // A front inclination of 85 goes with state 7, lying on the front, which is why getupFront is
  // the expected answer below.
  ws.getMe()->inclinationFront = 85;
  ws.getMe()->inclinationSide = 0;
  for (int unum : {1, 6, 11}) {
    ws.unum = unum;
    for (int mode : kModes) {
      // Put back on each pass, because the getup chosen for the previous mode would otherwise
      // still be current and the check could pass without a new decision.
      a.currentBehavior = a.calibration;
      body.agentState = 7;
      body.fallen = true;
      ws.gameState->playMode = mode;
      a.think();
      EXPECT_EQ(a.currentBehavior, a.getupFront) << "mode " << mode << " unum " << unum;
    }
  }
  // TearDown does not reset the inclinations, so the test straightens the player itself.
  ws.getMe()->inclinationFront = 0;
}

TEST_F(PenaltyDecision, InPlayOnNumberOneIsNeverAKeeper) {
  ws.gameTime = 5;
  ws.unum = 1;
  ws.gameState->playMode = GameState::PLAY_ON;
  FakeBehavior done("Done", true);
  a.currentBehavior = &done;
  a.think();
  ASSERT_NE(a.currentBehavior, nullptr);
  // The goalkeeper's hockey behaviours, none of which may be chosen for number 1 in this build.
  const std::vector<Behavior*> keeper = {a.goalieHockey, a.goalieHockeyLeft, a.goalieHockeyRight,
                                         a.goalieHockeyStepLeft, a.goalieHockeyStepRight, a.goalieHockeyDefend};
  for (Behavior* b : keeper) EXPECT_NE(a.currentBehavior, b);
  EXPECT_FALSE(a.goalieInHockeyPose);
}

TEST_F(PenaltyDecision, TheAgentHoldsTheTwelveSetPlays) {
  ASSERT_EQ(a.setplays.size(), 12u);
  // typeid on the dereferenced pointer gives the dynamic class, so this checks which set play
  // really comes last in the list.
  EXPECT_EQ(typeid(*a.setplays.back()), typeid(agent::RC19BackKickSetplay));
  ws.gameTime = 0;
  for (int mode : kModes) {
    ws.gameState->playMode = mode;
    a.think();
    EXPECT_LE(a.strategy->selectedSetPlay, 12) << mode;
  }
}

// The expected points fit an ellipse centred at x = 14.7 or -14.7 with both half-axes 1. A ball
// straight ahead gives 14.7 - 1 = 13.7, and one level with the goal line gives x = 14.7 and y = 1.
TEST_F(PenaltyDecision, KeeperPointOnTheEllipse) {
  const struct {
    float ownX;
    Vector ball;
    float a, b;
    Vector want;
  } cases[] = {
      {3, Vector(10, 0), 1, 1, Vector(13.7f, 0)},
      {-3, Vector(-10, 0), 1, 1, Vector(-13.7f, 0)},
      // On the halfway line the own side is taken.
      {0, Vector(-10, 0), 1, 1, Vector(-13.7f, 0)},
  };
  for (const auto& c : cases) {
    // Only the sign of the player's own x picks the goal, with 0 counted as the negative side. The
    // y of 2 must leave no trace in the result.
    ws.myPosition = Vector(c.ownX, 2);
    const Vector p = a.GoalieIdealPosition(c.ball, c.a, c.b);
    EXPECT_NEAR(p.x, c.want.x, 1e-4) << c.ownX;
    EXPECT_NEAR(p.y, c.want.y, 1e-4) << c.ownX;
  }
  // Off the axis y follows the angle: the ball level with the goal line gives 90 degrees.
  ws.myPosition = Vector(3, 0);
  Vector p = a.GoalieIdealPosition(Vector(15, -5), 1, 1);
  EXPECT_NEAR(p.y, 1, 1e-4);
  EXPECT_NEAR(p.x, 14.7f, 1e-4);
  // Guarded cases stay finite: no depth outside the ellipse, a flat ellipse.
  for (float b : {0.0f, 0.25f, 4.0f}) {
    p = a.GoalieIdealPosition(Vector(15, -5), 1, b);
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << b;
  }
}

}  // namespace
