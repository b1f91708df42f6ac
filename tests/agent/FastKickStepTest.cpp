/*
 * Checks the agent's two fast kicks, one aimed by direction and one at a target, through their
 * stages: approach walk, stance, planned step, closing motion. The stage is carried between calls
 * in the agent's currentBehavior, so a test enters a stage by setting that member, makes one kick
 * call and looks at what replaced it. The world state, body readings and agent are shared by all
 * stages, which is why the fixture puts them into a known state first and the loops reset what an
 * earlier case changed. Two static helpers, for the step period and the turn limit, are checked
 * without the fixture.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "agent/TovAgentH.h"
#include "geometry/Singleton.h"
#include "physics/AgentModel.h"
#include "skills/CFootstep.h"
#include "skills/CFootstepPlanner.h"
#include "skills/CWalkToKickPlanner.h"
#include "skills/IKPose.h"
#include "skills/OmniWalkPrevCtrl.h"
#include "skills/OmniWalkZMP.h"
#include "support/FakeBehavior.h"
#include "support/ScriptedAgent.h"
#include "support/ScriptedAgentTest.h"
#include "support/OwnPlayerPlacement.h"
#include "world/Ball.h"
#include "world/Player.h"
#include "world/WorldState.h"

using agent::TovAgentH;

TEST(FastKickStep, PeriodIsAWholeNumberOfControlCycles) {
  // The expected values are the nearest multiple of 0.02 with halves going up, and never below
  // 0.32: 0.35 is 17.5 cycles, becomes 18 and gives 0.36, while 0.5649 is 28.2 cycles and gives
  // 0.56. A negative input also ends at the 0.32 floor.
  const struct {
    float q4, period;
  } cases[] = {{0.35f, 0.36f}, {0.33f, 0.34f}, {0.34f, 0.34f}, {0.30f, 0.32f},
               {0.32f, 0.32f}, {-1.0f, 0.32f}, {0.354f, 0.36f}, {0.5649f, 0.56f}};
  for (const auto& c : cases) EXPECT_NEAR(TovAgentH::fastKickPeriod(c.q4), c.period, 1e-6) << c.q4;
}

// The range is in radians and lopsided, from -π/4 to π/2, so the two limits must not be merged
// into one symmetric bound.
TEST(FastKickStep, TurnIsClamped) {
  EXPECT_FLOAT_EQ(TovAgentH::clampFastKickTurn(2.0f), static_cast<float>(M_PI / 2));
  EXPECT_FLOAT_EQ(TovAgentH::clampFastKickTurn(-1.0f), static_cast<float>(-M_PI / 4));
  EXPECT_FLOAT_EQ(TovAgentH::clampFastKickTurn(0.3f), 0.3f);
}

namespace {

enum Kick { WITH_DIRECTION, TO_TARGET };

// Fast kicks stage by stage on a type-0 agent; the ball lies at the origin
// and the torso-frame ball is set directly (the head looks straight ahead).
class FastKick : public ScriptedAgentTest<FastKick> {
 protected:
  // Put in place of zeroKick2 by the later tests, so that they begin after the stance and only the
  // gyro rate decides whether the step is planned.
  FakeBehavior settled{"Settled", true};

  void SetUp() override {
    ws.setUnum(6);
    // Parks both teams some 100 m away so that no other player can influence the kick.
    for (int i = 1; i <= 11; ++i) {
      ws.getTovariansPlayer(i)->position = Vector3f(100 + i, 50, 0.4f);
      ws.getOpponentPlayer(i)->position = Vector3f(100 + i, -50, 0.4f);
    }
    // With both joints at zero the head-to-torso conversion adds no rotation, so the ball set by
    // ballInTorso comes back unchanged apart from the sign of y.
    for (int id : {0, 1})
      if (Joint* j = body.getJoint(id)) j->angle = 0;
    placeMe(Vector(-0.2f, 0), 0);
    ws.ball->position = Vector3f(0, 0, 0.04f);
    ws.ball->finalPosition = Vector3f(0, 0, 0.04f);
    ws.ball->velocity = Vector3f(0, 0, 0);
    ws.ballPosition = Vector(0, 0);
    ballInTorso(0.2f, 0.04f);
    // Equal clock and vision times make this a vision cycle, without which no stance would start.
    ws.clockTime = 10;
    ws.lastVisionTime = 10;
    body.gyroRate = Vector3f(0, 0, 0);
    body.agentState = 0;
    a.fastKickRunning = false;
    a.currentBehavior = a.omniWalkZMP;
  }
  void TearDown() override { a.currentBehavior = a.calibration; }

  void placeMe(Vector at, float orientation) { testing_support::placeMe(ws, at, orientation); }
  // The ball as the torso sees it: x forward, y as the kicks read it.
  void ballInTorso(float x, float y) { ws.ball->relativePosition = Vector3f(x, -y, 0.04f); }
  void kick(Kick k, Vector target, float headingTol = 10) {
    if (k == WITH_DIRECTION) {
      a.fastKickWithDirection(target);
    } else {
      a.fastKickToTarget(target, headingTol);
    }
  }
  Behavior* stance() { return a.ikPose; }
};

}  // namespace

TEST_F(FastKick, TorsoBallFollowsTheSetting) {
  const Vector T = a.convertBallFromHeadToTorso();
  EXPECT_NEAR(T.x, 0.2f, 1e-6);
  EXPECT_NEAR(T.y, 0.04f, 1e-6);
}

TEST_F(FastKick, StanceStartsOnlyInAVisionCycle) {
  for (Kick k : {WITH_DIRECTION, TO_TARGET}) {
    a.currentBehavior = a.omniWalkZMP;
    a.fastKickRunning = false;
    // The clock is now 0.02 ahead of the last vision, so this cycle brought no new sight of the
    // ball. Setting both times equal further down turns the same call into a vision cycle.
    ws.clockTime = 10.02f;
    kick(k, Vector(10, 0));
    EXPECT_EQ(a.currentBehavior, static_cast<Behavior*>(a.omniWalkZMP)) << k;
    // Only the kick to a target claims the kick before the stance.
    EXPECT_EQ(a.fastKickRunning, k == TO_TARGET) << k;
    ws.lastVisionTime = 10.02f;
    kick(k, Vector(10, 0));
    EXPECT_EQ(a.currentBehavior, stance()) << k;
    EXPECT_TRUE(a.fastKickRunning) << k;
    // Makes vision stale again for the second kick kind.
    ws.lastVisionTime = 10;
  }
}

TEST_F(FastKick, KickToTargetWaitsForANearlyStillBall) {
  const struct {
    float speed;
    bool stance;
  } cases[] = {{0.12f, false}, {0.1f, false}, {0.09f, true}};
  // The limit is strict: a speed of exactly 0.1 still waits. While waiting, the kick must not be
  // claimed either, so fastKickRunning stays false.
  for (const auto& c : cases) {
    a.currentBehavior = a.omniWalkZMP;
    a.fastKickRunning = false;
    ws.ball->velocity = Vector3f(0, c.speed, 0);
    kick(TO_TARGET, Vector(10, 0));
    EXPECT_EQ(a.currentBehavior == stance(), c.stance) << c.speed;
    EXPECT_EQ(a.fastKickRunning, c.stance) << c.speed;
  }
}

TEST_F(FastKick, HeadingWindowWrapsAcrossTheBackDirection) {
  // The difference has to be taken around the circle: 179 against -179 is 2 degrees, not 358, and
  // passes; 170 against -179 is 11 and fails. Away from the wrap, 9.5 passes and 10.5 fails.
  const struct {
    Kick kick;
    float heading, kickDirection;
    bool stance;
  } cases[] = {
      {WITH_DIRECTION, 179, -179, true},  {WITH_DIRECTION, -175, 178, true}, {WITH_DIRECTION, 170, -179, false},
      {WITH_DIRECTION, 5, -4.5f, true},   {WITH_DIRECTION, 5, -5.5f, false}, {TO_TARGET, 179, -179, true},
      {TO_TARGET, 170, -179, false},
  };
  for (const auto& c : cases) {
    a.currentBehavior = a.omniWalkZMP;
    a.fastKickRunning = false;
    placeMe(Vector(-0.2f, 0), c.heading);
    // The ball lies at the origin, so the polar angle of the target is the kick direction itself.
    kick(c.kick, Vector(10, c.kickDirection, POLAR));
    EXPECT_EQ(a.currentBehavior == stance(), c.stance) << c.kick << " " << c.heading << " " << c.kickDirection;
  }
}

TEST_F(FastKick, PlannedStepFollowsTheKickSide) {
  MemberSwap calm(a, &TovAgentH::zeroKick2, &settled);
  // Type-0 coefficients with T = (0.2, +-0.04), so s * T.y = 0.04 either way.
  const float tx = 0.2f, sty = 0.04f;
  // With these inputs q1 is about 0.0105, q2 about 0.0252 and q3 about 0.5996. The turn is inside
  // the clamp range, so the planned step must show it unaltered.
  const float q1 = 0.6981f * tx - 0.1195f - 0.2413f * sty;
  const float q2 = 0.0807f * tx + 0.0151f - 0.1508f * sty;
  const float q3 = -1.9196f * tx + 0.9752f + 0.2075f * sty;
  for (float s : {1.0f, -1.0f}) {
    ballInTorso(0.2f, 0.04f * s);
    // A shaking body waits.
    body.gyroRate = Vector3f(0, 0, 2.5f);
    a.currentBehavior = &settled;
    a.fastKickWithDirection(Vector(10, 0));
    EXPECT_EQ(a.currentBehavior, &settled) << s;
    // The yaw rate has a tighter limit than the other two axes: 4.9 is accepted on x and y,
    // whereas 2.5 on z alone was enough to wait.
    body.gyroRate = Vector3f(4.9f, -4.9f, 1.9f);
    a.fastKickWithDirection(Vector(10, 0));
    ASSERT_EQ(a.currentBehavior, static_cast<Behavior*>(a.omniWalkPrevCtrl)) << s;
    EXPECT_FLOAT_EQ(a.fastKickFactor, s);
    ASSERT_EQ(a.kickContext.size(), 2u);
    EXPECT_NEAR(a.kickContext[0], tx, 1e-6);
    // The context holds the mirrored value s * T.y, so it is 0.04 for either side.
    EXPECT_NEAR(a.kickContext[1], sty, 1e-6);
    OmniWalkPrevCtrl& w = *a.omniWalkPrevCtrl;
    ASSERT_EQ(w.currentPlanner, static_cast<CFootstepPlanner*>(w.walkToKickPlanner));
    CFootstepPlanner& p = *w.walkToKickPlanner;
    ASSERT_GE(p.GetNumberOfSteps(), 2u);
    // Started on the right foot for s > 0, on the left for s < 0.
    EXPECT_EQ(p.GetFootstep(0).foot, s > 0 ? 0 : 1) << s;
    const CFootstep& last = p.GetLast();
    EXPECT_EQ(last.foot, s > 0 ? 1 : 0) << s;
    EXPECT_NEAR(last.position.x, q1, 1e-5) << s;
    // Only the sideways offset and the turn change sign with the side; the forward offset q1 is
    // the same for both.
    EXPECT_NEAR(last.position.y, s * q2, 1e-5) << s;
    EXPECT_NEAR(last.angles.first, s * q3, 1e-5) << s;
    EXPECT_NEAR(last.duration, 0.46f, 1e-6) << s;  // q4 = 0.4594

    // The closing motion by side, adapted to the context.
    p.SetFinished(true);
    a.fastKickWithDirection(Vector(10, 0));
    EXPECT_EQ(a.currentBehavior, s > 0 ? a.fastKickContext : a.fastKickContextLeft) << s;
    EXPECT_FALSE(a.fastKickRunning);
  }
}

TEST_F(FastKick, KickToTargetPlansAFixedPeriodAndClosesByDistance) {
  MemberSwap calm(a, &TovAgentH::zeroKick2, &settled);
  const struct {
    Vector target;
    float s;
    // Pointer to member, because the closing motions belong to the agent instance and are read
    // from it only when compared.
    Behavior* TovAgentH::*closing;
  } cases[] = {{{5, 0}, 1, &TovAgentH::fastKickContextDist3to8},
               {{7.5f, 0}, 1, &TovAgentH::fastKickContextDist},
               {{5, 0}, -1, &TovAgentH::fastKickContextDist3to8Left},
               {{12, 0}, -1, &TovAgentH::fastKickContextDistLeft}};
  for (const auto& c : cases) {
    ballInTorso(0.2f, 0.03f * c.s);
    body.gyroRate = Vector3f(0, 0.1f, 0);  // every component must stay below 0.1
    a.currentBehavior = &settled;
    a.fastKickToTarget(c.target, 10);
    EXPECT_EQ(a.currentBehavior, &settled);
    body.gyroRate = Vector3f(0.09f, -0.09f, 0.09f);
    a.fastKickToTarget(c.target, 10);
    ASSERT_EQ(a.currentBehavior, static_cast<Behavior*>(a.omniWalkPrevCtrl)) << c.target.x;
    ASSERT_EQ(a.kickContext.size(), 4u);
    EXPECT_NEAR(a.kickContext[1], 0.03f, 1e-6);
    // The ball is at the origin and the targets lie on the x axis, so the kick distance equals
    // target.x. The cases put the change of closing motion above 5 and no higher than 7.5.
    EXPECT_NEAR(a.kickContext[2], c.target.x, 1e-5);
    // Unlike the kick by direction, the period here is 0.58 for every side and distance.
    EXPECT_NEAR(a.omniWalkPrevCtrl->walkToKickPlanner->GetLast().duration, 0.58f, 1e-6);
    a.omniWalkPrevCtrl->walkToKickPlanner->SetFinished(true);
    a.fastKickToTarget(c.target, 10);
    EXPECT_EQ(a.currentBehavior, a.*c.closing) << c.target.x << " " << c.s;
  }
}

TEST_F(FastKick, ApproachGoesToTheNearerShootPoint) {
  // The ball out of the window: the player walks to a shoot point 0.04 m to
  // either side of the kick line, the one nearer to it.
  ballInTorso(0.6f, 0);
  for (float side : {1.0f, -1.0f}) {
    OmniWalkZMP& w = *a.omniWalkZMP;
    // Clears the previous step so that the first side's walk cannot carry over into the second.
    w.lastStepX = w.lastStepY = 0;
    a.currentBehavior = a.omniWalkZMP;
    // At y = 0.02 the shoot point at 0.04 is 0.02 away and the one at -0.04 is 0.06 away, so the
    // player moves further left and stepY comes out negative.
    placeMe(Vector(-0.6f, 0.02f * side), 0);
    a.fastKickWithDirection(Vector(10, 0));
    ASSERT_EQ(a.currentBehavior, static_cast<Behavior*>(a.omniWalkZMP));
    // The walk counts sideways steps positive to the right: a point on the
    // player's own side lies further out, so it steps outward.
    EXPECT_LT(w.stepY * side, 0) << side;
  }
}
