// The older ball play and older keeper operations: who plays the ball by the
// first two rule sets, kick-readiness geometry, the keyframe gear changes and
// the kick-target acceptance under pressure.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "agent/SharedObjects.h"
#include "agent/TovAgentH.h"
#include "agent/omniMidLevelSkill.h"
#include "geometry/Singleton.h"
#include "physics/AgentModel.h"
#include "physics/BodyPart.h"
#include "physics/Types.h"
#include "skills/IKPose.h"
#include "skills/OmniWalkPrevCtrl.h"
#include "skills/OmniWalkZMP.h"
#include "strategy/Strategy.h"
#include "support/FakeBehavior.h"
#include "support/FakeServer.h"
#include "support/FakeServerAgent.h"
#include "support/PerceptionFiles.h"
#include "support/ScriptedAgent.h"
#include "support/OwnPlayerPlacement.h"
#include "world/Ball.h"
#include "world/GameState.h"
#include "world/Player.h"
#include "world/WorldState.h"

namespace {

using agent::TovAgentH;

// Drives the agent's older decision and movement methods directly, without a server cycle in
// between: each test places the robot, ball and players, sets the running behaviour, calls one
// method and checks its answer or the behaviour it switched to. The world state and the body model
// are singletons and the agent is held by reference, so changes outlive a test. SetUp resets the
// common inputs and TearDown the current behaviour; whatever else a test touches, such as strategy
// scores, robot type or goal posts, is not covered by them. Several methods remember earlier
// calls, so the order of calls inside a test is part of what is tested.
class OlderBallPlayTest : public ::testing::Test {
 public:
  TovAgentH& a = FakeServerAgent::suiteAgent<OlderBallPlayTest>(6);
  WorldState& ws = Singleton<WorldState>::getInstance();
  AgentModel& body = Singleton<AgentModel>::getInstance();
  Behavior* saved = nullptr;

  // Scores, rankings, the cycle number, the robot type and the fallen flag are not reset here, so
  // a test that depends on one of them has to set it itself.
  void SetUp() override {
    saved = a.currentBehavior;
    ws.unum = 6;
    ws.gameState->playMode = GameState::PLAY_ON;
    ws.gameTime = 100;
    ws.opponentGoalCenter = Vector(15, 0);
    ws.ownGoalCenter = Vector(-15, 0);
    ws.opponentPressure = 0;
    // Parks all players far outside the field, whose goals are at x = -15 and 15, each on a spot
    // of its own: team-mates at x -101 to -111, opponents at 101 to 111. A test then brings in
    // only those it needs.
    for (int i = 1; i <= 11; ++i) {
      putMate(i, Vector(-100 - i, 50));
      putOpponent(i, Vector(100 + i, 50));
    }
    placeMe(Vector(0, 0), 0);
    placeBall(Vector(5, 5));
  }
  // The locals of the test body are already gone at this point, so currentBehavior may still point
  // to a destroyed FakeBehavior. It is only overwritten here and must not be read.
  void TearDown() override { a.currentBehavior = saved; }

  // The head gets its own height of 0.5 m above the same spot, so that body and head agree about
  // where the team-mate stands.
  void putMate(int n, Vector p) {
    Player* t = ws.getTovariansPlayer(n);
    t->position = Vector3f(p.x, p.y, 0.4f);
    t->head.position = Vector3f(p.x, p.y, 0.5f);
  }
  void putOpponent(int n, Vector p) {
    Player* o = ws.getOpponentPlayer(n);
    o->position = Vector3f(p.x, p.y, 0.4f);
  }
  void placeMe(Vector p, float heading) { testing_support::placeMe(ws, p, heading, testing_support::ballPlayPose(false)); }
  // Sets the present, the final and the 2D position to the same spot, which describes a ball at
  // rest whichever of them the tested method reads. The ball estimator is not set here.
  void placeBall(Vector b) {
    ws.ball->position = Vector3f(b.x, b.y, 0.04f);
    ws.ball->finalPosition = Vector3f(b.x, b.y, 0.04f);
    ws.ballPosition = b;
  }
  // The ball at the field origin, the robot facing h with its right foot f
  // behind the ball and the ball latL and latR off the feet's forward lines.
  void standBehind(float h, float f, float latL, float latR) {
    placeBall(Vector(0, 0));
    // Both offsets are given in the robot's frame and turned by its heading. With h = 0, f = 0.3
    // and both lateral values 0.05, the robot stands at (-0.3, 0), its left foot at (-0.3, 0.05)
    // and its right foot at (-0.3, -0.05), so the ball passes midway between the feet.
    const Vector back = Vector(-f, 0).rotate(h);
    const Vector left = Vector(0, 1).rotate(h);
    placeMe(back, h);
    const Vector lf = back + left * latL, rf = back - left * latR;
    // The feet are set after placeMe so that the distances asked for by the test have the last
    // word over the pose.
    body.getBodyPart(Types::LFOOT)->setPosition(Vector3f(lf.x, lf.y, 0.02f));
    body.getBodyPart(Types::RFOOT)->setPosition(Vector3f(rf.x, rf.y, 0.02f));
    // Cleared so that a value left by an earlier call does not carry over into the new placement.
    ws.ballAheadOfFoot = false;
  }
  // Fills the distance ranking by hand: slot 0 gets the two nearest of our side, slot 1 opponent
  // number 1 at distance e1. Nothing is computed from the positions, so the caller has to keep
  // these numbers in line with putMate where that matters.
  void rank(int c1, float d1, int c2, float d2, float e1) {
    ws.closestToBall[0] = c1;
    ws.closestToBallDistance[0] = d1;
    ws.secondClosestToBall[0] = c2;
    ws.secondClosestToBallDistance[0] = d2;
    ws.closestToBall[1] = 1;
    ws.closestToBallDistance[1] = e1;
  }
};

}  // namespace

