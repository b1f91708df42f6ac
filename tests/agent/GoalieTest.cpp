// The goalkeeper: guard point, waits, dives and holds, and the walk to the
// guard point with its settle chain.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "agent/TovAgentH.h"
#include "geometry/Singleton.h"
#include "physics/AgentModel.h"
#include "skills/SlotStop.h"
#include "skills/NeuralRun.h"
#include "support/FakeBehavior.h"
#include "support/ScriptedAgent.h"
#include "world/Ball.h"
#include "world/GameState.h"
#include "world/Player.h"
#include "world/WorldState.h"

namespace {

using agent::TovAgentH;
using Member = Behavior* TovAgentH::*;

ScriptedAgent& theKeeper() {
  static ScriptedAgent* a = ScriptedAgent::build(0, 1);
  return *a;
}

// Every keyframe member the keeper chooses among, replaced by a fake.
const Member kMembers[] = {&TovAgentH::getupFront,
                           &TovAgentH::superGetUpBack2,
                           &TovAgentH::getUpSideLeft,
                           &TovAgentH::getUpSideRight,
                           &TovAgentH::getUpFromHockey,
                           &TovAgentH::fallFront,
                           &TovAgentH::fallBack,
                           &TovAgentH::fallToLeft,
                           &TovAgentH::fallToLeft2,
                           &TovAgentH::fallToRight,
                           &TovAgentH::fallToRight2,
                           &TovAgentH::goalieHockeyGround,
                           &TovAgentH::goalieHockey,
                           &TovAgentH::goalieHockeyLeft,
                           &TovAgentH::goalieHockeyRight,
                           &TovAgentH::goalieHockeyStepLeft,
                           &TovAgentH::goalieHockeyStepRight,
                           &TovAgentH::goalieHockeyDefend,
                           &TovAgentH::goalieHockeyRotateLeft,
                           &TovAgentH::goalieHockeyRotateRight,
                           &TovAgentH::zeroZMPWalk,
                           &TovAgentH::zeroWalkPosition,
                           &TovAgentH::zeroPosition};

class Goalie : public ::testing::Test {
 protected:
  ScriptedAgent& a = theKeeper();
  WorldState& ws = Singleton<WorldState>::getInstance();
  AgentModel& body = Singleton<AgentModel>::getInstance();
  std::vector<std::unique_ptr<FakeBehavior>> fakes;
  std::vector<std::unique_ptr<MemberSwap>> swaps;
  FakeBehavior other{"Other", true};
  Behavior* stop = nullptr;

  void SetUp() override {
    for (Member m : kMembers) {
      fakes.emplace_back(new FakeBehavior("Fake", true));
      swaps.emplace_back(new MemberSwap(a, m, fakes.back().get()));
    }
    stop = a.slotStop;
    ws.unum = 1;
    ws.gameState->playMode = GameState::PLAY_ON;
    ws.gameTime = 50;
    ws.clockTime = 100;
    ws.lastGoalTime = 0;
    ws.lastGetupEndTime = 0;
    body.agentState = 0;
    body.fallen = false;
    body.falling = false;
    a.goalieInHockeyPose = false;
    a.shootout = false;
    a.currentBehavior = &other;
    a.stoppedBehavior = nullptr;
    placeKeeper(Vector(-14.2f, 0), 0);
    ws.ball->position = Vector3f(0, 0, 0);
    ws.ball->finalPosition = Vector3f(0, 0, 0);
    ws.distanceToBall = 14.2f;
    ws.closestToBallDistance[0] = 5;
    ws.closestToBallDistance[1] = 5;
    // The estimator predicts the ball where it lies: no samples, no speed.
    ws.ballEstimator.olderIndex = 0;
    ws.ballEstimator.newestPos = Vector3f(0, 0, 0);
    a.scriptShot = a.scriptInterception = a.scriptCovered = true;
    a.shot = false;
    a.covered = false;
  }

  void placeKeeper(Vector p, float orientation) {
    Player* me = ws.getMe();
    me->position = Vector3f(p.x, p.y, 0.45f);
    me->orientation = orientation;
    me->inclinationFront = 0;
    me->inclinationSide = 0;
    me->confidence = 1;
    ws.feetCenter = p;
  }

