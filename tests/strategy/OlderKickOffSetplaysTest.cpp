// The older kick-off set plays played role by role on a type-4 agent.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "agent/TovAgentH.h"
#include "geometry/Singleton.h"
#include "physics/AgentModel.h"
#include "skills/IKPose.h"
#include "skills/NeuralRun.h"
#include "strategy/BlockSetplay.h"
#include "strategy/KickOffDirectSetplay.h"
#include "strategy/KickOffKelbrica2016Setplay.h"
#include "strategy/KickOffKelbrica2016VSetplay.h"
#include "strategy/KickOffKelbrica2017Setplay.h"
#include "strategy/KickOffKelbrica2017v2Setplay.h"
#include "strategy/KickOffKelbrica2017v3Setplay.h"
#include "strategy/KickOffKelbrica2018Setplay.h"
#include "strategy/KickOffRoboCup2018Setplay.h"
#include "strategy/KickOffRoles.h"
#include "support/FakeBehavior.h"
#include "support/ScriptedAgent.h"
#include "support/ScriptedAgentTest.h"
#include "world/Ball.h"
#include "world/BallEstimator.h"
#include "world/Player.h"
#include "world/WorldState.h"

namespace {

using agent::Setplay;
using agent::TovAgentH;
using Make = std::function<std::unique_ptr<Setplay>()>;

// Returns a factory instead of an object, so each call gives a new set play whose stage counters
// start fresh. The caller owns the result through the unique_ptr.
template <class S>
Make make() {
  return [] { return std::unique_ptr<Setplay>(new S); };
}

// Pairs a factory with the label that the assertions print, so a failure inside a loop over the
// sets shows which set play it came from.
struct Named {
  const char* name;
  Make make;
};

// The order is part of the contract: the walk-on test picks sets by index and the lying-player
// test keeps a parallel array of roles. Inserting or moving an entry means changing both tables.
const std::vector<Named>& allEight() {
  static const std::vector<Named> all = {
      {"Direct", make<agent::KickOffDirectSetplay>()},
      {"2016", make<agent::KickOffKelbrica2016Setplay>()},
      {"2016V", make<agent::KickOffKelbrica2016VSetplay>()},
      {"2017", make<agent::KickOffKelbrica2017Setplay>()},
      {"2017v2", make<agent::KickOffKelbrica2017v2Setplay>()},
      {"2017v3", make<agent::KickOffKelbrica2017v3Setplay>()},
      {"2018", make<agent::KickOffKelbrica2018Setplay>()},
      {"RoboCup2018", make<agent::KickOffRoboCup2018Setplay>()},
  };
  return all;
}

using Pose = Behavior* TovAgentH::*;

// Keeps the duplicated world data in step. A position is held both in a 3D object and in a 2D
// copy, and the ball's motion is held separately in the estimator, so a test places the ball with
// ball() and its movement with stillBall() or fastBall(). Since execute() reacts to the behaviour
// that is current, tests set currentBehavior before the call and read it back afterwards.
class OlderKickOff : public ScriptedAgentTest<OlderKickOff, 4> {
 protected:
  TovAgentH& agent = a;
  // Constructed as already finished, so a set play that waits for the running behaviour is free to
  // choose a new one. It is a fixture member and therefore still alive in TearDown.
  FakeBehavior idle{"Idle", true};

  // Baseline for the tests: one second into a running set play, player upright, ball resting at
  // the origin and the opponents out at (200, 200), where they do not attract markers or blockers.
  void SetUp() override {
    ws.setplayTime = 1;
    ws.setplayRunning = true;
    ws.clockTime = 100;
    ws.lastGetupEndTime = 0;
    body.fallen = false;
    body.agentState = 0;
    ball(0, 0);
    stillBall(Vector(0, 0));
    for (int i = 1; i <= 11; ++i) opponent(i, 200, 200);
    agent.currentBehavior = &idle;
  }
  // A test may leave currentBehavior pointing at a FakeBehavior that was local to its body and is
  // gone by now, so the pointer goes back to the fixture's own object.
  void TearDown() override {
    agent.currentBehavior = &idle;
    body.fallen = false;
    body.agentState = 0;
  }