// --- Kick approach ----------------------------------------------------------------

TEST_F(OlderBallPlayTest, BallNearKeepsItsAnswerBetweenTheTwoDistances) {
  // The point stays put and the robot moves, giving distances of 0.5, 0.4, 0.5, 0.7 and 0.5 m. The
  // three calls at 0.5 m differ only in what came before: the answer turns true at 0.4, survives
  // 0.5, is lost at 0.7 and then stays false at 0.5. Reordering the calls changes the expected
  // values.
  const Vector p(0.5f, 0);
  EXPECT_FALSE(a.BallNear(Vector(), p));  // 0.5 m from the start
  placeMe(Vector(0.1f, 0), 0);
  EXPECT_TRUE(a.BallNear(Vector(), p));
  placeMe(Vector(0, 0), 0);
  EXPECT_TRUE(a.BallNear(Vector(), p));
  placeMe(Vector(-0.2f, 0), 0);
  EXPECT_FALSE(a.BallNear(Vector(), p));
  placeMe(Vector(0, 0), 0);
  EXPECT_FALSE(a.BallNear(Vector(), p));
}

TEST_F(OlderBallPlayTest, TrajectoryAndRegionTests) {
  // The path runs 2 m along the x axis. The accepted half-width lies between 0.29 and 0.35 m, and
  // points on the line itself are refused once they are 0.1 m past either end.
  const Vector s(0, 0), e(2, 0);
  EXPECT_TRUE(a.withinTheTrajectory(s, e, Vector(1, 0.29f)));
  EXPECT_FALSE(a.withinTheTrajectory(s, e, Vector(1, 0.35f)));
  EXPECT_FALSE(a.withinTheTrajectory(s, e, Vector(2.1f, 0)));   // beyond the end
  EXPECT_FALSE(a.withinTheTrajectory(s, e, Vector(-0.1f, 0)));  // before the start

  // The borders matter here: 0 and 90 belong to region 1, 180 to region 2 and -90 to region 3. The
  // values -180 and 200 give region 1, so a caller gets different answers for 180 and -180.
  const std::vector<std::pair<float, int>> regions = {{45, 1}, {0, 1}, {90, 1},  {135, 2}, {180, 2},
                                                      {-45, 3}, {-90, 3}, {-135, 4}, {-180, 1}, {200, 1}};
  for (const auto& r : regions) EXPECT_EQ(a.whatregion(r.first), r.second) << r.first;
}

TEST_F(OlderBallPlayTest, DribbleNearTheGoalWithoutLookingAtOpponents) {
  placeBall(Vector(8.1f, 0));  // 6.9 m from the goal centre
  placeMe(Vector(9, 0), 180);
  // The opponent stands 0.2 m from the ball on the straight line to the goal, and the answer is
  // still to dribble.
  putOpponent(2, Vector(8.3f, 0));
  EXPECT_TRUE(a.decideDribbleToTarget(Vector(15, 0)));
}

TEST_F(OlderBallPlayTest, FirstActiveRuleSetStopsAtTheirKickInAndOurGoalKick) {
  placeBall(Vector(0, 0));
  putMate(6, Vector(0.1f, 0.0f));
  rank(6, 0.1f, 7, 3, 4);
  EXPECT_TRUE(a.doActiveBehavior(6));  // play on: nearest and close
  // At 1.0 m the player is still ranked nearest, but no longer right at the ball, so the refusals
  // below come from the play mode.
  putMate(6, Vector(1.0f, 0.0f));
  rank(6, 1.0f, 7, 3, 4);
  for (int mode : {int(GameState::THEIR_KICKIN), int(GameState::OUR_GOAL_KICK)}) {
    ws.gameState->playMode = mode;
    EXPECT_FALSE(a.doActiveBehavior(6)) << mode;
  }
  // A defender at home on the centre line, right at the ball, plays before the mode rule.
  const Vector home = a.strategy->strategicPos[6];
  a.strategy->strategicPos[6] = Vector(-10, 0);
  // The play mode is still OUR_GOAL_KICK from the last round of the loop, the same mode that was
  // just refused at 1.0 m. Only the player's position and its home have changed since, and the
  // ranking still says 1.0 m.
  putMate(6, Vector(0.3f, 0.0f));
  EXPECT_TRUE(a.doActiveBehavior(6));
  // The strategy belongs to the agent and SetUp does not reset it, so the home position is put
  // back by hand.
  a.strategy->strategicPos[6] = home;
}

