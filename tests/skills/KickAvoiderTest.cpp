// The path collision avoider in the head frame (identity transforms, the
// robot at the origin).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "geometry/Matrix4D.h"
#include "geometry/Singleton.h"
#include "skills/Avoider.h"
#include "world/Player.h"
#include "world/WorldState.h"

namespace {

// Checks how a walking target is moved aside when an obstacle lies between the robot and that
// target. The tests put obstacles into the shared WorldState singleton, call Avoider's static
// functions, and compare the returned target and, in some cases, the text written to stderr. Setup
// saves the ball and both player maps, then strips them down to at most the own player, so a test
// meets just the obstacles it adds. The maps hold raw pointers to players owned by the fixture, so
// teardown puts the saved maps back before those players are destroyed.
class AvoiderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WorldState& ws = Singleton<WorldState>::getInstance();
    ws.headToField = Matrix4D();
    ws.fieldToHead = Matrix4D();
    ws.getMe()->position = Vector3f(0, 0, 0);
    savedBall = ws.ball->relativePosition;
    ws.ball->relativePosition = Vector3f(0, 0, 0);
    savedTeammates = ws.teammates;
    savedOpponents = ws.opponents;
    ws.opponents.clear();
    // Erasing invalidates the iterator, so the loop continues from the one erase returns. The own
    // player's entry stays if there is one.
    for (auto it = ws.teammates.begin(); it != ws.teammates.end();)
      it = it->second == ws.getMe() ? std::next(it) : ws.teammates.erase(it);
  }
  void TearDown() override {
    WorldState& ws = Singleton<WorldState>::getInstance();
    ws.teammates = savedTeammates;
    ws.opponents = savedOpponents;
    ws.ball->relativePosition = savedBall;
  }

  void addTeammate(int number, const Vector3f& rel) {
    players.emplace_back(new Player(number));
    players.back()->relativePosition = rel;
    Singleton<WorldState>::getInstance().teammates[number] = players.back().get();
  }
  void addOpponent(int number, const Vector3f& rel) {
    players.emplace_back(new Player(number));
    players.back()->relativePosition = rel;
    Singleton<WorldState>::getInstance().opponents[number] = players.back().get();
  }

  static void expectNear(const Vector3f& a, const Vector3f& b) {
    EXPECT_NEAR(a.x, b.x, 1e-5f);
    EXPECT_NEAR(a.y, b.y, 1e-5f);
    EXPECT_NEAR(a.z, b.z, 1e-5f);
  }

  // Held by pointer so that a Player keeps its address when the vector grows; the world's maps
  // store that address.
  std::vector<std::unique_ptr<Player>> players;
  WorldState::PlayerMap savedTeammates, savedOpponents;
  Vector3f savedBall;
};

TEST_F(AvoiderTest, TeammateOnTheWayMovesTheTargetBesideItAndSaysSo) {
  addTeammate(7, Vector3f(1, 0, 0));
  testing::internal::CaptureStderr();
  const Vector3f r = Avoider::correctIfCollides(Vector3f(2, 0.3f, 0), Vector3f(0, 0, 0), Avoider::TEAMMATES);
  const std::string err = testing::internal::GetCapturedStderr();
  // The sideways shift is 0.4 + 1.4 * 0.6 = 1.24, from the three numbers in the logged text. It is
  // at right angles to the obstacle's direction, on the side where the target's y of 0.3 lies.
  expectNear(r, Vector3f(1, 1.24f, 0));
  // rfind with position 0 is a prefix test: the log must start with exactly this text, but more
  // output may follow.
  EXPECT_EQ(err.rfind("D4, skills/Avoider(85): correcting from: 2 0.3 0 to 1 1.24 0 0 -1 0 1 0 0 0.6 0.4 1.4 o 1 0 0 t: 0 -1.24 0\n", 0), 0u)
      << err;
}

TEST_F(AvoiderTest, CollisionTest) {
  EXPECT_TRUE(Avoider::collides(Vector3f(2, 0.3f, 0), Vector3f(1, 0, 0), 0.6f));
  // At the obstacle itself: the target is what we walk to.
  EXPECT_FALSE(Avoider::collides(Vector3f(1.05f, 0, 0), Vector3f(1, 0, 0), 0.6f));
  // With a radius of 10 the line surely passes close enough, so only the target's nearness to the
  // obstacle, 0.05, can make this false.
  EXPECT_FALSE(Avoider::collides(Vector3f(1, 0.05f, 0), Vector3f(1, 0, 0), 10));
  // The line to (2, 2) passes the obstacle at about 0.71, outside the radius of 0.6.
  EXPECT_FALSE(Avoider::collides(Vector3f(2, 2, 0), Vector3f(1, 0, 0), 0.6f));
  EXPECT_FALSE(Avoider::collides(Vector3f(0, 0, 0), Vector3f(1, 0, 0), 0.6f));
}