  // Writes the position to the player record and to myPosition, because code under test may read
  // either. The number is switched first, so that getMe() is asked for after the change.
  void be(int unum, float x, float y) {
    if (ws.unum != unum) ws.setUnum(unum);
    ws.getMe()->position = Vector3f(x, y, 0);
    ws.myPosition = Vector(x, y);
  }
  // Moves the 3D ball and its 2D copy but leaves the estimator alone. Speed and resting point keep
  // their old values until stillBall() or fastBall() is called.
  void ball(float x, float y) {
    ws.ball->position = Vector3f(x, y, 0);
    ws.ballPosition = Vector(x, y);
  }
  void opponent(int i, float x, float y) { ws.getOpponentPlayer(i)->position = Vector3f(x, y, 0); }
  // A ball estimator whose only sample lies at p: no speed, resting at p.
  void stillBall(Vector p) {
    // Starting from a new estimator drops the samples of an earlier case, which would otherwise
    // combine with this one into a movement.
    ws.ballEstimator = BallEstimator();
    ws.ballEstimator.addSample(Vector3f(p.x, p.y, 0), 1, 10, 10);
  }
  // Touched at the origin, 1 m further half a second later.
  void fastBall() {
    // The two samples are 1 m and 0.5 s apart, an average of 2 m/s, which fails the start
    // conditions that ask for a nearly still ball. The positions given to ball() are not affected.
    ws.ballEstimator = BallEstimator();
    ws.ballEstimator.addSample(Vector3f(0, 0, 0), 1, 0.1, 10);
    ws.ballEstimator.addSample(Vector3f(1, 0, 0), 1.5f, 10, 10);
  }
  // Where the last call sent the player, read from the run it started.
  Vector runTarget() {
    Behavior* run = agent.neuralRun;
    EXPECT_EQ(agent.currentBehavior, run);
    // NAN compares unequal to everything, so a run that was started without a target fails the
    // caller's checks instead of passing with a plausible default.
    return Vector(run->getVar("x", NAN), run->getVar("y", NAN));
  }
};

}  // namespace

// Drives player 11 through the passer's whole sequence: stance, pass, waiting for the ball to come
// back, and the end of the set play.
TEST_F(OlderKickOff, PlayerAtTheBallHoldsTheStanceTenCyclesAndPassesInTheEleventh) {
  for (const Named& n : allEight()) {
    auto s = n.make();
    be(11, -0.3f, 0.5f);
    ball(0, 0);
    // Time starts one 0.02 s step in and advances by the same step per cycle, so the eleventh call
    // happens at 0.22 s.
    ws.setplayTime = 0.02f;
    for (int cycle = 1; cycle <= 11; ++cycle) {
      agent.currentBehavior = &idle;  // the stance ended
      ASSERT_TRUE(s->execute(agent)) << n.name << " " << cycle;
      if (cycle <= 10) {
        EXPECT_EQ(agent.currentBehavior, static_cast<Behavior*>(agent.ikPose)) << n.name << " " << cycle;
      } else {
        EXPECT_NE(agent.currentBehavior, static_cast<Behavior*>(agent.ikPose)) << n.name;
      }
      ws.setplayTime += 0.02f;
    }
    // The pass alone does not advance the stage. The ball still lies at x = 0, and the stage
    // changes once it is seen behind the line, here at x = -1.5.
    EXPECT_EQ(s->passerStage, 0) << n.name;
    // A running stance holds the player; any other unfinished behaviour does not.
    FakeBehavior walking("Walking", false);
    agent.currentBehavior = &walking;
    ball(-1.5f, 0);
    EXPECT_TRUE(s->execute(agent));
    EXPECT_EQ(s->passerStage, 1) << n.name;
    // With the passer already in stage 1, a ball far up the pitch ends the set play, which
    // execute() reports by returning false. The same holds for a ball equally far back.
    ball(9.5f, 0);
    agent.currentBehavior = &idle;
    EXPECT_FALSE(s->execute(agent)) << n.name;
    ball(-9.5f, 0);
    EXPECT_FALSE(s->execute(agent)) << n.name;
  }
}