TEST_F(OlderBallPlayTest, KickPossibleWaitsForTheRunningBehaviour) {
  // The second argument makes the fake report that it has not finished, which is what holds back
  // the kick.
  FakeBehavior running("kick", false);
  a.currentBehavior = &running;
  ws.leftFootPosition = Vector3f(5, 5, 0);
  ws.rightFootPosition = Vector3f(5, 5.1f, 0);
  EXPECT_FALSE(a.KickPossible(Vector()));
}

TEST_F(OlderBallPlayTest, GetUpChooserForTheKeyframeWalk) {
  FakeBehavior other("other");
  a.currentBehavior = &other;
  ws.getMe()->inclinationFront = 0;
  ws.getMe()->inclinationSide = 0;
  a.GetupForZMPWalk();
  EXPECT_EQ(a.currentBehavior, a.superGetUpBack2);
  ws.getMe()->inclinationSide = 60;
  a.GetupForZMPWalk();
  EXPECT_EQ(a.currentBehavior, a.getUpSideRight);
  // SetUp leaves the inclination alone, so without this line later tests would find a robot lying
  // on its side.
  ws.getMe()->inclinationSide = 0;
}

// --- Gear changes -----------------------------------------------------------------

TEST_F(OlderBallPlayTest, GearChanges) {
  // With only 0.1 m left the fast side walk drops to its slow gear, while the single side step is
  // kept as it is.
  a.currentBehavior = a.sideRightF;
  a.IntelligentSide(1, 0.1f, 0);
  EXPECT_EQ(a.currentBehavior, a.sideRightS);
  a.currentBehavior = a.sideStepRight;
  a.IntelligentSide(1, 0.1f, 0);
  EXPECT_EQ(a.currentBehavior, a.sideStepRight);

  // The first argument picks the direction, 1 forward and 0 backward. The same 0.3 m brings the
  // forward walk down from its top gear but lets the backward walk shift up into its own.
  a.currentBehavior = a.frontWalkVF;
  a.IntelligentWalk(1, 0.3f, 0);
  EXPECT_EQ(a.currentBehavior, a.frontWalk);  // never up into the very fast walk
  a.currentBehavior = a.backWalkF;
  a.IntelligentWalk(0, 0.3f, 0);
  EXPECT_EQ(a.currentBehavior, a.backWalkVF);

  // A small remaining angle of 5 degrees slows a running turn. From standing, even 50 degrees
  // start in the slow gear, so a turn has to pass through it first.
  a.currentBehavior = a.rotateLeft;
  a.IntelligentRotate(0, 5, 10);
  EXPECT_EQ(a.currentBehavior, a.rotateLeftS);
  a.currentBehavior = a.zeroWalkPosition;
  a.IntelligentRotate(0, 50, 10);
  EXPECT_EQ(a.currentBehavior, a.rotateLeftS);

  // A false answer leaves the walk untouched. A true answer does not mean standing yet: the walk
  // has only been changed to its slow gear.
  a.currentBehavior = a.frontWalk;
  EXPECT_FALSE(a.IntelligentStop(3));
  EXPECT_EQ(a.currentBehavior, a.frontWalk);
  EXPECT_TRUE(a.IntelligentStop(1));
  EXPECT_EQ(a.currentBehavior, a.frontWalkS);

  // Operator numbers are used in both directions, so the two conversions have to keep the same
  // numbering.
  EXPECT_EQ(a.ConvertBehaviorToOperator(a.rotateLeft), 9);
  EXPECT_EQ(a.ConvertBehaviorToOperator(a.getupFront), 0);
  EXPECT_EQ(a.ConvertOperatorToBehavior(4), a.zeroWalkPosition);
}

// --- Targets and support ----------------------------------------------------------

