// The kick-off set plays' roles played cycle by cycle on a type-4 agent.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "agent/RestartTakerBar.h"
#include "agent/TovAgentH.h"
#include "geometry/Singleton.h"
#include "physics/AgentModel.h"
#include "skills/NeuralSprintRot.h"
#include "strategy/KickOffRunScheme.h"
#include "skills/IKPose.h"
#include "skills/NeuralSprint.h"
#include "skills/OmniWalkZMP.h"
#include "strategy/KickOffToGoalSetplay.h"
#include "strategy/RC19BackKickSetplay.h"
#include "strategy/RC19FrontKickSetplay.h"
#include "strategy/RC21DynamicKickSetplay.h"
#include "strategy/RC21FrontKickSetplay.h"
#include "support/FakeBehavior.h"
#include "support/ScriptedAgent.h"
#include "support/ScriptedAgentTest.h"
#include "world/Ball.h"
#include "world/GameState.h"
#include "world/Player.h"
#include "world/WorldState.h"

namespace {

using agent::KickOffRunScheme;
using agent::TovAgentH;

// Drives single set plays by hand: a test places player and ball, calls execute once for each
// simulated cycle, and reads the stage, the result and the agent's current behavior. Nothing moves
// by itself between calls, so each change of position, time or running behavior is written by the
// test.
class KickOffRun : public ScriptedAgentTest<KickOffRun, 4> {
 protected:
  TovAgentH& agent = a;
  // Stands for "nothing left running". Tests put it in as the current behavior to let a set play
  // go on, then compare against it to see whether execute started something.
  FakeBehavior idle{"Idle", true};

  // Puts back what the tests alter in the world, the body and the agent: no fall, toes at 0, ball
  // seen at the centre, set play running for 0.5 s.
  void SetUp() override {
    ws.setplayTime = 0.5f;
    ws.setplayRunning = true;
    ws.ballSeenPosition = Vector3f(0, 0, 0);
    body.fallen = false;
    body.agentState = 0;
    setToes(0, 0);
    agent.currentBehavior = &idle;
    agent.restartTaker = agent::RestartTakerBar();
  }
  void TearDown() override { agent.currentBehavior = &idle; }

  // The number is changed first, so that position and heading go to the player that getMe()
  // returns afterwards.
  void be(int unum, float x, float y, float orientation) {
    if (ws.unum != unum) ws.setUnum(unum);
    ws.getMe()->position = Vector3f(x, y, 0);
    ws.getMe()->orientation = orientation;
  }
  // Faces the point exactly, as the turn on the spot would leave it.
  void face(Vector p) { ws.getMe()->orientation = (p - ws.getMe()->position.to2d()).getDirection(); }
  // A joint that the model lacks is skipped.
  void setToes(float left, float right) {
    if (Joint* j = body.getJoint(22)) j->angle = left;
    if (Joint* j = body.getJoint(23)) j->angle = right;
  }
  void kickerFoot(bool seen, float z) {
    Player* kicker = ws.getTovariansPlayer(6);
    kicker->rightFoot.seen = seen;
    kicker->rightFoot.position = Vector3f(0, 0, z);
  }
  // These accessors return the base type, so that the result can be compared with currentBehavior
  // and its variables read.
  Behavior* sprintRot() { return static_cast<Behavior*>(agent.neuralSprintRot); }
  Behavior* sprint() { return static_cast<Behavior*>(agent.neuralSprint); }
  Behavior* walk() { return static_cast<Behavior*>(agent.omniWalkZMP); }
  Behavior* ik() { return static_cast<Behavior*>(agent.ikPose); }
  // Position and final position are equal, which describes a ball at rest. Tests that write only
  // ballSeenPosition leave the ball object as it was.
  void ballAt(float x, float y) {
    ws.ball->position = ws.ball->finalPosition = Vector3f(x, y, 0.04f);
    ws.ballSeenPosition = Vector3f(x, y, 0.04f);
  }
  // The medium pass's stance toward the target: the kicking foot (0.035 m left
  // of the body) 0.205 m behind the ball and on its line, facing the kick.
  void atMediumPassStance(int unum, Vector target) {
    const Vector b = ws.ball->position.to2d();
    Vector p = b;
    float theta = 0;
    // Body position and aim depend on each other once the aim is limited by distance, so both are
    // worked out in turn until they settle. For the ball at (8, 6) and the target (16, -1) no
    // limit applies, and the result is about (7.82, 6.11) facing -41.2 degrees.
    for (int i = 0; i < 20; ++i) {
      const Vector d = target - p;
      Vector aim = target;
      // Keeps the aim between 3 and 12 m from the body, on the line to the target.
      if (d.length() > 12) aim = p + d * (12 / d.length());
      if (d.length() < 3) aim = p + d * (3 / d.length());
      theta = (aim - b).getDirection();
      const float t = theta * static_cast<float>(M_PI) / 180;
      // Subtracts the offset (0.205 ahead, 0.036 to the left), turned by the heading, from the
      // ball.
      p = Vector(b.x - (0.205f * std::cos(t) - 0.036f * std::sin(t)), b.y - (0.205f * std::sin(t) + 0.036f * std::cos(t)));
    }
    be(unum, p.x, p.y, theta);
  }
  void mate(int unum, float x, float y) { ws.getTovariansPlayer(unum)->position = Vector3f(x, y, 0); }
};

}  // namespace