TEST_F(OlderKickOff, PlayerAtTheBallWalksOnAfterThePass) {
  const struct {
    int set;
    // Expected run target once the ball has been played back. Index 2, the 2016 V play, is the
    // exception with (11, 0).
    Vector after;
  } cases[] = {{0, Vector(9, 3)}, {1, Vector(9, 3)}, {2, Vector(11, 0)}, {3, Vector(9, 3)},
               {4, Vector(9, 3)}, {5, Vector(9, 3)}, {6, Vector(9, 3)},  {7, Vector(9, 3)}};
  for (const auto& c : cases) {
    const Named& n = allEight()[c.set];
    auto s = n.make();
    // More than 20 m from either target, so there is still a run to start and runTarget() has
    // something to read.
    be(11, -12, -8);
    ball(-2, 0);
    // Setting the stage directly skips the ten stance cycles and the pass, which have their own
    // test.
    s->passerStage = 1;
    agent.currentBehavior = &idle;
    ASSERT_TRUE(s->execute(agent)) << n.name;
    const Vector t = runTarget();
    EXPECT_FLOAT_EQ(t.x, c.after.x) << n.name;
    EXPECT_FLOAT_EQ(t.y, c.after.y) << n.name;
  }
  // The 2018 passer aims sideways but stays at the ball until it has gone back.
  agent::KickOffKelbrica2018Setplay s;
  // The ball has moved 3 m sideways but sits at x = 0.4, so it has not gone back and the stage
  // must remain 0.
  be(11, -0.3f, -0.8f);
  ball(0.4f, 3);
  EXPECT_TRUE(s.execute(agent));
  EXPECT_EQ(s.passerStage, 0);
}

TEST_F(OlderKickOff, LyingParticipantWaitsThenGetsUpAndLeaves) {
  // One further participant per set, in the order of allEight(), so the rule is checked for
  // another role besides the passer.
  const int someRole[8] = {7, 10, 3, 8, 9, 6, 10, 4};
  for (size_t i = 0; i < allEight().size(); ++i) {
    const Named& n = allEight()[i];
    for (int unum : {11, someRole[i]}) {
      auto s = n.make();
      be(unum, -1, 2);
      body.fallen = true;
      body.agentState = 6;
      // The previous round ended with the player leaving, which cleared this flag, so it has to be
      // raised again before the next one.
      ws.setplayRunning = true;
      FakeBehavior gettingUp("GettingUp", false);
      agent.currentBehavior = &gettingUp;
      // While the current behaviour is unfinished the call changes nothing: the behaviour stays
      // and the set play keeps running.
      EXPECT_TRUE(s->execute(agent)) << n.name << " " << unum;
      EXPECT_EQ(agent.currentBehavior, &gettingUp) << n.name << " " << unum;
      EXPECT_TRUE(ws.setplayRunning) << n.name << " " << unum;
      // Finishing the behaviour is what lets the next call act. It replaces the behaviour and
      // clears setplayRunning, yet still returns true for that cycle.
      gettingUp.done = true;
      EXPECT_TRUE(s->execute(agent)) << n.name << " " << unum;
      EXPECT_NE(agent.currentBehavior, &gettingUp) << n.name << " " << unum;
      EXPECT_FALSE(ws.setplayRunning) << n.name << " " << unum;
      body.fallen = false;
      body.agentState = 0;
    }
  }
}