  Behavior* the(Member m) const { return a.*m; }
  int inits(Member m) const { return static_cast<FakeBehavior*>(a.*m)->inits; }
  void shotIn(float t, int k, float q) {
    a.shot = true;
    a.shotTime = t;
    a.crossing = k;
    a.crossingDistance = q;
  }
};

TEST_F(Goalie, GuardPoints) {
  struct Case {
    Vector ball, keeper;
    Vector expected;
  };
  const Case cases[] = {
      {{0, 0}, {-14.2f, 0}, {-14.2f, 0}},
      {{-10, 5}, {-14.2f, 0}, {-14.24f, 0.76f}},
      {{-15, 8}, {-14.2f, 0}, {-14.8f, 1.2f}},
      {{-14.5f, 1.5f}, {-14.5f, 0}, {-14.5f, 1.2f}},
      {{-16, 5}, {-14.2f, 0}, {-14.57f, -1.2f}},
      // Inside the circle and nearer to its centre than the keeper: the other side.
      {{-14.6f, 0.5f}, {-14.2f, 0}, {-14.6f, 0.65f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.ball.x << ", " << c.ball.y);
    placeKeeper(c.keeper, 0);
    const Vector p = a.GoalieSBSPPos(c.ball);
    EXPECT_NEAR(p.x, c.expected.x, 0.01);
    EXPECT_NEAR(p.y, c.expected.y, 0.01);
  }
}

TEST_F(Goalie, BeforeTheClockRunsTheGuardPointIsForTheCentreSpot) {
  ws.ball->position = Vector3f(-10, 5, 0);
  ws.gameTime = 0;
  a.BehaveGoalie();  // on its point for (0, 0): stands
  EXPECT_EQ(a.currentBehavior, the(&TovAgentH::zeroZMPWalk));

  a.currentBehavior = &other;
  ws.gameTime = 50;
  a.BehaveGoalie();  // 0.76 m off its point for the real ball: no stance
  EXPECT_NE(a.currentBehavior, the(&TovAgentH::zeroZMPWalk));
}

TEST_F(Goalie, RunningGetupsAndDivesAreNotInterrupted) {
  shotIn(0.5f, 0, 1);
  ws.ball->position = Vector3f(-10, 0, 0);
  for (Member m : {&TovAgentH::getUpFromHockey, &TovAgentH::fallToRight, &TovAgentH::goalieHockeyDefend}) {
    auto* running = static_cast<FakeBehavior*>(a.*m);
    running->done = false;
    a.currentBehavior = running;
    a.BehaveGoalie();
    EXPECT_EQ(a.currentBehavior, running);
    EXPECT_EQ(running->inits, 0);
    running->done = true;
  }
  a.currentBehavior = &other;
  a.BehaveGoalie();
  EXPECT_EQ(a.currentBehavior, the(&TovAgentH::fallFront));
}

TEST_F(Goalie, SaveChoice) {
  ws.ball->position = Vector3f(-10, 0, 0);
  struct Case {
    float t;
    int k;
    float q;
    Member expected;  // null: no save
  };
  const Case cases[] = {
      {0.5f, 0, 1, &TovAgentH::fallFront},
      {0.5f, 1, 1, &TovAgentH::fallBack},
      {0.5f, 2, 0.3f, &TovAgentH::goalieHockeyLeft},
      {1.2f, 2, 0.5f, &TovAgentH::fallToLeft2},
      {1.2f, 2, 0.3f, nullptr},
      {0.5f, 3, 0.39f, &TovAgentH::goalieHockeyRight},
      {1.39f, 3, 0.4f, &TovAgentH::fallToRight2},
      {1.4f, 3, 0.4f, nullptr},
      {1.0f, 4, 0.1f, &TovAgentH::goalieHockey},
      {0.5f, -1, 100000, &TovAgentH::fallToLeft},
      {0, 0, 1, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "t " << c.t << " k " << c.k << " q " << c.q);
    a.currentBehavior = &other;
    shotIn(c.t, c.k, c.q);
    a.BehaveGoalie();
    if (c.expected != nullptr) {
      EXPECT_EQ(a.currentBehavior, the(c.expected));
    } else {
      for (Member m : kMembers) {
        if (m != &TovAgentH::zeroZMPWalk) {
          EXPECT_NE(a.currentBehavior, the(m));
        }
      }
    }
  }
}

TEST_F(Goalie, PathPastTheKeeperCrouchesAndDefendsFromTheHeldCrouch) {
  // The keeper's own crossing query on a ball rolling 0.1 m past it.
  a.scriptInterception = false;
  placeKeeper(Vector(-14.5f, 0), 0);
  ws.ball->position = Vector3f(-10, 0.1f, 0);
  ws.ball->finalPosition = Vector3f(-16, 0.1f, 0);
  shotIn(0.8f, 0, 0);
  a.BehaveGoalie();
  EXPECT_EQ(a.currentBehavior, the(&TovAgentH::goalieHockey));

  a.currentBehavior = stop;
  a.stoppedBehavior = the(&TovAgentH::goalieHockey);
  a.BehaveGoalie();
  EXPECT_EQ(a.currentBehavior, the(&TovAgentH::goalieHockeyDefend));
}

TEST_F(Goalie, BallAtTheGoalLineIsNotSaved) {
  shotIn(0.5f, 0, 1);
  ws.ball->position = Vector3f(-14.8f, 3, 0);
  a.BehaveGoalie();
  EXPECT_NE(a.currentBehavior, the(&TovAgentH::fallFront));
  ws.ball->position = Vector3f(-14.7f, 3, 0);
  a.BehaveGoalie();
  EXPECT_EQ(a.currentBehavior, the(&TovAgentH::fallFront));
}

TEST_F(Goalie, OurGoalKickNeverDives) {
  ws.gameState->playMode = GameState::OUR_GOAL_KICK;
  ws.ball->position = Vector3f(-10, 0, 0);
  shotIn(0.5f, 0, 1);
  a.BehaveGoalie();
  for (Member m : kMembers) EXPECT_NE(a.currentBehavior, the(m));

  // From a hockey pose it gets up instead.
  a.goalieInHockeyPose = true;
  a.currentBehavior = the(&TovAgentH::goalieHockeyStepLeft);
  a.BehaveGoalie();
  EXPECT_EQ(a.currentBehavior, the(&TovAgentH::getUpFromHockey));
}

TEST_F(Goalie, DownItHoldsAndDefends) {
  ws.ball->position = Vector3f(-10, 0, 0);
  // Tilted with a shot coming: the current pose is held.
  ws.getMe()->inclinationSide = 60;
  shotIn(0.5f, 0, 1);
  Behavior* hockey = the(&TovAgentH::goalieHockey);
  a.currentBehavior = hockey;
  a.BehaveGoalie();
  EXPECT_EQ(a.currentBehavior, stop);
  EXPECT_EQ(a.stoppedBehavior, hockey);
  // Holding the crouch when the shot comes: defence.
  a.BehaveGoalie();
  EXPECT_EQ(a.currentBehavior, the(&TovAgentH::goalieHockeyDefend));

  // Covering without a shot: hold, never the defence.
  a.shot = false;
  a.covered = true;
  a.currentBehavior = stop;
  a.BehaveGoalie();
  EXPECT_EQ(a.currentBehavior, stop);
  EXPECT_EQ(a.stoppedBehavior, hockey);
}

// Left propped after a dive or a roll, the keeper reads "falling" and never "lying": with nothing to hold it
// is laid down by the fall reaction instead of walking to its point on the ground.
TEST_F(Goalie, TippedOverWithNothingToHoldItIsLaidDownNotWalked) {
  struct Case {
    const char* what;
    unsigned state;
    float front, side, sinceGetup;
    bool shot;
    Member expected;  // null: the current behaviour stays; slotStop is checked apart
  };
  const Case cases[] = {
      {"face down, propped", AgentModel::FALLING_FORWARD, 77, -30, 5, false, &TovAgentH::zeroPosition},
      {"on the back, propped", AgentModel::FALLING_BACKWARD, -70, -40, 5, false, &TovAgentH::zeroPosition},
      {"on the left side", AgentModel::FALLING_LEFT, 5, -60, 5, false, &TovAgentH::getUpSideLeft},
      {"right after a get-up", AgentModel::FALLING_FORWARD, 77, -30, 0.2f, false, nullptr},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    a.currentBehavior = &other;
    body.agentState = k.state;
    body.falling = true;
    ws.getMe()->inclinationFront = k.front;
    ws.getMe()->inclinationSide = k.side;
    ws.lastGetupEndTime = ws.clockTime - k.sinceGetup;
    a.BehaveGoalie();
    EXPECT_EQ(a.currentBehavior, k.expected != nullptr ? the(k.expected) : &other);
  }

  // A shot still comes first: the pose is held.
  a.currentBehavior = &other;
  ws.lastGetupEndTime = 0;
  shotIn(0.5f, 0, 1);
  a.BehaveGoalie();
  EXPECT_EQ(a.currentBehavior, stop);
}

TEST_F(Goalie, NearestToABallByTheGoalPlaysIt) {
  ws.ball->position = Vector3f(-13, 3, 0);  // within 4 m of the post at (-15, 1.05)
  ws.distanceToBall = 1;
  ws.closestToBallDistance[0] = 1;
  a.goalieInHockeyPose = true;
  a.currentBehavior = the(&TovAgentH::goalieHockeyStepLeft);
  a.BehaveGoalie();
  EXPECT_EQ(a.currentBehavior, the(&TovAgentH::getUpFromHockey));

  // Another team-mate nearer: the keeper keeps to its point.
  ws.closestToBallDistance[0] = 0.8f;
  a.goalieInHockeyPose = false;
  placeKeeper(a.GoalieSBSPPos(Vector(-13, 3)), (Vector(-13, 3) - Vector(-22.5f, 0)).getDirection());
  ws.ballEstimator.newestPos = Vector3f(-13, 3, 0);
  a.currentBehavior = &other;
  a.BehaveGoalie();
  EXPECT_EQ(a.currentBehavior, the(&TovAgentH::zeroZMPWalk));
}

// In a shoot-out a keeper outside its penalty area gives the other side a goal: it plays the ball as a field
// player only in play and while the ball lies 0.6 m and itself 0.4 m inside the area (x < -13.2, |y| < 3);
// otherwise it keeps to its point.
TEST_F(Goalie, InAShootOutItNeverGoesOutToPlayTheBall) {
  struct Case {
    const char* what;
    int playMode;
    Vector ball;
    Vector keeper;  // (0, 0): on its point
    bool playsInAShootOut;
  };
  const Case cases[] = {
      {"ball 2 m out by the post", GameState::PLAY_ON, {-13, 1.5f}, {0, 0}, false},
      {"ball 0.3 m inside the area's front edge", GameState::PLAY_ON, {-13.5f, 0}, {0, 0}, false},
      {"ball 0.5 m inside the area's side", GameState::PLAY_ON, {-14.2f, 2.5f}, {0, 0}, false},
      {"ball well inside", GameState::PLAY_ON, {-14, 1}, {0, 0}, true},
      {"ball well inside, keeper near the front edge", GameState::PLAY_ON, {-14, 1}, {-13.5f, 1}, false},
      {"our goal kick (the approach to it went wide)", GameState::OUR_GOAL_KICK, {-14, 1}, {0, 0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ws.gameState->playMode = c.playMode;
    ws.ball->position = Vector3f(c.ball.x, c.ball.y, 0);
    ws.ballEstimator.newestPos = ws.ball->position;
    ws.distanceToBall = 1;
    ws.closestToBallDistance[0] = 1;
    const bool onItsPoint = c.keeper.x == 0;
    placeKeeper(onItsPoint ? a.GoalieSBSPPos(c.ball) : c.keeper, (c.ball - Vector(-22.5f, 0)).getDirection());
    // What keeping to its point does from here: on its point it stands.
    a.currentBehavior = &other;
    a.GoalieGotoSBSPPoint2(a.GoalieSBSPPos(c.ball));
    Behavior* const guarding = a.currentBehavior;
    if (onItsPoint) { EXPECT_EQ(guarding, the(&TovAgentH::zeroZMPWalk)); }
    for (bool shootout : {true, false}) {  // the field player's moves leave state behind: the shoot-out first
      a.shootout = shootout;
      a.currentBehavior = &other;
      a.BehaveGoalie();
      if (shootout && !c.playsInAShootOut) {
        EXPECT_EQ(a.currentBehavior, guarding) << a.currentBehavior->getName() << " / " << guarding->getName();
      } else if (onItsPoint) {
        EXPECT_NE(a.currentBehavior, guarding);  // it goes for the ball
      }
    }
  }
}

TEST_F(Goalie, FarFromItsPointItWalksOrGetsUpFirst) {
  placeKeeper(Vector(-14.2f, 3.5f), 0);
  a.GoalieGotoSBSPPoint2(Vector(-14.2f, 0));
  // 3.5 m from its point the keeper runs there.
  EXPECT_EQ(a.currentBehavior, static_cast<Behavior*>(a.neuralRun));

  a.currentBehavior = &other;
  body.fallen = true;
  body.agentState = 6;
  a.GoalieGotoSBSPPoint2(Vector(-14.2f, 0));
  EXPECT_EQ(a.currentBehavior, the(&TovAgentH::superGetUpBack2));
}

TEST_F(Goalie, TurnsInTheHockeyPoseTowardTheBall) {
  a.goalieInHockeyPose = true;
  a.currentBehavior = &other;
  placeKeeper(Vector(-14.2f, 0), -10);
  a.GoalieGotoSBSPPoint2(Vector(-14.2f, 0));
  EXPECT_EQ(a.currentBehavior, the(&TovAgentH::goalieHockeyRotateRight));
  placeKeeper(Vector(-14.2f, 0), 10);
  a.GoalieGotoSBSPPoint2(Vector(-14.2f, 0));
  EXPECT_EQ(a.currentBehavior, the(&TovAgentH::goalieHockeyRotateLeft));
}

TEST_F(Goalie, FinePlacementSettlesIntoTheHeldCrouchWhenAnOpponentIsNear) {
  const Vector point(-14.2f, 0);
  placeKeeper(Vector(-14.28f, 0.05f), 0);
  Behavior* zeroWalk = the(&TovAgentH::zeroZMPWalk);
  Behavior* hockey = the(&TovAgentH::goalieHockey);

  // Nobody near the ball: it stands.
  a.GoalieGotoSBSPPoint2(point);
  EXPECT_EQ(a.currentBehavior, zeroWalk);

  ws.distanceToBall = 3;
  ws.closestToBallDistance[1] = 0.5f;
  a.GoalieGotoSBSPPoint2(point);
  EXPECT_EQ(a.currentBehavior, hockey);
  a.goalieInHockeyPose = true;  // as the next cycle's thinking finds it
  a.GoalieGotoSBSPPoint2(point);
  EXPECT_EQ(a.currentBehavior, stop);
  EXPECT_EQ(a.stoppedBehavior, hockey);
  a.GoalieGotoSBSPPoint2(point);
  EXPECT_EQ(a.currentBehavior, stop);

  // The opponent gone: up from the crouch.
  ws.closestToBallDistance[1] = 5;
  a.GoalieGotoSBSPPoint2(point);
  EXPECT_EQ(a.currentBehavior, the(&TovAgentH::getUpFromHockey));
}

TEST_F(Goalie, RunningStepsAreNotInterrupted) {
  auto* walk = static_cast<FakeBehavior*>(the(&TovAgentH::zeroZMPWalk));
  walk->done = false;
  a.currentBehavior = walk;
  ws.closestToBallDistance[1] = 0.5f;
  ws.distanceToBall = 3;
  a.GoalieGotoSBSPPoint2(Vector(-14.2f, 0));
  EXPECT_EQ(a.currentBehavior, walk);
  EXPECT_EQ(walk->inits, 0);
}

}  // namespace
