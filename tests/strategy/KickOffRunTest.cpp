// The forward-kick kick-offs played cycle by cycle on a type-4 agent.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "agent/TovAgentH.h"
#include "geometry/Singleton.h"
#include "physics/AgentModel.h"
#include "skills/NeuralSprintRot.h"
#include "strategy/KickOffRunScheme.h"
#include "strategy/RC19BackKickSetplay.h"
#include "strategy/RC21DynamicKickSetplay.h"
#include "strategy/RC21FrontKickSetplay.h"
#include "support/FakeBehavior.h"
#include "support/ScriptedAgent.h"
#include "world/Player.h"
#include "world/WorldState.h"

namespace {

using agent::KickOffRunScheme;
using agent::TovAgentH;

ScriptedAgent& theAgent() {
  static ScriptedAgent* a = ScriptedAgent::build(4, 6);
  return *a;
}

class KickOffRun : public ::testing::Test {
 protected:
  TovAgentH& agent = theAgent();
  WorldState& ws = Singleton<WorldState>::getInstance();
  AgentModel& body = Singleton<AgentModel>::getInstance();
  FakeBehavior idle{"Idle", true};

  void SetUp() override {
    ws.setplayTime = 0.5f;
    ws.setplayRunning = true;
    ws.ballSeenPosition = Vector3f(0, 0, 0);
    body.fallen = false;
    body.agentState = 0;
    setToes(0, 0);
    agent.currentBehavior = &idle;
  }
  void TearDown() override { agent.currentBehavior = &idle; }

  void be(int unum, float x, float y, float orientation) {
    if (ws.unum != unum) ws.setUnum(unum);
    ws.getMe()->position = Vector3f(x, y, 0);
    ws.getMe()->orientation = orientation;
  }
  // Faces the point exactly, as the turn on the spot would leave it.
  void face(Vector p) { ws.getMe()->orientation = (p - ws.getMe()->position.to2d()).getDirection(); }
  void setToes(float left, float right) {
    if (Joint* j = body.getJoint(22)) j->angle = left;
    if (Joint* j = body.getJoint(23)) j->angle = right;
  }
  void kickerFoot(bool seen, float z) {
    Player* kicker = ws.getTovariansPlayer(6);
    kicker->rightFoot.seen = seen;
    kicker->rightFoot.position = Vector3f(0, 0, z);
  }
  Behavior* sprintRot() { return static_cast<Behavior*>(agent.neuralSprintRot); }
};

}  // namespace

TEST_F(KickOffRun, FrontReceiversWaitForTheKickersFoot) {
  agent::RC21FrontKickSetplay s;
  be(8, -0.5f, 5, 90);
  kickerFoot(false, 0.3f);
  EXPECT_TRUE(s.execute(agent));
  EXPECT_EQ(agent.currentBehavior, agent.zeroZMPWalk);  // the first call's stance
  kickerFoot(true, 0.15f);                              // not above 0.15 m
  EXPECT_TRUE(s.execute(agent));
  EXPECT_EQ(s.supportStage, 0);
  ws.ballSeenPosition = Vector3f(-1.6f, 0, 0);
  EXPECT_FALSE(s.execute(agent));

  ws.ballSeenPosition = Vector3f(1, 0, 0);  // the start test is the foot, not the ball
  kickerFoot(true, 0.2f);
  EXPECT_TRUE(s.execute(agent));
  EXPECT_EQ(s.supportStage, 1);  // int(0.5) = 0 but still facing away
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
    bool runs;
  };
  const Case cases[] = {{"no toes", -1, -1, false, false},
                        {"one toe moves", -1, -0.5f, false, true},
                        {"no toe joints in the model", 0, 0, true, false}};
  for (const Case& c : cases) {
    agent::RC21FrontKickSetplay s;
    be(9, -1, 6, 90);
    kickerFoot(true, 0.3f);
    ws.setplayTime = 0.5f;
    ASSERT_TRUE(s.execute(agent)) << c.what;
    ASSERT_EQ(s.supportStage, 1) << c.what;
    face(s.passTarget);
    setToes(c.left, c.right);
    std::map<int, Joint*> saved;
    if (c.removeJoints)
      for (int id : {22, 23}) {
        saved[id] = body.m_joints.at(id);
        body.m_joints.erase(id);
      }
    ws.setplayTime = 1.02f;
    EXPECT_EQ(s.execute(agent), c.runs) << c.what;
    EXPECT_EQ(s.supportStage, c.runs ? 2 : 1) << c.what;
    for (auto& j : saved) body.m_joints[j.first] = j.second;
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
  ws.setplayRunning = true;
  EXPECT_TRUE(r.execute(agent));
  EXPECT_FALSE(ws.setplayRunning);
}

TEST_F(KickOffRun, DynamicAimPointsLeanTowardTheWings) {
  agent::RC21DynamicKickSetplay s;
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
    face(aim);
    EXPECT_TRUE(s.execute(agent));
    ws.setplayTime = 1.02f;
    EXPECT_TRUE(s.execute(agent));
    // A ball on the centre line is on every target's side.
    EXPECT_EQ(s.otherSide, ballY < 0) << ballY;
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
    s.supportStage = 3;
    s.otherSide = otherSide;
    ws.ballSeenPosition = Vector3f(6, -0.3f, 0);  // 1.5 m off target y -1.8
    EXPECT_EQ(s.execute(agent), otherSide);
    EXPECT_EQ(s.supportStage, 4);
  }
}

TEST_F(KickOffRun, DynamicKickerPassesToTheFirstOfEqualTargets) {
  agent::RC21DynamicKickSetplay s;
  be(6, -0.6f, 0.2f, -16);
  s.execute(agent);  // first call: stance
  agent.currentBehavior = &idle;
  s.execute(agent);
  EXPECT_EQ(s.kickerStage, 1);
  EXPECT_EQ(s.passTarget, Vector(9.5f, -4.6f));
}