TEST_F(OlderKickOff, RolesWaitForTheirBehaviourAndOthersDoNothing) {
  FakeBehavior busy("Busy", false);
  for (const Named& n : allEight()) {
    auto s = n.make();
    for (int unum : s->participants) {
      // The passer is left out because it does not wait for an unfinished behaviour other than its
      // stance, as the passer test shows.
      if (unum == 11) continue;
      be(unum, -1, 2);
      agent.currentBehavior = &busy;
      EXPECT_TRUE(s->execute(agent)) << n.name << " " << unum;
      EXPECT_EQ(agent.currentBehavior, &busy) << n.name << " " << unum;
    }
    be(2, -1, 2);  // in none of them
    agent.currentBehavior = &idle;
    // A player without a role still gets true, so the return value does not tell whether the set
    // play did anything. The untouched behaviour and its zero init count show that.
    EXPECT_TRUE(s->execute(agent)) << n.name;
    EXPECT_EQ(agent.currentBehavior, &idle) << n.name;
    EXPECT_EQ(idle.inits, 0) << n.name;
  }
  // Participant 3 of the 2016 V play keeps out of normal play but acts on nothing.
  agent::KickOffKelbrica2016VSetplay v;
  be(3, -6, -5);
  EXPECT_TRUE(v.isParticipant(3));
  EXPECT_TRUE(v.execute(agent));
  EXPECT_EQ(agent.currentBehavior, &idle);
}