TEST_F(OlderBallPlayTest, GoodTargetUnderPressureAndNegativeHeadings) {
  Strategy& s = *a.strategy;
  // The table and the chosen score are copied because the strategy outlives the test. The checks
  // use EXPECT, which goes on after a failure, so the restoring lines at the end are still
  // reached.
  const auto savedScores = s.candidateScore;
  const float savedChosen = s.chosenKickScore;
  for (auto& row : s.candidateScore) row.fill(0);
  // A row covers 10 degrees of heading in 0 to 360: -5 becomes 355 and reads row 35, -175 becomes
  // 185 and reads row 18. All other cells are 0, so only these two rows can beat the chosen score
  // of 4.5.
  s.candidateScore[35][0] = 5;
  s.candidateScore[18][0] = 5;
  s.chosenKickScore = 4.5f;

  ws.opponentPressure = 1.0f;
  placeMe(Vector(0, 0), -5);
  EXPECT_FALSE(a.goodTarget(0));
  ws.opponentPressure = 2.0f;
  EXPECT_TRUE(a.goodTarget(0));  // -5 degrees reads the 350 row
  placeMe(Vector(0, 0), -175);
  EXPECT_TRUE(a.goodTarget(0));  // -175 degrees reads the 180 row
  placeMe(Vector(0, 0), 5);
  EXPECT_FALSE(a.goodTarget(0));
  placeMe(Vector(0, 0), std::nanf(""));  // a lost heading reads no row
  EXPECT_FALSE(a.goodTarget(0));
  EXPECT_FALSE(a.goodTarget(-1));
  EXPECT_FALSE(a.goodTarget(10));

  s.candidateScore = savedScores;
  s.chosenKickScore = savedChosen;
}

TEST_F(OlderBallPlayTest, NoOpponentNearTheBallWhenThereAreNone) {
  WorldState::PlayerMap none;
  std::swap(ws.opponents, none);
  EXPECT_FALSE(a.opponentsNearBall(1));
  // The opponents must be back before putOpponent, which looks up its player among them. The one
  // placed then is 0.5 m from the ball that SetUp left at (5, 5).
  std::swap(ws.opponents, none);
  putOpponent(3, Vector(5.5f, 5));
  EXPECT_TRUE(a.opponentsNearBall(1));
}

TEST_F(OlderBallPlayTest, KeeperSupportPointGoesToStderrWhileOptimising) {
  testing::internal::CaptureStdout();
  EXPECT_EQ(a.findSupportPointGoalie(), Vector(11, 0));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "supp point  11, 0\n");

  // Standard output now carries the reward, so a stray text line would mix with it. The switch
  // outlives the call and is turned off again before the checks, so later tests print as usual.
  agent::setStdoutIsRewardChannel(true);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  a.findSupportPointGoalie();
  const std::string out = testing::internal::GetCapturedStdout();
  const std::string err = testing::internal::GetCapturedStderr();
  agent::setStdoutIsRewardChannel(false);
  EXPECT_EQ(out, "");
  EXPECT_NE(err.find("supp point  11, 0\n"), std::string::npos);
}

// --- Second active rule set, support point, shooting, amplitude ramps ------------

TEST_F(OlderBallPlayTest, SecondActiveRuleSetStopsForTheirCornerOnly) {
  placeBall(Vector(0, 0));
  putMate(6, Vector(0.1f, 0.0f));
  rank(6, 0.1f, 7, 3, 4);
  // rank fills only the lists of the closest players, so the fastest ones are set separately, with
  // player 6 in front.
  ws.fastestToBall[0] = 6;
  ws.fastestToBall[1] = 7;
  ws.gameState->playMode = GameState::THEIR_CORNER_KICK;
  EXPECT_FALSE(a.doActiveBehavior2(6));
  for (int mode : {int(GameState::PLAY_ON), int(GameState::OUR_FREE_KICK), int(GameState::THEIR_FREE_KICK)}) {
    ws.gameState->playMode = mode;
    EXPECT_TRUE(a.doActiveBehavior2(6)) << mode;
  }
}

TEST_F(OlderBallPlayTest, SupportPointCloseToTheGoalMouth) {
  // Copies by value, taken before the posts are moved, so that the old positions can be put back
  // at the end.
  const Vector3f left = ws.getBackLeftGoal(), right = ws.getBackRightGoal();
  ws.goalPosts.at(ws.backLeftId)->position = Vector3f(-15, -1.05f, 0.8f);
  ws.goalPosts.at(ws.backRightId)->position = Vector3f(-15, 1.05f, 0.8f);
  placeBall(Vector(-14, 0));
  const float g = ws.getDistanceToGoal(ws.getBackLeftGoal().to2d(), ws.getBackRightGoal().to2d(), ws.ballPosition);
  ASSERT_LT(g, 1.5f);
  EXPECT_NEAR((a.findSupportPoint() - ws.ballPosition).length(), g * 0.5f, 1e-3);  // half the way to the mouth
  placeBall(Vector(-5, 0));
  // Far from the goal the point lies a fixed 1.5 m from the ball; half the way to the mouth would
  // be about 5 m here.
  EXPECT_NEAR((a.findSupportPoint() - ws.ballPosition).length(), 1.5f, 1e-3);
  ws.goalPosts.at(ws.backLeftId)->position = left;
  ws.goalPosts.at(ws.backRightId)->position = right;
}