TEST_F(KickOffRun, FrontReceiversStartOnTheKickersFootOrLeaveWhenTheBallGoesWithoutIt) {
  struct Case {
    const char* what;
    bool footSeen;
    float footZ, ballX;
    bool stays;  // in the set play
    int stage;
  };
  // The foot starts the run only if it is seen and above 0.15 m, and it outranks the ball: with
  // the foot raised, a ball at 0.5 m still means stage 1. With a lower foot the limit for a ball
  // going forward lies between 0.2 and 0.3 m.
  const Case cases[] = {
      {"foot high but not seen", false, 0.3f, 0, true, 0},
      {"foot at 0.15 m, not above", true, 0.15f, 0, true, 0},
      {"foot raised", true, 0.2f, 0, true, 1},
      {"foot raised, ball already forward", true, 0.2f, 0.5f, true, 1},
      // Our passes lift the foot about 0.08-0.10 m: waiting on would stand until the set play ends.
      {"pass kick's foot, ball rolling forward", true, 0.098f, 0.3f, false, 0},
      {"ball at rest beyond 2 m", false, 0, 2.1f, false, 0},
      {"ball barely moved", true, 0.098f, 0.2f, true, 0},
      {"ball gone back", false, 0, -1.6f, false, 0},
  };
  for (const Case& c : cases) {
    // A new object for each row, because its first call takes the stance.
    agent::RC21FrontKickSetplay s;
    be(8, -0.5f, 5, 90);
    ws.setplayTime = 0.5f;
    kickerFoot(c.footSeen, c.footZ);
    ws.ballSeenPosition = Vector3f(c.ballX, 0, 0);
    EXPECT_EQ(s.execute(agent), c.stays) << c.what;
    EXPECT_EQ(agent.currentBehavior, agent.zeroZMPWalk) << c.what;  // the first call's stance
    EXPECT_EQ(s.supportStage, c.stage) << c.what;
    agent.currentBehavior = &idle;
  }

  agent::RC21FrontKickSetplay s;
  be(8, -0.5f, 5, 90);
  kickerFoot(true, 0.2f);
  EXPECT_TRUE(s.execute(agent));
  EXPECT_EQ(s.supportStage, 1);  // int(0.5) = 0 but still facing away
  // Only time and heading change between the two calls; together they take the receiver from stage
  // 1 to 2 and start the sprint.
  ws.setplayTime = 1.0f;
  face(s.passTarget);
  EXPECT_TRUE(s.execute(agent));
  EXPECT_EQ(s.supportStage, 2);
  EXPECT_EQ(agent.currentBehavior, sprintRot());
}