// Each row makes one call on a new set play and checks the resulting stage. The pose alone proves
// little: a role takes the same pose whether it goes on waiting or starts, so the stage counter
// carries the result.
TEST_F(OlderKickOff, StartConditionsOfShootersRunnersBlockersAndReceivers) {
  // The rows of the table refer to these factories by reference, so they are named locals that
  // live as long as the table does.
  const Make direct = make<agent::KickOffDirectSetplay>(), rc18 = make<agent::KickOffRoboCup2018Setplay>(),
             k16 = make<agent::KickOffKelbrica2016Setplay>(), k16v = make<agent::KickOffKelbrica2016VSetplay>(),
             k17 = make<agent::KickOffKelbrica2017Setplay>(), v2 = make<agent::KickOffKelbrica2017v2Setplay>(),
             v3 = make<agent::KickOffKelbrica2017v3Setplay>(), k18 = make<agent::KickOffKelbrica2018Setplay>();
  const Pose walk = &TovAgentH::zeroZMPWalk, fast = &TovAgentH::zeroZMPWalkFast;
  struct Case {
    const char* what;
    const Make& set;
    int unum;
    // Roles advance different counters of Setplay. A pointer to member lets one loop check
    // whichever counter belongs to the role.
    int Setplay::*stage;
    float T;
    Vector ball;
    bool fast;
    float deepOpponentX;  // opponent 5's x; 200 keeps it away
    Pose pose;
    int after;
  };
  // Rows tend to come in pairs around a bound. Timers are tested at the limit and one 0.02 s step
  // later, so 4 s must not start the runner and 4.02 s must. For the v2 receiver the bound is 8.5
  // / 3 = 2.833: a ball at y = 2.8 is short of it, while y = -2.9 passes, which also shows that
  // the side does not matter.
  const Case cases[] = {
      // Shooters: the ball back behind x = -1 and nearly still.
      {"direct shooter, ball ahead", direct, 6, &Setplay::kickerStage, 1, {-0.5f, 0}, false, 200, fast, 0},
      {"direct shooter, ball back", direct, 6, &Setplay::kickerStage, 1, {-1.5f, 0}, false, 200, fast, 1},
      {"direct shooter, ball rolling", direct, 6, &Setplay::kickerStage, 1, {-1.5f, 0}, true, 200, fast, 0},
      {"rc18 shooter, ball back", rc18, 6, &Setplay::kickerStage, 1, {-1.5f, 0}, false, 200, fast, 1},
      {"2016 shooter, ball back", k16, 6, &Setplay::kickerStage, 1, {-1.5f, 0}, false, 200, walk, 1},
      {"2017 shooter, ball rolling", k17, 6, &Setplay::kickerStage, 1, {-1.5f, 0}, true, 200, walk, 0},
      {"2016V shooter, ball back", k16v, 6, &Setplay::kickerStage, 1, {-1.5f, 0}, false, 200, fast, 1},
      {"2016V shooter, deep opponent", k16v, 6, &Setplay::kickerStage, 1, {0, 0}, true, -5.5f, fast, 1},
      {"2016V shooter, opponent at -5", k16v, 6, &Setplay::kickerStage, 1, {0, 0}, true, -5, fast, 0},
      // Runners on timers.
      {"2016 runner 10 at 4 s", k16, 10, &Setplay::receiverStage, 4, {0, 0}, false, 200, walk, 0},
      {"2016 runner 10 after 4 s", k16, 10, &Setplay::receiverStage, 4.02f, {0, 0}, false, 200, walk, 1},
      {"2016 runner 8 at 7.5 s", k16, 8, &Setplay::secondReceiverStage, 7.5f, {0, 0}, false, 200, walk, 0},
      {"2016 runner 8 after 7.5 s", k16, 8, &Setplay::secondReceiverStage, 7.52f, {0, 0}, false, 200, walk, 1},
      {"2017 runner 8 after 7 s", k17, 8, &Setplay::secondReceiverStage, 7.02f, {0, 0}, false, 200, walk, 1},
      {"2016V runner 10 after 4 s", k16v, 10, &Setplay::receiverStage, 4.02f, {0, 0}, false, 200, walk, 1},
      // Blockers.
      {"direct blocker at 10 s", direct, 7, &Setplay::supportStage, 10, {0, 0}, false, 200, walk, 0},
      {"direct blocker after 10 s", direct, 8, &Setplay::supportStage, 10.02f, {0, 0}, false, 200, walk, 1},
      {"rc18 blocker, ball ahead", rc18, 5, &Setplay::supportStage, 20, {-0.9f, 0}, false, 200, walk, 0},
      {"rc18 blocker, ball back", rc18, 4, &Setplay::supportStage, 1, {-1.1f, 0}, false, 200, walk, 1},
      // Side-pass receivers, marker and far runner.
      {"v3 receiver, ball out wide", v3, 10, &Setplay::receiverStage, 1, {0, 1.5f}, false, 200, fast, 1},
      {"v3 receiver, ball rolling", v3, 10, &Setplay::receiverStage, 1, {0, 1.5f}, true, 200, fast, 0},
      {"v3 receiver, ball central", v3, 10, &Setplay::receiverStage, 1, {0, 0.9f}, false, 200, fast, 0},
      {"v2 receiver below 8.5 / 3", v2, 10, &Setplay::receiverStage, 1, {0, 2.8f}, false, 200, walk, 0},
      {"v2 receiver beyond 8.5 / 3", v2, 10, &Setplay::receiverStage, 1, {0, -2.9f}, true, 200, walk, 1},
      {"2018 receiver at 0.3 s", k18, 10, &Setplay::receiverStage, 0.3f, {0, 0}, false, 200, fast, 0},
      {"2018 receiver after 0.3 s", k18, 10, &Setplay::receiverStage, 0.32f, {0, 0}, false, 200, fast, 1},
      {"v3 marker, ball out", v3, 6, &Setplay::receiverStage, 1, {0, 1.1f}, false, 200, fast, 1},
      {"v3 marker, ball in", v3, 6, &Setplay::receiverStage, 1, {0, 0.9f}, false, 200, fast, 2},
      {"2018 marker after 0.3 s", k18, 6, &Setplay::receiverStage, 0.32f, {0, 0}, false, 200, fast, 2},
      {"v2 far runner, ball in", v2, 9, &Setplay::receiverStage, 1, {0, 3}, false, 200, fast, 0},
      {"2018 far runner, ball out", k18, 9, &Setplay::receiverStage, 1, {0, -3.1f}, false, 200, fast, 1},
  };
  for (const Case& c : cases) {
    auto s = c.set();
    be(c.unum, -3, -3);
    ws.setplayTime = c.T;
    ball(c.ball.x, c.ball.y);
    // Position and motion are chosen independently: a rolling case keeps the ball where the row
    // puts it, and only the estimator reports speed.
    if (c.fast) {
      fastBall();
    } else {
      stillBall(c.ball);
    }
    // Placed anew for each row, so the deep opponent of one case does not start the shooter of the
    // next.
    opponent(5, c.deepOpponentX, 0);
    agent.currentBehavior = &idle;
    ASSERT_TRUE(s->execute(agent)) << c.what;
    EXPECT_EQ(agent.currentBehavior, agent.*c.pose) << c.what;
    // The set play is dereferenced first because unique_ptr has no operator for applying a pointer
    // to member directly.
    EXPECT_EQ((*s).*c.stage, c.after) << c.what;
  }
  // Blockers crouch once, then stay down.
  auto s = direct();
  be(7, -2.6f, -0.8f);
  s->supportStage = 1;
  agent.currentBehavior = &idle;
  EXPECT_TRUE(s->execute(agent));
  EXPECT_EQ(agent.currentBehavior, agent.goalieHockey);
  EXPECT_EQ(s->supportStage, 2);
  // Stands for the crouch having finished. With stage 2 reached, the next call must choose the
  // ground pose and not crouch again.
  agent.currentBehavior = &idle;
  EXPECT_TRUE(s->execute(agent));
  EXPECT_EQ(agent.currentBehavior, agent.goalieHockeyGround);
}