TEST_F(AvoiderTest, TargetOnTheLineGoesToTheMinusSide) {
  testing::internal::CaptureStderr();
  // The smaller radius gives 0.4 + 1.4 * 0.4 = 0.96. With the target exactly on the line neither
  // side is nearer, and the result lies at positive y.
  expectNear(Avoider::correct(Vector3f(2, 0, 0), Vector3f(1, 0, 0), 0.4f), Vector3f(1, 0.96f, 0));
  testing::internal::GetCapturedStderr();
}

TEST_F(AvoiderTest, ObstacleStraightAboveKeepsTheTargetSilently) {
  testing::internal::CaptureStderr();
  // A direction straight up has no horizontal part, so there is no sideways direction to shift
  // along.
  expectNear(Avoider::correct(Vector3f(2, 0.3f, 0), Vector3f(0, 0, 1), 0.6f), Vector3f(2, 0.3f, 0));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(AvoiderTest, FlagsSelectTheObstacles) {
  addTeammate(7, Vector3f(1, 0, 0));
  addOpponent(3, Vector3f(1, 0.1f, 0));
  testing::internal::CaptureStderr();
  // No flag is set, so even the teammate at (1, 0), which blocks this target in the first test, is
  // passed over.
  expectNear(Avoider::correctIfCollides(Vector3f(2, 0.3f, 0), Vector3f(), 0), Vector3f(2, 0.3f, 0));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  // gtest allows one stderr capture at a time, so the previous one had to be fetched before this
  // starts.
  testing::internal::CaptureStderr();
  // The opponent at (1, 0.1) is passed on the target's side, at right angles to its direction.
  const Vector3f r = Avoider::correctIfCollides(Vector3f(2, 0.3f, 0), Vector3f(), Avoider::OPPONENTS);
  testing::internal::GetCapturedStderr();
  EXPECT_NEAR(r.x, 1 - 1.24f * 0.0995037f, 1e-4f);
  EXPECT_NEAR(r.y, 0.1f + 1.24f * 0.995037f, 1e-4f);
}

TEST_F(AvoiderTest, UnseenSelfAndFartherObstaclesAreIgnored) {
  addTeammate(0, Vector3f(1, 0, 0));                                  // number 0
  addTeammate(8, Vector3f(0, 0, 0));                                  // not seen
  addTeammate(9, Vector3f(3, 0.2f, 0));                               // beyond the target
  const int own = Singleton<WorldState>::getInstance().getMe()->unum;
  Singleton<WorldState>::getInstance().teammates[own] = Singleton<WorldState>::getInstance().getMe();
  // Put where a teammate would block the way, so the target is kept only if the own player is
  // skipped.
  Singleton<WorldState>::getInstance().getMe()->relativePosition = Vector3f(1, 0, 0);
  testing::internal::CaptureStderr();
  expectNear(Avoider::correctIfCollides(Vector3f(2, 0.3f, 0), Vector3f(), Avoider::TEAMMATES), Vector3f(2, 0.3f, 0));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  // Teardown does not reset this field, and the singleton outlives the test.
  Singleton<WorldState>::getInstance().getMe()->relativePosition = Vector3f(0, 0, 0);
}

TEST_F(AvoiderTest, BallIsWalkedAroundOnlyWhenHeadingForIt) {
  Singleton<WorldState>::getInstance().ball->relativePosition = Vector3f(1, 0, 0);
  testing::internal::CaptureStderr();
  // Toward the ball: corrected with the player's radius.
  expectNear(Avoider::correctIfCollides(Vector3f(2, 0.3f, 0), Vector3f(1, 0, 0), Avoider::BALL), Vector3f(1, 1.24f, 0));
  // Heading 100 degrees away from the ball: kept.
  const Vector3f away(-0.1736482f, 0.9848078f, 0);
  expectNear(Avoider::correctIfCollides(Vector3f(2, 0.3f, 0), away, Avoider::BALL), Vector3f(2, 0.3f, 0));
  // 90 degrees is still toward it.
  expectNear(Avoider::correctIfCollides(Vector3f(2, 0.3f, 0), Vector3f(0, 1, 0), Avoider::BALL), Vector3f(1, 1.24f, 0));
  testing::internal::GetCapturedStderr();
}

}  // namespace