TEST_F(KickOffRun, ToeJointsDecideWhetherTheSprintStarts) {
  struct Case {
    const char* what;
    float left, right;
    bool removeJoints;
    bool noAxis;  // as the models of robot types 0-3 declare them; the server never reports them
    bool runs;
  };
  // Both toes at -1 count as absent, and one of them off -1 is enough to run. Angles of 0 do not
  // help if the joints are gone from the model or have no axis.
  const Case cases[] = {{"no toes", -1, -1, false, false, false},
                        {"one toe moves", -1, -0.5f, false, false, true},
                        {"no toe joints in the model", 0, 0, true, false, false},
                        {"toe joints without an axis, never reported", 0, 0, false, true, false}};
  for (const Case& c : cases) {
    agent::RC21FrontKickSetplay s;
    be(9, -1, 6, 90);
    kickerFoot(true, 0.3f);
    ws.setplayTime = 0.5f;
    ASSERT_TRUE(s.execute(agent)) << c.what;
    ASSERT_EQ(s.supportStage, 1) << c.what;
    // Heading and time would both allow the sprint, so the toes alone decide the result.
    face(s.passTarget);
    setToes(c.left, c.right);
    std::map<int, Joint*> saved;
    if (c.removeJoints)
      for (int id : {22, 23}) {
        // Only the map entries are taken out; the pointers are kept and put back below, since the
        // next row uses the same body.
        saved[id] = body.m_joints.at(id);
        body.m_joints.erase(id);
      }
    std::map<int, Vector3f> axes;
    if (c.noAxis)
      for (int id : {22, 23}) {
        Joint* j = body.getJoint(id);
        axes[id] = j->getAxis();
        j->axis[0] = j->axis[1] = j->axis[2] = 0;
      }
    ws.setplayTime = 1.02f;
    // Without usable toes the receiver leaves the set play from stage 1 instead of waiting there.
    EXPECT_EQ(s.execute(agent), c.runs) << c.what;
    EXPECT_EQ(s.supportStage, c.runs ? 2 : 1) << c.what;
    for (auto& j : saved) body.m_joints[j.first] = j.second;
    for (auto& a : axes) {
      Joint* j = body.getJoint(a.first);
      j->axis[0] = a.second.x;
      j->axis[1] = a.second.y;
      j->axis[2] = a.second.z;
    }
    setToes(0, 0);
    agent.currentBehavior = &idle;
  }
}

TEST_F(KickOffRun, BackReceiversLeaveWhenTheBallGoesBackFirst) {
  agent::RC19BackKickSetplay s;
  be(10, -3.5f, 6, 0);
  ws.ballSeenPosition = Vector3f(0.1f, 0, 0);
  EXPECT_TRUE(s.execute(agent));
  ws.ballSeenPosition = Vector3f(-1.6f, 0, 0);
  // Leaving is the answer of this one call and changes no stage, so the same object can go on
  // below. The ball at 0.3 m then starts the run, while in RC21FrontKickSetplay it sends receivers
  // away when the foot stays low.
  EXPECT_FALSE(s.execute(agent));
  EXPECT_EQ(s.supportStage, 0);
  ws.ballSeenPosition = Vector3f(0.3f, 0, 0);
  EXPECT_TRUE(s.execute(agent));
  EXPECT_EQ(s.supportStage, 1);
}

TEST_F(KickOffRun, KickerRearmsTheRunAfterGettingUp) {
  agent::RC21FrontKickSetplay s;
  be(6, -0.6f, -0.2f, -16);
  EXPECT_TRUE(s.execute(agent));  // first call: stance
  agent.currentBehavior = &idle;
  // The body stays lying for the rest of the test, so the receiver below meets the same fall as
  // the kicker.
  body.fallen = true;
  body.agentState = 6;
  ws.ballSeenPosition = Vector3f(0.6f, 0, 0);
  EXPECT_TRUE(s.execute(agent));
  EXPECT_TRUE(ws.setplayRunning);
  EXPECT_EQ(s.kickerStage, 2);

  // A receiver getting up leaves the run to the play-on handler.
  agent::RC21FrontKickSetplay r;
  be(8, -0.5f, 5, 0);
  r.execute(agent);
  agent.currentBehavior = &idle;
  // Set again so that the final check shows what this call does to it: the receiver clears the
  // flag, whereas the kicker's call left it true.
  ws.setplayRunning = true;
  EXPECT_TRUE(r.execute(agent));
  EXPECT_FALSE(ws.setplayRunning);
}