TEST_F(OlderBallPlayTest, ShootDecision) {
  // decideUseShoot carries a refusal from one cycle to the next, so the test names its own cycle
  // rather than taking over whatever number was left.
  ws.gameState->cycle = 1000;
  ws.unum = 1;
  EXPECT_TRUE(a.decideUseShoot(Vector(13, 0), Vector(15, 0)));
  ws.unum = 6;
  placeMe(Vector(11, 0), 0);
  EXPECT_FALSE(a.decideUseShoot(Vector(12, 0), Vector(15, 0)));  // within 4 m in play on
  // Positions are the same as in the refused call, so the corner kick alone turns the answer
  // round.
  ws.gameState->playMode = GameState::OUR_CORNER_KICK;
  EXPECT_TRUE(a.decideUseShoot(Vector(12, 0), Vector(15, 0)));
  ws.gameState->playMode = GameState::PLAY_ON;
  placeMe(Vector(5, 0), 0);
  ws.opponentPressure = 5;
  EXPECT_FALSE(a.decideUseShoot(Vector(0, 0), Vector(15, 0)));  // goal-side of the ball
  placeMe(Vector(-1, 0), 0);
  ws.opponentPressure = 1;
  EXPECT_TRUE(a.decideUseShoot(Vector(0, 0), Vector(15, 0)));  // behind it, little pressure
}

TEST_F(OlderBallPlayTest, AmplitudeRamps) {
  FakeBehavior prev("prev"), cur("cur");
  Behavior* savedPrev = a.previousBehavior;
  a.previousBehavior = &prev;
  a.currentBehavior = &cur;
  // Brake reads the amplitude of the previous behaviour and writes the result to the current one.
  // An amplitude of 0.35 ends at 0, while 0.5 only shrinks to about 0.31. The default of 1 in
  // getVar keeps a value that was not written from passing.
  prev.setVar("AmpMod", 0.35f);
  a.Brake();
  EXPECT_FLOAT_EQ(cur.getVar("AmpMod", 1), 0);
  prev.setVar("AmpMod", 0.5f);
  a.Brake();
  EXPECT_NEAR(cur.getVar("AmpMod", 1), 0.3077f, 1e-3);
  cur.setVar("AmpMod", 0.8f);
  a.Accel();  // just switched: starts slowly
  EXPECT_FLOAT_EQ(cur.getVar("AmpMod", 1), 0.2f);
  // With both pointers on the same behaviour it counts as running on, so Accel continues from the
  // 0.2 it has just written and reaches 0.36.
  a.previousBehavior = &cur;
  a.Accel();
  EXPECT_NEAR(cur.getVar("AmpMod", 1), 0.36f, 1e-4);
  // TearDown restores only the current behaviour, and this pointer would otherwise keep the
  // address of a local.
  a.previousBehavior = savedPrev;
  EXPECT_TRUE(a.ShouldBehaveAsGoalie());
}

// --- Older kick preparation ------------------------------------------------------

TEST_F(OlderBallPlayTest, PreparePos2WalksOrStepsAndKeepsTheArrival) {
  placeMe(Vector(0, 0), 0);
  a.currentBehavior = a.zeroWalkPosition;
  a.PreparePos2(Vector(0.5f, 0), Vector(5, 0));  // ahead: walk forward
  EXPECT_EQ(a.currentBehavior, a.frontWalk);
  a.currentBehavior = a.zeroWalkPosition;
  a.PreparePos2(Vector(0, -0.5f), Vector(5, 0));  // to the right (-90): side step, direction 0
  EXPECT_EQ(a.currentBehavior, a.sideLeftS);

  // Arrived within 0.1 m; drifting to 0.2 m still counts as arrived.
  a.currentBehavior = a.zeroWalkPosition;
  // The next three calls belong together, because the 0.2 m case stands only thanks to the arrival
  // noted at 0.05 m.
  a.PreparePos2(Vector(0.05f, 0), Vector(5, 0));
  EXPECT_EQ(a.currentBehavior, a.zeroWalkPosition);
  a.PreparePos2(Vector(0.2f, 0), Vector(5, 0));
  EXPECT_EQ(a.currentBehavior, a.zeroWalkPosition);
  a.PreparePos2(Vector(0.3f, 0), Vector(5, 0));  // beyond 0.25 m it walks again
  EXPECT_EQ(a.currentBehavior, a.frontWalk);
}