// Starts each role in its running stage and checks both the target and the stage afterwards. A
// stage change does not disturb the run of the same call: the 2018 marker falls back from 2 to 1
// when the ball passes between y = 3.5 and 3.6, yet both rows expect the target (-0.4, 6.5).
TEST_F(OlderKickOff, RunnersAndReceiversHeadForTheirPoints) {
  const Make k16 = make<agent::KickOffKelbrica2016Setplay>(), k16v = make<agent::KickOffKelbrica2016VSetplay>(),
             k17 = make<agent::KickOffKelbrica2017Setplay>(), v2 = make<agent::KickOffKelbrica2017v2Setplay>(),
             v3 = make<agent::KickOffKelbrica2017v3Setplay>(), k18 = make<agent::KickOffKelbrica2018Setplay>();
  struct Case {
    const char* what;
    const Make& set;
    int unum;
    int Setplay::*stage;
    // Stage the role is put into before the call, which bypasses its start condition.
    int from;
    Vector ball;
    Vector target;
    int after;
  };
  const Case cases[] = {
      {"2016 runner 10", k16, 10, &Setplay::receiverStage, 1, {0, 0}, {12, 0}, 1},
      {"2016 runner 8", k16, 8, &Setplay::secondReceiverStage, 1, {0, 0}, {12, -1}, 1},
      {"2017 runner 10", k17, 10, &Setplay::receiverStage, 1, {0, 0}, {12, 9}, 1},
      {"2017 runner 8", k17, 8, &Setplay::secondReceiverStage, 1, {0, 0}, {12, 6}, 1},
      {"2016V runner 10", k16v, 10, &Setplay::receiverStage, 1, {0, 0}, {10, 8}, 1},
      {"2016V runner 8", k16v, 8, &Setplay::secondReceiverStage, 1, {0, 0}, {8, 6}, 1},
      {"v3 receiver, ball short", v3, 10, &Setplay::receiverStage, 1, {0, 5.6f}, {0, 8.5f}, 1},
      {"v3 receiver, ball arriving", v3, 10, &Setplay::receiverStage, 1, {0, 5.7f}, {0, 8.5f}, 2},
      {"v2 receiver", v2, 10, &Setplay::receiverStage, 1, {0, 3}, {0, 8.5f}, 1},
      {"2018 receiver", k18, 10, &Setplay::receiverStage, 1, {0, 3}, {-0.25f, 5.7f}, 1},
      {"2018 receiver, ball arriving", k18, 10, &Setplay::receiverStage, 1, {0, 4.1f}, {-0.25f, 5.7f}, 2},
      {"2018 marker", k18, 6, &Setplay::receiverStage, 2, {0, 3.5f}, {-0.4f, 6.5f}, 2},
      {"2018 marker, ball past", k18, 6, &Setplay::receiverStage, 2, {0, 3.6f}, {-0.4f, 6.5f}, 1},
      {"v3 far runner", v3, 9, &Setplay::receiverStage, 1, {0, 0}, {10, -6}, 1},
  };
  for (const Case& c : cases) {
    auto s = c.set();
    be(c.unum, -12, -8);
    ball(c.ball.x, c.ball.y);
    stillBall(c.ball);
    (*s).*c.stage = c.from;
    agent.currentBehavior = &idle;
    ASSERT_TRUE(s->execute(agent)) << c.what;
    const Vector t = runTarget();
    EXPECT_FLOAT_EQ(t.x, c.target.x) << c.what;
    EXPECT_FLOAT_EQ(t.y, c.target.y) << c.what;
    EXPECT_EQ((*s).*c.stage, c.after) << c.what;
  }
}