TEST_F(KickOffRun, DynamicAimPointsLeanTowardTheWings) {
  agent::RC21DynamicKickSetplay s;
  // Entries 1 and 2, and likewise 3 and 4, mirror each other across y 0; entry 0 has no
  // counterpart.
  const Vector expected[5] = {{9.5f, -8.1f}, {8.4f, -1.8f}, {8.4f, 1.8f}, {8.0f, -4.4f}, {8.0f, 4.4f}};
  for (int i = 0; i < 5; ++i) {
    const Vector a = agent::RC21DynamicKickSetplay::aimPoint(s.receiverTargets[i]);
    EXPECT_NEAR(a.x, expected[i].x, 1e-5) << i;
    EXPECT_NEAR(a.y, expected[i].y, 1e-5) << i;
  }
}

TEST_F(KickOffRun, DynamicReceiverOnTheOtherWingStays) {
  for (float ballY : {-0.5f, 0.0f}) {
    agent::RC21DynamicKickSetplay s;
    be(9, -0.5f, 4.5f, 0);
    const Vector aim = agent::RC21DynamicKickSetplay::aimPoint(s.receiverTargets[2]);
    ws.setplayTime = 0.5f;
    ws.ballSeenPosition = Vector3f(1.0f, ballY, 0);
    // Already facing the aim point, the receiver could start at the second call; only the ball's
    // side holds it back.
    face(aim);
    EXPECT_TRUE(s.execute(agent));
    ws.setplayTime = 1.02f;
    EXPECT_TRUE(s.execute(agent));
    // A ball on the centre line is on every target's side.
    EXPECT_EQ(s.otherSide, ballY < 0) << ballY;
    // The aim lies at y 1.8. A ball at y -0.5 is on the other side, so the receiver stays in the
    // set play at stage 1; with the ball at y 0 it goes on to stage 2.
    EXPECT_EQ(s.supportStage, ballY < 0 ? 1 : 2) << ballY;
    agent.currentBehavior = &idle;
  }
}

TEST_F(KickOffRun, DynamicReceiverLeavesAtTheApproachPointWhenTheBallIsElsewhere) {
  for (bool otherSide : {false, true}) {
    agent::RC21DynamicKickSetplay s;
    be(8, 5.5f, -1.8f, 0);
    s.execute(agent);  // first call: stance
    agent.currentBehavior = &idle;
    // Stage and side are set directly to skip the run up to the approach point.
    s.supportStage = 3;
    s.otherSide = otherSide;
    ws.ballSeenPosition = Vector3f(6, -0.3f, 0);  // 1.5 m off target y -1.8
    // Both rounds reach stage 4, but only a receiver already marked as being on the other side
    // remains in the set play.
    EXPECT_EQ(s.execute(agent), otherSide);
    EXPECT_EQ(s.supportStage, 4);
  }
}

TEST_F(KickOffRun, DynamicKickerPassesToTheFirstOfEqualTargets) {
  agent::RC21DynamicKickSetplay s;
  be(6, -0.6f, 0.2f, -16);
  s.execute(agent);  // first call: stance
  agent.currentBehavior = &idle;
  // The first call only takes the stance; the target is read after this second one.
  s.execute(agent);
  EXPECT_EQ(s.kickerStage, 1);
  EXPECT_EQ(s.passTarget, Vector(9.5f, -4.6f));
}