TEST_F(OlderBallPlayTest, PrepareKick2WalksOntoAnAlignedBall) {
  FakeBehavior done("done");
  standBehind(0, 0.3f, 0.05f, 0.05f);
  a.currentBehavior = &done;
  a.PrepareKick2(Vector(5, 0), true);
  EXPECT_EQ(a.currentBehavior, a.frontWalk);

  // Already walking forward and further off: the faster gear.
  FakeBehavior walking("walking");
  // The fake takes the place of frontWalk, so the agent sees itself already walking forward in a
  // motion that reports finished. The swap is declared after the fake and is therefore destroyed
  // before it.
  MemberSwap swap(a, &TovAgentH::frontWalk, &walking);
  standBehind(0, 0.4f, 0.05f, 0.05f);
  a.currentBehavior = &walking;
  a.PrepareKick2(Vector(5, 0), true);
  EXPECT_EQ(a.currentBehavior, a.frontWalkF);

  // Nothing is switched while the running motion goes on.
  FakeBehavior busy("busy", false);
  a.currentBehavior = &busy;
  a.PrepareKick2(Vector(5, 0), true);
  EXPECT_EQ(a.currentBehavior, &busy);
}

TEST_F(OlderBallPlayTest, PrepareKick2ToleranceOfTheKeeperNumber) {
  FakeBehavior done("done");
  // Target 25 degrees off: beyond 10 + 10 for a field player, within 30 for number 1.
  const Vector T = Vector(5, 0).rotate(25);
  standBehind(0, 0.2f, 0.05f, 0.05f);
  a.currentBehavior = &done;
  a.PrepareKick2(T, true);
  EXPECT_EQ(a.currentBehavior, a.rotAroundLeftF);  // not aligned: circles the ball
  ws.unum = 1;
  // The first call has switched the behaviour, so the finished fake is put back and only the shirt
  // number differs between the two calls.
  a.currentBehavior = &done;
  a.PrepareKick2(T, true);
  EXPECT_EQ(a.currentBehavior, a.sideStepRight);  // aligned: no circling
}

TEST_F(OlderBallPlayTest, PrepareKick2ReadsTheTableRowOfANegativeHeading) {
  Strategy& s = *a.strategy;
  for (auto& row : s.candidateScore) row.fill(0);
  s.chosenKickScore = 4.5f;
  ws.opponentPressure = 2.0f;
  FakeBehavior done("done");
  for (const auto& c : std::vector<std::pair<float, int>>{{-5, 35}, {-175, 18}}) {
    const float h = c.first;
    // Column 1 is the one read here, and 5 beats the chosen score of 4.5. The cell is cleared
    // after each round, so the second heading cannot profit from the first one's row.
    s.candidateScore[c.second][1] = 5;
    // The table's point lies 90 degrees to the left: circling shows it was taken.
    s.candidatePoint[c.second][1] = Vector(5, 0).rotate(h + 90);
    standBehind(h, 0.2f, 0.05f, 0.05f);
    a.currentBehavior = &done;
    a.PrepareKick2(Vector(5, 0).rotate(h), true);
    EXPECT_EQ(a.currentBehavior, a.rotAroundLeftF) << h;
    s.candidateScore[c.second][1] = 0;
  }
}

TEST_F(OlderBallPlayTest, PrepareKick3StopsToKickAndBacksAway) {
  FakeBehavior done("done"), zero("zero");
  MemberSwap swap(a, &TovAgentH::zeroWalkPosition, &zero);
  // The right foot is only 0.02 m off the ball's line at 0.2 m distance, so the robot stands still
  // for the kick instead of walking on.
  standBehind(0, 0.2f, 0.1f, 0.02f);
  a.currentBehavior = &done;
  a.PrepareKick3(Vector(5, 0), true);
  EXPECT_EQ(a.currentBehavior, a.zeroWalkPosition);

  standBehind(0, 0.15f, 0.08f, 0.06f);  // aligned but too close, no foot in line
  a.currentBehavior = a.zeroWalkPosition;
  a.PrepareKick3(Vector(5, 0), true);
  EXPECT_EQ(a.currentBehavior, a.backWalk);
}

TEST_F(OlderBallPlayTest, PrepareSuperKickTurnsToABallBehind) {
  FakeBehavior busy("busy", false);
  placeBall(Vector(0, 0));
  // Facing 0 from (0.5, 0), the ball lies at 180 degrees and the turn goes right. From (0, -0.5)
  // it lies at 90 degrees and the turn goes left.
  placeMe(Vector(0.5f, 0), 0);  // ball straight behind, no kick from here
  a.currentBehavior = &busy;
  a.PrepareSuperKick(Vector(5, 0), true);
  EXPECT_EQ(a.currentBehavior, a.rotateRight);  // at once, finished or not
  placeMe(Vector(0, -0.5f), 0);  // ball to the left
  a.PrepareSuperKick(Vector(5, 0), true);
  EXPECT_EQ(a.currentBehavior, a.rotateLeft);
}

TEST_F(OlderBallPlayTest, KeeperKickPreparationKicksOnlyInItsBands) {
  FakeBehavior done("done");
  standBehind(0, 0.29f, 0.1f, 0.01f);
  a.currentBehavior = &done;
  a.PrepareKickGoalie(Vector(5, 0), true);
  EXPECT_EQ(a.currentBehavior, a.forwardKickKungFuRight5);
  // Only the distance has changed from 0.29 to 0.25 m; the foot is as well lined up as before.
  standBehind(0, 0.25f, 0.1f, 0.01f);  // between the bands: walk on
  a.currentBehavior = &done;
  a.PrepareKickGoalie(Vector(5, 0), true);
  EXPECT_EQ(a.currentBehavior, a.frontWalk);
}

