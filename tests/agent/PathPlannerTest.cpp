// The obstacle-avoiding planner against a world state with placed players.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "agent/omniMidLevelSkill.h"
#include "geometry/Singleton.h"
#include "world/Player.h"
#include "world/WorldState.h"
#include "support/OwnPlayerPlacement.h"

namespace {

// Checks which way point the obstacle-avoiding planner returns for hand-placed players, ball and
// circles. The world state is a process-wide singleton, so SetUp first parks both teams and the
// ball far from the origin, and place then moves only the listed players into the scene. The tests
// call the planner, mostly through plan, and compare the returned point or the planner's public
// obstacle and player lists with values worked out by hand.
struct Placed {
  bool opponent;
  int unum;
  Vector at;
  float radius;  // half the foot spacing
};

class PathPlannerTest : public ::testing::Test {
 protected:
  WorldState& ws = Singleton<WorldState>::getInstance();
  omniMidLevelSkill planner;

  // Order matters: the loop also parks team-mate 6, the own player, so placeMe has to follow it.
  // Player i lands at x = 100 + i, far outside scenes of a few metres.
  void SetUp() override {
    ws.setUnum(6);
    for (int i = 1; i <= 11; ++i) {
      put(ws.getTovariansPlayer(i), Vector(100 + i, 50), 0);
      put(ws.getOpponentPlayer(i), Vector(100 + i, -50), 0);
    }
    placeMe(Vector(0, 0));
    ws.ballPosition = Vector(50, 50);
  }
  // The radius is expressed by the feet, set at y + radius and y - radius: 0.2 gives feet 0.4
  // apart, and the merge test reads 0.2 back from the planner's circle.
  static void put(Player* p, Vector at, float radius) {
    p->position = Vector3f(at.x, at.y, 0.4f);
    p->leftFoot.position = Vector3f(at.x, at.y + radius, 0);
    p->rightFoot.position = Vector3f(at.x, at.y - radius, 0);
    p->confidence = 1;
  }
  void placeMe(Vector at) { testing_support::placeMe(ws, at, ws.me->orientation); }
  void place(const std::vector<Placed>& players) {
    for (const Placed& p : players)
      put(p.opponent ? ws.getOpponentPlayer(p.unum) : ws.getTovariansPlayer(p.unum), p.at, p.radius);
  }
  // The zero-radius circle stands for no extra obstacle: in the first scene the player stands on
  // its centre and still gets the target back.
  Vector plan(Vector target, float finalAngle = 0, float fraction = 0, bool ball = true) {
    return planner.pathPlanningtotarget(target, finalAngle, fraction, ball, true, true, Circle(Vector(0, 0), 0));
  }
};

void expectNear(Vector got, Vector want, const std::string& what) {
  EXPECT_NEAR(got.x, want.x, 1e-3) << what;
  EXPECT_NEAR(got.y, want.y, 1e-3) << what;
}

TEST_F(PathPlannerTest, Scenes) {
  struct Scene {
    const char* what;
    Vector me;
    Vector target;
    std::vector<Placed> players;
    Vector expected;
  };
  // With an obstacle centre at y = 0.1 the side points are y = 1.1 and y = -0.9, and the scene
  // expects the nearer -0.9. For radius 0 the offset shrinks to 0.3 + 0.5 = 0.8.
  const float side = 0.2f + 0.3f + 0.5f;  // radius + margin + clearance
  const std::vector<Scene> scenes = {
      {"nothing on the way", Vector(0, 0), Vector(4, 0), {}, Vector(4, 0)},
      {"behind the player", Vector(0, 0), Vector(4, 0), {{true, 1, Vector(-0.3f, 0), 0.2f}}, Vector(4, 0)},
      {"farther than the look-ahead", Vector(0, 0), Vector(6, 0), {{true, 1, Vector(4, 0), 0.2f}}, Vector(6, 0)},
      {"beyond the point", Vector(0, 0), Vector(2, 0), {{true, 1, Vector(2.6f, 0), 0.2f}}, Vector(2, 0)},
      {"containing the point: left on equal cost", Vector(0, 0), Vector(2, 0), {{true, 1, Vector(2, 0), 0.2f}},
       Vector(2, side)},
      {"on the way, nearer the right", Vector(0, 0), Vector(4, 0), {{true, 1, Vector(2, 0.1f), 0.2f}},
       Vector(2, 0.1f - side)},
      {"radius 0 on the exact line", Vector(0, 0), Vector(4, 0), {{true, 1, Vector(2, 0), 0}}, Vector(2, 0.8f)},
      {"radius 0 beside the line", Vector(0, 0), Vector(4, 0), {{true, 1, Vector(2, 0.05f), 0}}, Vector(4, 0)},
      {"inside the enlarged obstacle, right side", Vector(0, 0), Vector(4, 0), {{true, 1, Vector(0.3f, 0.2f), 0.2f}},
       Vector(0, 0.2f - 0.5f)},
      {"inside on the centre line steps left", Vector(0, 0), Vector(4, 0), {{true, 1, Vector(0.3f, 0), 0.2f}},
       Vector(0, 0.5f)},
  };
  for (const Scene& s : scenes) {
    // GoogleTest runs SetUp once per test, not per scene; without this call the previous scene's
    // players would stay in the way.
    SetUp();
    placeMe(s.me);
    place(s.players);
    expectNear(plan(s.target), s.expected, s.what);
  }
}

TEST_F(PathPlannerTest, ApproachPointLiesBehindTheTargetOnTheArrivalLine) {
  // Straight approach: the point f of the way before the target.
  expectNear(plan(Vector(4, 0), 0, 0.25f), Vector(3, 0), "straight");
  // Arriving along 90 degrees from a player straight below: behind the target.
  placeMe(Vector(0, -4));
  expectNear(plan(Vector(0, 0), 90, 0.25f), Vector(0, -1), "from below");
  // Arrival direction across the way: the lines never meet; the point lies
  // f x distance back along the arrival direction.
  placeMe(Vector(0, 0));
  expectNear(plan(Vector(4, 0), 90, 0.25f), Vector(4, -1), "parallel");
  expectNear(plan(Vector(4, 0), 90, 0), Vector(4, 0), "parallel, f = 0");
}

TEST_F(PathPlannerTest, ObstaclesCloserThanTheGapMergeIntoOne) {
  // Two opponents of radius 0.2 side by side across the way at x = 2.
  for (float gap : {0.8f, 0.9f}) {
    SetUp();
    // Centre distance is both radii plus the gap. For 0.8 it is 1.2, and the merged circle covers
    // y from -0.2 to 1.4: centre 0.6, radius 0.8.
    float dy = 0.4f + gap;
    place({{true, 1, Vector(2, 0), 0.2f}, {true, 2, Vector(2, dy), 0.2f}});
    plan(Vector(4, 0));
    ASSERT_FALSE(planner.obstacles.empty());
    const Circle& c = planner.obstacles.front();
    if (gap < 0.86f) {
      expectNear(c.center, Vector(2, dy / 2), "merged centre");
      EXPECT_NEAR(c.radius, dy / 2 + 0.2f, 1e-4);
    } else {
      expectNear(c.center, Vector(2, 0), "kept apart");
      EXPECT_NEAR(c.radius, 0.2f, 1e-4);
    }
  }
}

TEST_F(PathPlannerTest, OnlyTheNearestBlockingTeammateIsListed) {
  place({{false, 2, Vector(1.5f, 0), 0.1f}, {false, 3, Vector(2.8f, 0), 0.1f}});
  plan(Vector(4, 0), 0, 0, false);
  // Both team-mates stand on the line to (4, 0), yet only the one at x = 1.5 may appear.
  ASSERT_EQ(planner.obstacles.size(), 1u);
  expectNear(planner.obstacles.front().center, Vector(1.5f, 0), "nearer team-mate");
  // The own entry is never an obstacle of its own.
  for (Player* p : planner.ourPlayers) EXPECT_NE(p, ws.getMe());
}

TEST_F(PathPlannerTest, BallAndExtraObstacleCountOnlyWhenAsked) {
  ws.ballPosition = Vector(2, 0);
  expectNear(plan(Vector(4, 0), 0, 0, false), Vector(4, 0), "ball ignored");
  expectNear(plan(Vector(4, 0), 0, 0, true), Vector(2, 0.1f + 0.8f), "ball avoided");
  ws.ballPosition = Vector(50, 50);
  // With all three flags off the extra circle still counts: 0.5 + 0.8 = 1.3 beside its centre.
  Vector p = planner.pathPlanningtotarget(Vector(4, 0), 0, 0, false, false, false, Circle(Vector(2, 0), 0.5f));
  expectNear(p, Vector(2, 1.3f), "extra circle");
}

TEST_F(PathPlannerTest, SortsAndClosestPoints) {
  place({{true, 3, Vector(5, 0), 0.1f}, {true, 4, Vector(1, 0), 0.1f}});
  ws.ballPosition = Vector(6, 0);
  // From the origin opponent 4 at x = 1 is nearest, from the ball at x = 6 it is opponent 3 at x =
  // 5, so the two sorts must give different fronts.
  planner.sortTheirPlayersBasedonDistancetoMe();
  EXPECT_EQ(planner.theirPlayers.front(), ws.getOpponentPlayer(4));
  planner.sortTheirPlayersBasedonDistancetoBall();
  EXPECT_EQ(planner.theirPlayers.front(), ws.getOpponentPlayer(3));
  EXPECT_EQ(planner.theirPlayers.size(), 11u);
  planner.sortourPlayersBasedonDistancetoMe();
  EXPECT_EQ(planner.ourPlayers.size(), 10u);
  // No planning call has run in this test, so the planner's own ball position is set by hand. The
  // circle spans x = 2 to 4; its near side is 2 for the player and 4 for the ball.
  planner.ballPosition = Vector(6, 0);
  expectNear(planner.getClosestPointonObstacle(Circle(Vector(3, 0), 1)), Vector(2, 0), "from me");
  expectNear(planner.getClosestPointonObstacleRelBall(Circle(Vector(3, 0), 1)), Vector(4, 0), "from the ball");
}

}  // namespace