TEST_F(KickOffRun, FrontReceiversKeepTurningWhileTheBallStays) {
  agent::RC19FrontKickSetplay s;
  be(9, -1, 5, 0);
  // 0.9 m is not yet far enough to start the run, whereas 1.2 m in the next test is.
  ballAt(0.9f, 0);
  for (float t : {0.5f, 10.0f, 29.9f}) {
    ws.setplayTime = t;
    agent.currentBehavior = &idle;
    EXPECT_TRUE(s.execute(agent)) << t;
    EXPECT_EQ(s.supportStage, 0) << t;
    EXPECT_NE(agent.currentBehavior, &idle) << t;  // the turn on the spot
    EXPECT_FALSE(s.finished()) << t;
  }
  // The time limit lies between 29.9 and 30.1 s, and finished() reports it without another
  // execute.
  ws.setplayTime = 30.1f;
  EXPECT_TRUE(s.finished());
}

TEST_F(KickOffRun, FrontReceiverSprintsToItsPointAndStops) {
  agent::RC19FrontKickSetplay s;
  be(8, -1, 3, 0);
  const Vector receive(8.5f, 6.4f);  // (9 - 0.5, 7 - 0.6)
  ballAt(1.2f, 0);
  EXPECT_TRUE(s.execute(agent));
  EXPECT_EQ(s.supportStage, 1);
  face(receive);
  EXPECT_TRUE(s.execute(agent));
  ASSERT_EQ(agent.currentBehavior, sprint());
  EXPECT_FLOAT_EQ(sprint()->getVar("x", 0), receive.x);
  EXPECT_FLOAT_EQ(sprint()->getVar("y", 0), receive.y);
  EXPECT_EQ(s.supportStage, 1);  // -1 is not beyond 1.2 - 1.5
  // The limit is 1.2 - 1.5 = -0.3, so x 0 is beyond it and the stage moves on to 2. The next call
  // is the one after which the stop request is checked.
  ws.getMe()->position.x = 0;
  EXPECT_TRUE(s.execute(agent));
  EXPECT_EQ(s.supportStage, 2);
  EXPECT_TRUE(s.execute(agent));
  EXPECT_FLOAT_EQ(sprint()->getVar("stop", 0), 1);
  // Without the sprint the stage waits.
  agent.currentBehavior = &idle;
  EXPECT_TRUE(s.execute(agent));
  EXPECT_EQ(s.supportStage, 2);
}

TEST_F(KickOffRun, FrontPasserIsTheNearestReceiverBeyondTheBall) {
  struct Case {
    const char* what;
    float y8;       // team-mate 8's y; the ball is at y 6
    int passer;     // who passes on toward (16, -1)
  };
  // Beyond means a y greater than the ball's 6. At y 5.5 team-mate 8 is the closest to the ball
  // but does not count, which leaves 11. At y 6.5 it is about 0.58 m away against 2.12 m for 11.
  const Case cases[] = {{"nobody beyond the ball: 11", 5.5f, 11}, {"8 beyond and nearer: 8", 6.5f, 8}};
  for (const Case& c : cases) {
    for (int u : {8, 11}) {
      SCOPED_TRACE(std::string(c.what) + ", agent " + std::to_string(u));
      agent::RC19FrontKickSetplay s;
      ballAt(8, 6);
      mate(9, 7, 4);
      mate(10, 7.5f, 5);
      mate(11, 9.5f, 7.5f);
      mate(8, 8.3f, c.y8);
      be(u, 0, 0, 0);
      // Only the expected passer is put into the stance, since its pass can start at once from
      // there.
      if (u == c.passer) atMediumPassStance(u, Vector(16, -1));
      s.supportStage = 3;
      agent.currentBehavior = walk();  // a walk has always finished
      EXPECT_TRUE(s.execute(agent));
      // The pass starts from its stance; the others turn toward the ball.
      EXPECT_EQ(agent.currentBehavior == ik(), u == c.passer);
      EXPECT_EQ(s.supportStage, 3);
    }
  }
}

