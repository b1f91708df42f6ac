// The planner's ball-handling operations on a hand-set world model: own
// position and ball only, the ball at rest.
#include <gtest/gtest.h>

#include <cmath>

#include "agent/omniMidLevelSkill.h"
#include "geometry/Singleton.h"
#include "world/Player.h"
#include "world/WorldState.h"

namespace {

class PlannerDribblingTest : public ::testing::Test {
 protected:
  WorldState& ws = Singleton<WorldState>::getInstance();
  Player* savedMe = nullptr;
  Ball* savedBall = nullptr;
  Vector savedPos, savedBallPos, savedGoal;
  float savedOri = 0;

  void SetUp() override {
    savedMe = ws.me;
    savedBall = ws.ball;
    savedPos = ws.myPosition;
    savedBallPos = ws.ballPosition;
    savedGoal = ws.opponentGoalCenter;
    savedOri = ws.myOrientation;
    ws.me = nullptr;
    ws.ball = nullptr;  // the resting point is then the ball itself
    ws.opponentGoalCenter = Vector(15, 0);
    ws.myOrientation = 0;
    place(Vector(0, 0), Vector(0, 0));
  }
  void TearDown() override {
    ws.me = savedMe;
    ws.ball = savedBall;
    ws.myPosition = savedPos;
    ws.ballPosition = savedBallPos;
    ws.opponentGoalCenter = savedGoal;
    ws.myOrientation = savedOri;
  }
  void place(Vector me, Vector ball) {
    ws.myPosition = me;
    ws.ballPosition = ball;
  }
};

void expectNearDribble(Vector got, Vector want, float tol = 1e-3f) {
  EXPECT_NEAR(got.x, want.x, tol) << "x";
  EXPECT_NEAR(got.y, want.y, tol) << "y";
}

float cross(Vector a, Vector b) { return a.x * b.y - a.y * b.x; }

TEST_F(PlannerDribblingTest, GoBehindBallFarGivesThePointBehindNearScalesTowardTheBisector) {
  omniMidLevelSkill p;
  place(Vector(-5, 0.5f), Vector(0, 0));
  expectNearDribble(p.gobehindBall(0.5f, 0), Vector(-0.5f, 0));
  // Within 1.5 m: the bisector meets the push line at x = -1.75; 0.2 of the way from K.
  place(Vector(-1, 1), Vector(0, 0));
  expectNearDribble(p.gobehindBall(0.5f, 0), Vector(-0.75f, 0));
}

TEST_F(PlannerDribblingTest, PlayerBehindTheBallGetsTheApproachPointEvenAcrossTheBall) {
  omniMidLevelSkill p;
  place(Vector(-0.1f, 0), Vector(0, 0));
  Vector x = p.gobehindBall(0.01f, 0);
  EXPECT_EQ(p.avoidBall(x, 0.2f), 2);
  expectNearDribble(x, Vector(-0.019f, 0));
}

TEST_F(PlannerDribblingTest, CrossingTheBallGivesTheSidePoint) {
  omniMidLevelSkill p;
  place(Vector(1.2f, 0), Vector(0, 0));
  // Heading back toward K is 180 degrees: the left point lies at -y.
  expectNearDribble(p.gobehindBall(0.5f, 0), Vector(0, -0.5f));
  expectNearDribble(p.dribletotarget(Vector(10, 0)), Vector(0, -0.5f));
  // Toward the goal: the nearer of the two points 0.3 m beside the ball.
  place(Vector(2, 0.05f), Vector(0, 0));
  Vector g = p.dribletogoal();
  EXPECT_NEAR(g.length(), 0.3f, 1e-3f);
  EXPECT_GT(g.y, 0.25f);
}

TEST_F(PlannerDribblingTest, StandingOnTheBallStepsThreeMetresToOwnSide) {
  omniMidLevelSkill p;
  for (float y : {0.05f, -0.05f}) {
    place(Vector(0.2f, y), Vector(0, 0));
    Vector x = p.gobehindBall(0.5f, 0);
    EXPECT_GT(x.length(), 2.9f);
    // Same side as the player of the line from the ball toward the approach point.
    Vector along = Vector(-1, 0);
    EXPECT_GT(cross(along, x) * cross(along, Vector(0.2f, y)), 0) << y;
  }
  place(Vector(0.2f, 0.05f), Vector(0, 0));
  Vector g = p.dribletogoal();  // no side step toward the goal
  EXPECT_NEAR(g.length(), 0.3f, 1e-3f);
}

TEST_F(PlannerDribblingTest, AvoidBallCountsCrossingsUnlessTheBallLiesBeyond) {
  omniMidLevelSkill p;
  place(Vector(0, 0), Vector(1.5f, 0));
  EXPECT_EQ(p.avoidBall(Vector(1, 0), 0.2f), 0);
  place(Vector(0, 0), Vector(1.1f, 0));
  EXPECT_EQ(p.avoidBall(Vector(1, 0), 0.2f), 2);
  place(Vector(0, 0), Vector(0.5f, 1));
  EXPECT_EQ(p.avoidBall(Vector(1, 0), 0.2f), 0);
}

TEST_F(PlannerDribblingTest, BehindTestsLookAlongTheHeading) {
  omniMidLevelSkill p;
  place(Vector(-0.1f, 0), Vector(0, 0));
  EXPECT_TRUE(p.isBehindBall(0));
  EXPECT_FALSE(p.isBehindBall(180));
  EXPECT_TRUE(p.amiBehindBall(0));
  EXPECT_FALSE(p.amiBehindBall(180));
  Vector3f s = p.dribletogoalSimple();
  EXPECT_NEAR(s.z, 0, 1e-3f);
}

TEST_F(PlannerDribblingTest, CorrectPathForDribblingDetoursFromTheBall) {
  omniMidLevelSkill p;
  place(Vector(-1, 0), Vector(0, 0));
  expectNearDribble(p.correctPathForDribbling(Vector(4, 0), false, false, Circle(Vector(0, 0), 0)), Vector(4, 0));
  // Nothing between ball and target, though the circle lies on the player's way.
  expectNearDribble(p.correctPathForDribbling(Vector(4, 0), false, false, Circle(Vector(-0.5f, 0), 0.2f)),
                    Vector(4, 0));
  // On the ball's way: side points at r + margin + 0.25, equal costs choose the left one.
  Vector d = p.correctPathForDribbling(Vector(4, 0), false, false, Circle(Vector(2, 0), 0.3f));
  expectNearDribble(d, Vector(2, 0.85f));
  EXPECT_NEAR(p.dribbleObstacle.radius, 0.3f, 1e-4f);
}

TEST_F(PlannerDribblingTest, GotoTargetCorrectsOnlyForAPositiveRadius) {
  omniMidLevelSkill p;
  place(Vector(0, 0), Vector(10, 10));
  expectNearDribble(p.gototarget(Vector(5, 0), 0, 0.5f, Vector(2.5f, 0), 0), Vector(5, 0));
  expectNearDribble(p.gototarget(Vector(5, 0), 0, 0.5f, Vector(2.5f, 0), 0.3f), Vector(2.5f, 0.7f));
  // Inside the enlarged circle: ten times its radius sideways.
  place(Vector(2.3f, -0.1f), Vector(10, 10));
  Vector s = p.pathCorrection(Vector(5, 0), Vector(2.5f, 0), 0.3f);
  EXPECT_LT(s.y, -4.0f);
}

TEST(PlannerDribblingMergeTest, ObstaclesOnTheBallsWayMergeBelowAGapOf1_6m) {
  WorldState& ws = Singleton<WorldState>::getInstance();
  ws.setUnum(6);
  auto put = [](Player* p, Vector at, float radius) {
    p->position = Vector3f(at.x, at.y, 0.4f);
    p->leftFoot.position = Vector3f(at.x, at.y + radius, 0);
    p->rightFoot.position = Vector3f(at.x, at.y - radius, 0);
    p->confidence = 1;
  };
  for (float gap : {1.5f, 1.7f}) {
    for (int i = 1; i <= 11; ++i) {
      put(ws.getTovariansPlayer(i), Vector(100 + i, 50), 0);
      put(ws.getOpponentPlayer(i), Vector(100 + i, -50), 0);
    }
    ws.me->position = Vector3f(-1, 0, 0.45f);
    ws.myPosition = Vector(-1, 0);
    ws.ballPosition = Vector(0, 0);
    // Two opponents of radius 0.2, one on the ball's way to (4, 0), one beside it.
    const float dy = 0.4f + gap;
    put(ws.getOpponentPlayer(1), Vector(2, 0), 0.2f);
    put(ws.getOpponentPlayer(2), Vector(2, dy), 0.2f);
    omniMidLevelSkill p;
    p.correctPathForDribbling(Vector(4, 0), false, true, Circle(Vector(0, 0), 0));
    if (gap < 1.6f) {
      expectNearDribble(p.dribbleObstacle.center, Vector(2, dy / 2));
      EXPECT_NEAR(p.dribbleObstacle.radius, dy / 2 + 0.2f, 1e-4f);
    } else {
      expectNearDribble(p.dribbleObstacle.center, Vector(2, 0));
      EXPECT_NEAR(p.dribbleObstacle.radius, 0.2f, 1e-4f);
    }
  }
}

}  // namespace