TEST_F(OlderBallPlayTest, KeeperGuardPointWithKeyframeSteps) {
  ws.gameTime = 0;  // ball taken at the centre: facing direction 0
  ws.distanceToBall = 10;
  body.fallen = false;
  a.goalieInHockeyPose = false;
  FakeBehavior stepping("stepping");
  MemberSwap swap(a, &TovAgentH::sideStepLeft, &stepping);
  const Vector P(-14.5f, 0);
  struct Case {
    Vector feet;
    float heading;
    Behavior* current;
    // Kept as a pointer to member and read only at the check, so the first case compares with the
    // fake that is swapped in for sideStepLeft. As in PreparePos2, a point to the robot's right is
    // answered with a step named left.
    Behavior* TovAgentH::*expected;
  };
  FakeBehavior done("done");
  const Case cases[] = {
      {Vector(-14.5f, 0.2f), 0, &done, &TovAgentH::sideStepLeft},  // left of the point
      {Vector(-14.5f, 0.4f), 0, &stepping, &TovAgentH::sideLeftF},  // stepping and far: faster
      {Vector(-14.5f, -0.2f), 0, &done, &TovAgentH::sideStepRight},
      {Vector(-14.3f, 0), 0, &done, &TovAgentH::backWalk},
      {Vector(-14.7f, 0), 0, &done, &TovAgentH::frontWalk},
      {P, 20, &done, &TovAgentH::rotateRight},
      {P, -20, &done, &TovAgentH::rotateLeft},
      {P, 7, &done, &TovAgentH::zeroZMPWalk},  // within its 10 degrees: stands
  };
  for (const Case& c : cases) {
    // The feet centre is a value of its own and has to be set along with the robot's place. The
    // behaviour is also set anew for each case, since the call before has replaced it.
    placeMe(c.feet, c.heading);
    ws.feetCenter = c.feet;
    a.currentBehavior = c.current;
    a.GoalieGotoSBSPPoint(P);
    EXPECT_EQ(a.currentBehavior, a.*c.expected) << c.feet.x << " " << c.feet.y << " " << c.heading;
  }
}

// --- Older shooting ----------------------------------------------------------------

TEST_F(OlderBallPlayTest, ShootRefusalIsForgottenAfterASkippedCycle) {
  const Vector B(3, 6);
  placeMe(Vector(2, 6), 0);  // behind the ball as seen from the goal
  ws.opponentPressure = 3;
  // The flux of a 2 m line from the ball in direction h, the quantity that the refusal depends on.
  auto flux = [&](float h) { return a.strategy->evaluateFlux(B, B, B + Vector(2, 0).rotate(h)); };
  float refused = 1000, kept = 1000;
  // Searches for two headings instead of fixing them, so the test follows the flux field. The
  // first has a flux above 2. The second is itself at or below 2 but has such a value 20 degrees
  // to one side, so it is accepted afresh yet still refused right after a refusal.
  for (int h = -180; h < 180; ++h) {
    if (refused > 999 && flux(h) > 2) refused = h;
    if (kept > 999 && flux(h) <= 2 && (flux(h + 20) > 2 || flux(h - 20) > 2)) kept = h;
  }
  // The start value 1000 means that nothing was found, and it must not be used as a heading.
  ASSERT_LT(refused, 999);
  ASSERT_LT(kept, 999);
  ws.gameState->cycle = 500;
  placeMe(Vector(2, 6), refused);
  EXPECT_FALSE(a.decideUseShoot(B, Vector(15, 0)));
  ws.gameState->cycle = 501;
  placeMe(Vector(2, 6), kept);
  EXPECT_FALSE(a.decideUseShoot(B, Vector(15, 0)));  // the refusal goes on
  ws.gameState->cycle = 503;
  EXPECT_TRUE(a.decideUseShoot(B, Vector(15, 0)));  // no call in 502: forgotten
}