TEST_F(KickOffRun, FrontKickerPassesUntilTheBallLeavesTheCentre) {
  agent::RC19FrontKickSetplay s;
  be(6, -0.32f, -0.52f, -66);
  ballAt(0, 0);
  EXPECT_TRUE(s.execute(agent));
  EXPECT_NE(agent.currentBehavior, &idle);  // the pass's approach
  EXPECT_EQ(s.passerStage, 0);
  agent.currentBehavior = &idle;
  // The call that notices the ball at -1.2 still returns true and only raises passerStage; the
  // next one leaves the set play.
  ballAt(-1.2f, 0);
  EXPECT_TRUE(s.execute(agent));
  EXPECT_EQ(s.passerStage, 1);
  EXPECT_FALSE(s.execute(agent));

  // Lying, anyone gets up and so leaves the set play.
  body.fallen = true;
  body.agentState = 6;
  EXPECT_TRUE(s.execute(agent));
  EXPECT_FALSE(ws.setplayRunning);
}

TEST_F(KickOffRun, BackReceiverRunsToTheTargetTheApproachPointAndTheBall) {
  agent::RC19BackKickSetplay s;
  be(8, 2, 3, 0);
  s.execute(agent);  // first call: stance
  // Enters the run in the middle: the stage is set by hand, and the sprint is made current and
  // initialised as if an earlier cycle had started it.
  s.supportStage = 2;
  agent.currentBehavior = sprintRot();
  sprintRot()->init();
  ballAt(7, 2);
  EXPECT_TRUE(s.execute(agent));
  EXPECT_FLOAT_EQ(sprintRot()->getVar("x", 0), 10);
  EXPECT_FLOAT_EQ(sprintRot()->getVar("y", 0), 1.6f);
  EXPECT_EQ(s.supportStage, 2);

  // Each step moves the player, checks the new stage, and reads the sprint's target after one more
  // call. The targets follow the stages: a fixed point at 2, the approach point at 3 and the ball
  // at 4.
  ws.getMe()->position.x = 3.5f;
  EXPECT_TRUE(s.execute(agent));
  EXPECT_EQ(s.supportStage, 3);
  // Computed before the call from the same world state, so both must agree exactly.
  const Vector approach = KickOffRunScheme::approachPoint(agent);
  EXPECT_TRUE(s.execute(agent));
  EXPECT_FLOAT_EQ(sprintRot()->getVar("x", 0), approach.x);
  EXPECT_FLOAT_EQ(sprintRot()->getVar("y", 0), approach.y);

  ws.getMe()->position.x = 5.5f;
  EXPECT_TRUE(s.execute(agent));
  EXPECT_EQ(s.supportStage, 4);
  // The ball moves after stage 4 has begun, which shows that the sprint target follows it.
  ballAt(7.5f, 2.5f);
  EXPECT_TRUE(s.execute(agent));
  EXPECT_FLOAT_EQ(sprintRot()->getVar("x", 0), 7.5f);
  EXPECT_FLOAT_EQ(sprintRot()->getVar("y", 0), 2.5f);

  // Falling during the run: it gets up and leaves.
  body.fallen = true;
  body.agentState = 6;
  EXPECT_FALSE(s.execute(agent));
}

// Play went on from our kick-off: the kicker that stood at the ball took it and passes no more (a second
// touch before another player's is a foul); one that was away from the ball (a dropped ball) still passes.
TEST_F(KickOffRun, KickerStopsPassingOnceItTookTheKickOff) {
  agent::RC19BackKickSetplay back;
  agent::RC21FrontKickSetplay front;
  agent::RC21DynamicKickSetplay dynamic;
  agent::Setplay* const plays[] = {&back, &front, &dynamic};
  for (agent::Setplay* s : plays) {
    for (bool tookIt : {true, false}) {
      SCOPED_TRACE(tookIt ? "took the kick-off" : "away from the ball");
      // The same three objects serve both rounds, so stage and first-call stance have to be
      // cleared, as does the record of who took the restart.
      s->reset();
      agent.restartTaker = agent::RestartTakerBar();
      be(6, -0.6f, -0.2f, -16);
      ballAt(1.5f, 0);
      EXPECT_TRUE(s->execute(agent));  // first call: stance
      agent.currentBehavior = &idle;
      // The two updates play the change from kick-off to play-on, and their order makes it our
      // kick-off that was taken. The second argument says whether the player was at the ball.
      agent.restartTaker.update(GameState::OUR_KICKOFF, tookIt, false);
      agent.restartTaker.update(GameState::PLAY_ON, tookIt, false);
      EXPECT_EQ(s->execute(agent), !tookIt);
      EXPECT_EQ(s->kickerStage, tookIt ? 2 : 1);
      EXPECT_EQ(agent.currentBehavior == &idle, tookIt);
    }
  }
}