TEST_F(OlderKickOff, MarkerTargetsBesideTheBallsRestingPoint) {
  // The ball is seen at (-3, 2) but will come to rest here, so the expected targets reveal which
  // of the two points a set play uses. Without an opponent v2 and v3 aim at F + (0.8, -0.3) =
  // (2.8, 3.7), and the 2018 play at F + (0.8, 0.5) = (2.8, 4.5).
  const Vector F(2, 4);
  struct Case {
    const char* what;
    Make set;
    bool withOpponent;
    Vector target;
  };
  // The v3 marking row weights both y values by inverse distance: (1 / 3 + 2 / 7.2111) / (1 / 3 +
  // 1 / 7.2111) = 0.6107 / 0.4720 = 1.2938. The v2 row is (1 + 2) / 2 - 0.1 = 1.4.
  const Case cases[] = {
      {"v2 alone", make<agent::KickOffKelbrica2017v2Setplay>(), false, {2.8f, 3.7f}},
      {"v3 alone", make<agent::KickOffKelbrica2017v3Setplay>(), false, {2.8f, 3.7f}},
      {"2018 alone", make<agent::KickOffKelbrica2018Setplay>(), false, {2.8f, 4.5f}},
      // Opponent at (-9, 1): v2 takes the mean of its y and the ball's, less 0.1.
      {"v2 marking", make<agent::KickOffKelbrica2017v2Setplay>(), true, {2.8f, 1.4f}},
      // Own (-9, -2): 3 m to the opponent, 7.2111 m to the ball at (-3, 2).
      {"v3 marking", make<agent::KickOffKelbrica2017v3Setplay>(), true, {2.8f, 1.2938f}},
      {"2018 marking, at least F.y + 0.5", make<agent::KickOffKelbrica2018Setplay>(), true, {2.8f, 4.5f}},
  };
  for (const Case& c : cases) {
    auto s = c.set();
    be(6, -9, -2);
    ball(-3, 2);
    // The estimator's resting point and the 2D ball the "away" estimate starts from.
    stillBall(F);
    // Must follow ball(), which has just written (-3, 2) into this copy. Afterwards the 3D ball
    // and the 2D position differ on purpose.
    ws.ballPosition = F;
    if (c.withOpponent) opponent(3, -9, 1);
    s->receiverStage = 1;
    agent.currentBehavior = &idle;
    ASSERT_TRUE(s->execute(agent)) << c.what;
    const Vector t = runTarget();
    EXPECT_NEAR(t.x, c.target.x, 1e-4) << c.what;
    EXPECT_NEAR(t.y, c.target.y, 1e-4) << c.what;
    // Sends the opponent away again so that it cannot be marked in a later row.
    opponent(3, 200, 200);
  }
}