TEST_F(OlderBallPlayTest, KickToGoalHandsOverAcrossTheHalfTurn) {
  a.omniWalkZMP->init();
  Behavior* walk = a.omniWalkZMP;
  Behavior* prevCtrl = a.omniWalkPrevCtrl;
  // Ball just inside the goal area, the shooting point behind it: the aim is
  // about -178.9 degrees and the robot faces 179.5.
  const Vector B(14.5f, 0.01f);
  placeBall(B);
  // From (14.5, 0.01) to (14, 0) this gives about -178.9 degrees. Against the heading of 179.5 the
  // plain difference is over 358 degrees, but the real turn is only about 1.6, so the handover
  // works only if the difference is wrapped.
  const float phi = (Vector(14, 0) - B).getDirection();
  placeMe(B - Vector(0.35f, 0).rotate(phi), 179.5f);
  a.omniWalkZMP->stepChanged = true;
  a.currentBehavior = walk;
  a.kickToGoal();
  EXPECT_TRUE(a.currentBehavior == prevCtrl || a.currentBehavior == a.oKick20RightRPF);

  // Turned away it only walks on to the shooting point.
  placeMe(B - Vector(0.35f, 0).rotate(phi), 90);
  a.currentBehavior = walk;
  a.kickToGoal();
  EXPECT_EQ(a.currentBehavior, walk);
}

TEST_F(OlderBallPlayTest, KickToGoal2AimsBesideTheCentreByRobotType) {
  const unsigned type = body.robotType;
  for (unsigned t : {0u, 4u}) {
    body.robotType = t;
    placeMe(Vector(0, 0), 0);
    placeBall(Vector(5, 0));
    FakeBehavior done("done");
    a.currentBehavior = &done;
    a.kickToGoal2();
    // Read back from the estimator because placeBall does not feed it, so its position need not be
    // (5, 0).
    const Vector R = ws.ballEstimator.estimatedFinalPosAway().to2d();
    // The robot stands at the origin, so turning this vector turns the aim around the robot. For
    // type 4 it ends near (14.9, 1.5), for type 0 near (15.0, -1.1). The walking target then lies
    // behind the ball on the line to that aim.
    const Vector aim = Vector(15, 0.2f).rotate(t == 4 ? 5.0f : -5.0f);
    const float behind = t == 4 ? 0.225f : 0.215f;
    const Vector expected = R - Vector(behind, 0).rotate((aim - R).getDirection());
    EXPECT_NEAR(a.omniMidLevel->nextPoint.x, expected.x, 1e-3) << t;
    EXPECT_NEAR(a.omniMidLevel->nextPoint.y, expected.y, 1e-3) << t;
  }
  body.robotType = type;
}

TEST_F(OlderBallPlayTest, GotoPointOmniDistanceBands) {
  a.omniWalkZMP->init();
  // A wide limit on the change per step, so that one call can show the full command instead of a
  // ramp towards it.
  a.omniWalkZMP->maxStepChange = 10;
  // Behaviour and position are set again for each probe, which makes the commands comparable with
  // each other.
  auto command = [&](float e, float finalHeading) {
    a.currentBehavior = a.omniWalkZMP;
    placeMe(Vector(0, 0), 0);
    a.gotoPointOmni(Vector(e, 0), finalHeading);
    return std::make_pair(a.omniWalkZMP->stepX, a.omniWalkZMP->turn);
  };
  EXPECT_DOUBLE_EQ(command(0.05f, 0).first, 0);
  EXPECT_GT(command(0.05f, 30).second, 0);  // within 0.1 m: turns only
  // Below 0.5 m the step is scaled by the distance in metres: 0.2 of full speed at 0.2 m and 0.4
  // at 0.4 m, hence the ratio 2. At 0.8 m it is full speed, and 1 / 0.4 gives 2.5.
  const double s2 = command(0.2f, 0).first, s4 = command(0.4f, 0).first, s8 = command(0.8f, 0).first;
  EXPECT_GT(s2, 0);
  EXPECT_NEAR(s4 / s2, 2, 1e-3);   // scaled by the distance
  EXPECT_NEAR(s8 / s4, 2.5, 1e-3);  // full speed beyond 0.5 m
}

TEST_F(OlderBallPlayTest, PassAndKickKickerGivesUpBeyondNineMetres) {
  Strategy& s = *a.strategy;
  const int passer = s.passerNumber, kicker = s.kickerNumber;
  s.passerNumber = 2;
  s.kickerNumber = 6;
  body.fallen = false;
  FakeBehavior done("done");
  a.currentBehavior = &done;
  placeBall(Vector(9.5f, 0));
  EXPECT_FALSE(a.BehavePassAndKickPlayer());
  placeBall(Vector(-9.5f, 0));
  EXPECT_FALSE(a.BehavePassAndKickPlayer());
  // The two refusals before are not remembered: as soon as the ball is within range again, the
  // kicker takes its stance.
  placeBall(Vector(5, 0));
  EXPECT_TRUE(a.BehavePassAndKickPlayer());
  EXPECT_EQ(a.currentBehavior, static_cast<Behavior*>(a.ikPose));  // the stance
  ws.unum = 7;  // neither passer nor kicker
  a.currentBehavior = &done;
  EXPECT_TRUE(a.BehavePassAndKickPlayer());
  EXPECT_EQ(a.currentBehavior, &done);
  // Passer and kicker numbers live in the agent's strategy, which SetUp does not reset.
  s.passerNumber = passer;
  s.kickerNumber = kicker;
}