TEST_F(KickOffRun, BackKickerPassesUntilTheBallComesBack) {
  agent::RC19BackKickSetplay s;
  be(6, -0.6f, -0.2f, -16);
  ballAt(0, 0);
  EXPECT_TRUE(s.execute(agent));  // first call: stance
  // Only a ball coming back ends the passing, somewhere between -0.9 and -1.1 m; even 3 m forward
  // does not.
  for (float x : {0.0f, 3.0f, -0.9f}) {
    agent.currentBehavior = &idle;
    ballAt(x, 0);
    EXPECT_TRUE(s.execute(agent)) << x;
    EXPECT_EQ(s.kickerStage, 1) << x;
    EXPECT_NE(agent.currentBehavior, &idle) << x;
  }
  agent.currentBehavior = &idle;
  ballAt(-1.1f, 0);
  EXPECT_TRUE(s.execute(agent));
  EXPECT_EQ(s.kickerStage, 2);
  EXPECT_FALSE(s.execute(agent));
}

TEST_F(KickOffRun, PassAndKickWingRunnersSprintUpTheirOwnSide) {
  struct Case {
    int unum;
    float y;
    float side;
  };
  // The side follows the sign of the player's y, and y 0 counts as the positive side.
  for (const Case& c : {Case{4, 5, 1}, Case{2, -5, -1}, Case{4, 0, 1}}) {
    SCOPED_TRACE(c.y);
    agent::KickOffToGoalSetplay s;
    be(c.unum, -0.3f, c.y, 0);
    ballAt(0, 0);
    ws.setplayTime = 10;
    EXPECT_TRUE(s.execute(agent));
    EXPECT_EQ(s.supportStage, 0);
    // The waiting ends between 10 and 16.1 s, with the ball still at the centre.
    ws.setplayTime = 16.1f;
    agent.currentBehavior = &idle;
    EXPECT_TRUE(s.execute(agent));
    EXPECT_EQ(s.supportStage, 1);
    // Facing the target exactly lets the sprint start without a turn first.
    face(Vector(14, 2 * c.side));
    agent.currentBehavior = &idle;
    EXPECT_TRUE(s.execute(agent));
    ASSERT_EQ(agent.currentBehavior, sprint());
    EXPECT_FLOAT_EQ(sprint()->getVar("x", 0), 14);
    EXPECT_FLOAT_EQ(sprint()->getVar("y", 0), 2 * c.side);
    // Near the middle it is done; a sprint still running is waited for (it
    // ends itself at its distance).
    ws.getMe()->position.y = c.side * 1.2f;
    agent.currentBehavior = &idle;
    s.execute(agent);
    EXPECT_EQ(s.supportStage, 2);
    // With the sprint as current behavior, stage 2 must leave it running rather than replace it.
    agent.currentBehavior = sprint();
    sprint()->init();
    EXPECT_TRUE(s.execute(agent));
    EXPECT_EQ(agent.currentBehavior, sprint());
    EXPECT_EQ(s.supportStage, 2);
  }
}

