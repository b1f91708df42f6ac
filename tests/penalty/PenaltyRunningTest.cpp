// The penalty build's run distances: starting, stopping near the ball or the
// point, re-running after a finished run, and the play-off handler's stop.
#include <gtest/gtest.h>

#include "agent/TovAgentH.h"
#include "geometry/Singleton.h"
#include "physics/AgentModel.h"
#include "skills/NeuralRun.h"
#include "skills/goalieSave.h"
#include "geometry/Circle.h"
#include "support/FakeBehavior.h"
#include "support/ScriptedAgent.h"
#include "support/ScriptedAgentTest.h"
#include "support/OwnPlayerPlacement.h"
#include "world/Ball.h"
#include "world/GameState.h"
#include "world/Player.h"
#include "world/WorldState.h"

namespace {

// Drives the agent's run decisions with hand-placed players and ball. The tests read the outcome
// from the run behaviour's variables, where "stop" asks it to end and "x" and "y" hold its target,
// and from the agent's current behaviour.
class PenaltyRunning : public ScriptedAgentTest<PenaltyRunning> {
 protected:
  Behavior* run = nullptr;
  FakeBehavior other{"Other", true};

  void SetUp() override {
    run = a.neuralRun;
    // The variables stay on the behaviour object, so a "stop" or target left by an earlier case
    // would be read as this one's result.
    run->clearVars();
    ws.unum = 6;
    ws.gameState->playMode = GameState::PLAY_ON;
    ws.clockTime = 100;
    ws.gameTime = 50;
    ws.lastGetupEndTime = 0;
    ws.getMe()->position = Vector3f(0, 0, 0.4f);
    ws.getMe()->inclinationFront = 0;
    ws.getMe()->inclinationSide = 0;
    ws.myPosition = Vector(0, 0);
    body.agentState = 0;
    body.fallen = false;
    placeBall(Vector(10, 5));
    a.currentBehavior = &other;
  }
  void TearDown() override {
    run->clearVars();
    // The stub is a member of the fixture and dies with it, so the agent must not keep pointing at
    // it.
    a.currentBehavior = nullptr;
  }