// An inverse-distance mean divides by zero when the marker stands on one of the two objects. The
// result expected there is that object's own y. The ordinary first row gives (1 - 0.8) / 0.7 =
// 0.2857.
TEST_F(OlderKickOff, MarkerStandingOnAnObjectGetsAFiniteY) {
  using R = agent::KickOffRoles;
  const struct {
    const char* what;
    Vector own, opponent, ball;
    float y;
  } cases[] = {
      {"between", {0, 0}, {0, 2}, {3, -4}, (2 / 2.0f - 4 / 5.0f) / (1 / 5.0f + 1 / 2.0f)},
      {"on the opponent", {1, 3}, {1, 3}, {0, 5}, 3},
      {"on the ball", {1, 3}, {4, 7}, {1, 3}, 3},
      {"on both", {1, 3}, {1, 3}, {1, 3}, 3},
  };
  for (const auto& c : cases) EXPECT_NEAR(R::markerY(c.own, c.opponent, c.ball), c.y, 1e-5) << c.what;

  // Through the set play: the marker stands exactly on the nearest opponent.
  agent::KickOffKelbrica2017v3Setplay s;
  be(6, -9, -2);
  // Same coordinates as the marker, so the distance to the nearest opponent is exactly 0 and the
  // expected y is the shared -2.
  opponent(4, -9, -2);
  ball(-3, 2);
  stillBall(Vector(2, 4));
  s.receiverStage = 1;
  ASSERT_TRUE(s.execute(agent));
  const Vector t = runTarget();
  EXPECT_TRUE(std::isfinite(t.y));
  EXPECT_FLOAT_EQ(t.y, -2);
}

TEST_F(OlderKickOff, BlockersFollowTheirOpponentOrGoToTheCentre) {
  agent::BlockSetplay s;
  ball(5, 5);
  // No candidate: default beams and the centre spot.
  for (int unum : {7, 8, 9, 10}) {
    be(unum, -9, -6);
    // One set play object serves all four numbers here, so a target left from the previous number
    // is cleared before the beam is asked for.
    s.blockTarget = nullptr;
    const Vector3f beam = s.getBeamPos(unum);
    EXPECT_FLOAT_EQ(beam.x, -1) << unum;
    EXPECT_EQ(s.blockTarget, nullptr) << unum;
    agent.currentBehavior = &idle;
    EXPECT_TRUE(s.execute(agent)) << unum;
    const Vector t = runTarget();
    EXPECT_FLOAT_EQ(t.x, 0) << unum;
    EXPECT_FLOAT_EQ(t.y, 0) << unum;
  }
  // Two candidates: 7 and 8 follow them, 1 m on the own goal's side of their
  // current positions; 9 keeps its default beam.
  opponent(1, 2, -3);
  // The beam of player 8 takes y = -3 from opponent 1, which ties the player to that opponent for
  // the later call.
  opponent(2, 1, 3);
  be(8, -9, -6);
  EXPECT_FLOAT_EQ(s.getBeamPos(8).y, -3);
  opponent(1, 4, -2);  // it moved after the beam
  agent.currentBehavior = &idle;
  EXPECT_TRUE(s.execute(agent));
  Vector t = runTarget();
  // Opponent 1 now stands at (4, -2), and 1 m toward the own goal gives x = 4 - 1 = 3. The
  // position at beam time would have given (1, -3).
  EXPECT_FLOAT_EQ(t.x, 3);
  EXPECT_FLOAT_EQ(t.y, -2);
  be(9, -9, -6);
  EXPECT_FLOAT_EQ(s.getBeamPos(9).y, 0.4f);

  // A running behaviour is waited for; a lying player gets up at once and leaves.
  FakeBehavior busy("Busy", false);
  agent.currentBehavior = &busy;
  EXPECT_TRUE(s.execute(agent));
  EXPECT_EQ(agent.currentBehavior, &busy);
  body.fallen = true;
  body.agentState = 7;
  // Unlike the eight kick-off plays above, this one does not let an unfinished behaviour complete
  // first: the busy behaviour is replaced in this very call.
  EXPECT_TRUE(s.execute(agent));
  EXPECT_NE(agent.currentBehavior, &busy);
  EXPECT_FALSE(ws.setplayRunning);
  // Leaving clears the world's running flag but does not make the set play itself report that it
  // is finished.
  EXPECT_FALSE(s.finished());
}