TEST_F(KickOffRun, PassAndKickBlockersDropIntoTheBlockingPose) {
  agent::KickOffToGoalSetplay s;
  be(8, -1, -1.2f, 0);
  ballAt(0, 0);
  EXPECT_TRUE(s.execute(agent));
  EXPECT_EQ(agent.currentBehavior, agent.zeroZMPWalk);
  EXPECT_TRUE(s.execute(agent));  // waits for the stance
  // Putting in idle stands for the end of the stance; until then execute keeps returning true
  // without a new stage.
  agent.currentBehavior = &idle;
  ballAt(-1.5f, 0);
  EXPECT_TRUE(s.execute(agent));
  EXPECT_EQ(s.supportStage, 1);
  agent.currentBehavior = &idle;
  // The block comes in two parts, goalieHockey and then goalieHockeyGround, and the second starts
  // only after the first has ended.
  EXPECT_TRUE(s.execute(agent));
  EXPECT_EQ(agent.currentBehavior, agent.goalieHockey);
  EXPECT_EQ(s.supportStage, 2);
  agent.currentBehavior = &idle;
  EXPECT_TRUE(s.execute(agent));
  EXPECT_EQ(agent.currentBehavior, agent.goalieHockeyGround);

  // With the ball still at the centre after 16 s they stay where they are.
  agent::KickOffToGoalSetplay late;
  be(9, -1, 1.2f, 0);
  ballAt(0, 0);
  // Time alone now decides: stage 3 is reached without the ball having moved, and the later call
  // starts nothing.
  ws.setplayTime = 16.1f;
  agent.currentBehavior = &idle;
  late.execute(agent);
  EXPECT_EQ(late.supportStage, 3);
  agent.currentBehavior = &idle;
  EXPECT_TRUE(late.execute(agent));
  EXPECT_EQ(agent.currentBehavior, &idle);
}

TEST_F(KickOffRun, PassAndKickShooterWaitsForTheBallToSettle) {
  agent::KickOffToGoalSetplay s;
  be(6, -5.4f, -0.54f, 0);
  ballAt(0, 0);
  EXPECT_TRUE(s.execute(agent));
  EXPECT_EQ(agent.currentBehavior, agent.zeroZMPWalkFast);
  EXPECT_EQ(s.kickerStage, 0);
  agent.currentBehavior = &idle;
  // The ball is placed at rest at -3, so the shooter moves to stage 1 in this call, and the next
  // call starts its approach.
  ballAt(-3, 0);
  EXPECT_TRUE(s.execute(agent));
  EXPECT_EQ(s.kickerStage, 1);
  agent.currentBehavior = &idle;
  EXPECT_TRUE(s.execute(agent));
  EXPECT_NE(agent.currentBehavior, &idle);  // the shot's approach
}

TEST_F(KickOffRun, PassAndKickPlayerAtTheBallTakesItsStanceThenPassesBack) {
  agent::KickOffToGoalSetplay s;
  be(11, -0.98f, 0.30f, 66);
  ballAt(0, 0);
  ws.setplayTime = 0.1f;
  EXPECT_TRUE(s.execute(agent));
  EXPECT_EQ(agent.currentBehavior, ik());
  // Its stance runs to its end first.
  EXPECT_TRUE(s.execute(agent));
  EXPECT_EQ(agent.currentBehavior, ik());
  agent.currentBehavior = &idle;
  ws.setplayTime = 0.3f;
  EXPECT_TRUE(s.execute(agent));
  EXPECT_NE(agent.currentBehavior, &idle);  // the pass's approach
  EXPECT_EQ(s.passerStage, 0);
  agent.currentBehavior = &idle;
  // As with the other passers, the call that sees the ball leave only raises the stage. Here the
  // player then stays in the set play and walks on, until the ball at -9.5 ends it.
  ballAt(-1.2f, 0);
  EXPECT_TRUE(s.execute(agent));
  EXPECT_EQ(s.passerStage, 1);
  agent.currentBehavior = &idle;
  EXPECT_TRUE(s.execute(agent));  // on to its strategic point
  EXPECT_NE(agent.currentBehavior, &idle);
  agent.currentBehavior = &idle;
  ballAt(-9.5f, 0);
  EXPECT_FALSE(s.execute(agent));

  // Lying with nothing running: it gets up and leaves the set play.
  ballAt(0, 0);
  body.fallen = true;
  body.agentState = 6;
  EXPECT_TRUE(s.execute(agent));
  EXPECT_FALSE(ws.setplayRunning);
}