  // Writes the flat position, the 3D position and the final position together and sets the
  // velocity to zero, so code reading any of them sees one ball at rest.
  void placeBall(Vector b) {
    ws.ballPosition = b;
    ws.ball->position = Vector3f(b.x, b.y, 0.04f);
    ws.ball->finalPosition = ws.ball->position;
    ws.ball->velocity = Vector3f(0, 0, 0);
  }
  void placeMe(Vector p) { testing_support::placeMe(ws, p, 0, testing_support::ballPlayPose(true)); }
  // This player nearest to and fastest at the ball, so the active one.
  void makeActive() {
    // Number 6 is the uniform number given in SetUp. Its distance of 1 against 5 for the next
    // player and 8 in the other entry leaves no doubt about who goes to the ball.
    ws.closestToBall[0] = 6;
    ws.closestToBallDistance[0] = 1;
    ws.secondClosestToBall[0] = 3;
    ws.secondClosestToBallDistance[0] = 5;
    ws.closestToBallDistance[1] = 8;
    ws.fastestToBall[0] = 6;
    ws.fastestToBall[1] = 3;
  }
};

// The rows sit on both sides of each limit: a target 2.71 away runs and one at 2.69 does not; a
// ball at 2.01 allows the run and one at 1.5 prevents it.
TEST_F(PenaltyRunning, DecideToRunUsesThePenaltyDistances) {
  const struct {
    Vector target;
    Vector ball;
    float sinceGetup;
    bool want;
    const char* what;
  } cases[] = {
      {Vector(3, 0), Vector(10, 5), 10, true, "3 m runs (the team walks below 3.1)"},
      {Vector(2.71f, 0), Vector(10, 5), 10, true, "just over 2.7"},
      {Vector(2.69f, 0), Vector(10, 5), 10, false, "just under 2.7"},
      {Vector(5, 0), Vector(10, 5), 0.5f, false, "too soon after getting up"},
      {Vector(5, 0), Vector(1.5f, 0), 10, false, "ball within 2 m"},
      {Vector(5, 0), Vector(2.01f, 0), 10, true, "ball just beyond 2 m"},
  };
  for (const auto& c : cases) {
    run->clearVars();
    a.currentBehavior = &other;
    placeBall(c.ball);
    // Turns the time since getting up into a clock value: 0.5 becomes 100 - 0.5 = 99.5.
    ws.lastGetupEndTime = ws.clockTime - c.sinceGetup;
    EXPECT_EQ(a.decideToRun(Vector(0, 0), c.target), c.want) << c.what;
  }
}

TEST_F(PenaltyRunning, BallNearARunningRunStopsIt) {
  a.currentBehavior = run;
  // The case needs a run that is still going, so the test ends here if the behaviour already
  // counts as finished.
  ASSERT_FALSE(run->finished());
  placeBall(Vector(1.5f, 0));
  // The call does two things: it answers no, and it also asks the running behaviour to stop, which
  // the next check reads.
  EXPECT_FALSE(a.decideToRun(Vector(0, 0), Vector(8, 0)));
  EXPECT_EQ(run->getVar("stop", 0), 1);
}

TEST_F(PenaltyRunning, RunningRunStopsOnlyWithinPointEightOfItsTarget) {
  // 0.81 and 0.79 sit just either side of the 0.8 limit. The player is at the origin, so d is the
  // remaining distance.
  for (float d : {1.0f, 0.81f, 0.79f}) {
    run->clearVars();
    a.currentBehavior = run;
    ASSERT_FALSE(run->finished());
    a.goToTargetUsingSprintRun(Vector(d, 0));
    EXPECT_EQ(run->getVar("stop", 0), d < 0.8f ? 1 : 0) << d;
    EXPECT_FLOAT_EQ(run->getVar("x", 0), d);
    // The run stays current even when told to stop: the request goes through its variable and does
    // not swap in another behaviour.
    EXPECT_EQ(a.currentBehavior, run);
  }
}

TEST_F(PenaltyRunning, StrategicPointIsClampedToThePitchAndRunTo) {
  a.goToStrategicPoint(Vector(20, -12), 0, false, false, false, Circle(Vector(0, 0), 0));
  EXPECT_EQ(a.currentBehavior, run);
  // Each axis is clamped separately and keeps its sign: 20 becomes 15.2 and -12 becomes -10.2.
  EXPECT_FLOAT_EQ(run->getVar("x", 0), 15.2f);
  EXPECT_FLOAT_EQ(run->getVar("y", 0), -10.2f);
  EXPECT_FLOAT_EQ(ws.sprintDistance, 10000);
}

TEST_F(PenaltyRunning, StrategicPointWalksWithTheBallWithinTwoMetres) {
  a.currentBehavior = run;
  ASSERT_FALSE(run->finished());
  placeBall(Vector(1.5f, 0));
  // Stored beforehand so that the last check has a known target to compare with.
  run->setVar("x", 9);
  a.goToStrategicPoint(Vector(9, 0), 0, false, false, false, Circle(Vector(0, 0), 0));
  EXPECT_EQ(run->getVar("stop", 0), 1);
  // The run's point is left alone: the walk takes over once it has stopped.
  EXPECT_FLOAT_EQ(run->getVar("x", 0), 9);
}

TEST_F(PenaltyRunning, PlayOffStopsARunPointEightBeforeItsPoint) {
  ws.gameState->playMode = GameState::THEIR_KICKIN;
  ws.getMe()->position = Vector3f(1, 1, 0.4f);
  // The player stands at (1, 1) and the target shares its y, so the distances are 0.79, which
  // stops the run, and 0.81, which does not.
  for (float x : {1.79f, 1.81f}) {
    run->clearVars();
    run->setVar("x", x);
    run->setVar("y", 1);
    a.currentBehavior = run;
    ASSERT_FALSE(run->finished());
    a.BehavePlayOff();
    EXPECT_EQ(run->getVar("stop", 0), x < 1.8f ? 1 : 0) << x;
  }
}

TEST_F(PenaltyRunning, ActivePlayerRunsAtTheBallAndStopsOneAndAHalfFromIt) {
  makeActive();
  ws.opponentGoalCenter = Vector(15, 0);
  ws.ownGoalCenter = Vector(-15, 0);
  for (int i = 1; i <= 11; ++i) {
    // Everybody is first parked far away at separate points, so no other player can affect the
    // choice. placeMe in the loop below runs later, so this player's own placement is the one that
    // counts.
    ws.getTovariansPlayer(i)->position = Vector3f(-100 - i, 50, 0.4f);
    ws.getOpponentPlayer(i)->position = Vector3f(100 + i, 50, 0.4f);
  }
  placeBall(Vector(-5, 3));
  // The ball is at (-5, 3) and the player shares its y, so the three rows are 4, 1.6 and 1.45
  // away, the last two on either side of the 1.5 limit.
  const struct {
    float meX;
    bool stops;
    const char* what;
  } cases[] = {
      {-9, false, "far: steered at the ball itself"},
      {-6.6f, false, "1.6 m: still running (the team stops below 1.2 only)"},
      {-6.45f, true, "1.45 m: told to stop"},
  };
  for (const auto& c : cases) {
    placeMe(Vector(c.meX, 3));
    run->clearVars();
    // A run point right at the player stops the team's run, not this one.
    run->setVar("x", c.meX + 0.5f);
    run->setVar("y", 3);
    a.currentBehavior = run;
    ASSERT_FALSE(run->finished());
    a.BehaveNormalPlayer();
    EXPECT_EQ(run->getVar("stop", 0), c.stops ? 1 : 0) << c.what;
    // While the run goes on, its target must have been replaced by the ball's position, which
    // differs from the point stored above. A stopped run has no target to check.
    if (!c.stops) {
      EXPECT_FLOAT_EQ(run->getVar("x", 0), -5) << c.what;
      EXPECT_FLOAT_EQ(run->getVar("y", 0), 3) << c.what;
    }
  }
}

// A shot is on and due in 0.5, yet the dive in progress must neither be replaced nor started
// again, hence the check that inits is still 0.
TEST_F(PenaltyRunning, GoalieWaitsForARunningDive) {
  FakeBehavior dive{"FallFront", false};
  MemberSwap swap{a, &agent::TovAgentH::fallFront, &dive};
  a.currentBehavior = &dive;
  a.scriptShot = a.scriptInterception = true;
  a.shot = true;
  a.shotTime = 0.5f;
  a.BehaveGoalie();
  EXPECT_EQ(a.currentBehavior, &dive);
  EXPECT_EQ(dive.inits, 0);
  // The fixture's TearDown does not clear the script flags, so each test that sets them does it.
  a.scriptShot = a.scriptInterception = false;
}

// In open play the save needs either enough urgency or enough reach: 1.2 with 0.3 is refused, but
// raising the distance to 0.5 or lowering the time to 0.9 lets it through. A time of 0 counts as
// no prediction, and an own goal kick rules the save out.
TEST_F(PenaltyRunning, GoalieSavesOnlyWithTheLearnedSaveAndInTime) {
  Behavior* const save = a.goalieSaveSkill;
  ASSERT_NE(save, nullptr);
  placeMe(Vector(-14, 0));
  placeBall(Vector(-8, 0));
  const struct {
    int mode;
    float t, d;
    bool saves;
    const char* what;
  } cases[] = {
      {GameState::PLAY_ON, 1.2f, 0.3f, false, "late and close"},
      {GameState::PLAY_ON, 1.2f, 0.5f, true, "late but wide"},
      {GameState::PLAY_ON, 0.9f, 0.3f, true, "in time"},
      {GameState::PLAY_ON, 0, 0.3f, false, "no time value"},
      {GameState::OUR_GOAL_KICK, 0.9f, 0.3f, false, "own goal kick never saves"},
  };
  a.scriptShot = a.scriptInterception = true;
  for (const auto& c : cases) {
    ws.gameState->playMode = c.mode;
    // Goes back to the stub for each row, because a save picked by the row before would still be
    // current and hide a refusal.
    a.currentBehavior = &other;
    a.shot = true;
    a.shotTime = c.t;
    a.crossing = 0;
    a.crossingDistance = c.d;
    a.BehaveGoalie();
    EXPECT_EQ(a.currentBehavior == save, c.saves) << c.what;
  }
  a.scriptShot = a.scriptInterception = false;
}

}  // namespace

// The keeper already stands on the requested point, so only its orientation of -10 is left to
// correct. In the hockey pose that must lead to the save skill and not to a turn.
TEST_F(PenaltyRunning, HockeyKeeperThatMustTurnSavesInstead) {
  Behavior* const save = a.goalieSaveSkill;
  ASSERT_NE(save, nullptr);
  a.goalieInHockeyPose = true;
  placeMe(Vector(-14.2f, 0));
  ws.feetCenter = Vector(-14.2f, 0);
  placeBall(Vector(-8, 0));
  ws.getMe()->orientation = -10;
  a.currentBehavior = &other;
  a.GoalieGotoSBSPPoint2(Vector(-14.2f, 0));
  EXPECT_EQ(a.currentBehavior, save);
  // The pose flag belongs to the agent and TearDown leaves it alone, so it is cleared here.
  a.goalieInHockeyPose = false;
  a.currentBehavior = &other;
}
