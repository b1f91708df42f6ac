// The walk-to-point controllers on a hand-set world model. Their phase flags
// are shared for the whole process, so each test first drives the machines it
// uses into a known phase (a call from far away ends any approach); the
// folder runs every case in a process of its own.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>

#include "agent/MidLevelSkills.h"
#include "geometry/Singleton.h"
#include "world/WorldState.h"

namespace {

class MidLevelSkillsTest : public ::testing::Test {
 protected:
  WorldState& ws = Singleton<WorldState>::getInstance();
  MidLevelSkills m;
  Player* savedMe = nullptr;
  Vector savedPos, savedBall;
  float savedOri = 0;
  double turn = 0, speed = 0;

  void SetUp() override {
    savedMe = ws.me;
    savedPos = ws.myPosition;
    savedBall = ws.ballPosition;
    savedOri = ws.myOrientation;
    ws.me = nullptr;  // the world model's copies are then the own pose
    place(Vector(0, 0), 0);
  }
  void TearDown() override {
    ws.me = savedMe;
    ws.myPosition = savedPos;
    ws.ballPosition = savedBall;
    ws.myOrientation = savedOri;
  }
  void place(Vector me, float orientation) {
    ws.myPosition = me;
    ws.myOrientation = orientation;
  }
  // The point at `dist` and bearing `rel` from the player.
  Vector at(float rel, float dist) const {
    return ws.myPosition + Vector(dist, ws.myOrientation + rel, POLAR);
  }
  // The distance to the target that the controller reports on stderr first.
  static double reportedDistance(const std::function<void()>& call) {
    testing::internal::CaptureStderr();
    call();
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string key = "My dist ";
    const size_t p = err.find(key);
    if (p == std::string::npos) return -1;
    return std::strtod(err.c_str() + p + key.size(), nullptr);
  }
};

TEST_F(MidLevelSkillsTest, ForwardWalkAtTheTargetTurnsThenReportsOnceThenHolds) {
  m.goToPointForwardWalk(turn, speed, 10, 90, at(0, 3), 0.4f);  // far: no phase left
  const Vector target(0, 0);

  EXPECT_FALSE(m.goToPointForwardWalk(turn, speed, 10, 90, target, 0.4f));
  EXPECT_EQ(speed, 0);
  EXPECT_NEAR(turn, -90, 1e-4);
  EXPECT_NEAR(m.predictedTimeForward, (90 - 10) / 48.0, 1e-6);  // the rest of the turn
  EXPECT_FALSE(m.goToPointForwardWalk(turn, speed, 10, 90, target, 0.4f));
  EXPECT_NEAR(turn, -90, 1e-4);

  place(Vector(0, 0), 85);  // now within the threshold
  EXPECT_TRUE(m.goToPointForwardWalk(turn, speed, 10, 90, target, 0.4f));
  EXPECT_NEAR(speed, 0.4, 1e-6);
  EXPECT_EQ(turn, 0);
  for (Vector me : {Vector(0, 0), Vector(0.25f, 0)}) {
    place(me, 85);
    EXPECT_FALSE(m.goToPointForwardWalk(turn, speed, 10, 90, target, 0.4f));
    EXPECT_NEAR(speed, 0.4, 1e-6);
    EXPECT_EQ(turn, 0);
  }
}

TEST_F(MidLevelSkillsTest, GoToPointChoosesBackwardWithHysteresis) {
  // All choice flags cleared: a target behind, then one ahead, from far away.
  m.goToPoint(turn, speed, 10, 0, at(0, 5), 1, true);
  m.goToPoint(turn, speed, 10, 0, at(180, 5), 1, true);
  m.goToPoint(turn, speed, 10, 0, at(0, 5), 1, true);

  m.goToPoint(turn, speed, 10, 0, at(120, 5), 1, true);
  EXPECT_EQ(speed, -1.0);
  EXPECT_NEAR(turn, 60, 1e-3);  // back bearing 120 - 180, negated
  m.goToPoint(turn, speed, 10, 0, at(100, 5), 1, true);
  EXPECT_EQ(speed, 1.0);
  EXPECT_NEAR(turn, -100, 1e-3);
  m.goToPoint(turn, speed, 10, 0, at(115, 5), 1, true);
  EXPECT_GT(speed, 0) << "backward again only after the bearing has exceeded 130";
  m.goToPoint(turn, speed, 10, 0, at(140, 5), 1, true);
  EXPECT_GT(speed, 0);
  m.goToPoint(turn, speed, 10, 0, at(140, 5), 1, true);
  EXPECT_EQ(speed, -1.0);
  m.goToPoint(turn, speed, 10, 0, at(140, 5), 1, false);
  EXPECT_GT(speed, 0) << "never backward when not allowed";
}

TEST_F(MidLevelSkillsTest, OmniDirectionalPrefersTheSideWalkRightOnEqualTimes) {
  double side = 0;
  // Far calls end every walk's approach; at the point, aligned, all four
  // walks predict 0 s.
  m.goToPointOmniDirectional(turn, speed, side, 10, 0, at(0, 5), 0.2f);
  place(Vector(0, 0), 0);
  m.chosenWalk = 3;
  m.chosenWalkTime = 10000000;
  EXPECT_TRUE(m.goToPointOmniDirectional(turn, speed, side, 10, 0, Vector(0, 0), 0.2f));
  EXPECT_EQ(m.predictedTimeForward, 0);
  EXPECT_EQ(m.chosenWalk, 0);
  EXPECT_EQ(m.chosenWalkTime, 0);
  EXPECT_EQ(speed, 0);
  EXPECT_NEAR(side, 0.2, 1e-6);

  // A forward walk chosen at 0.2 s is kept: the side walk is not 1.0 s better.
  m.goToPointOmniDirectional(turn, speed, side, 10, 0, at(0, 5), 0.2f);
  place(Vector(0, 0), 0);
  m.chosenWalk = 3;
  m.chosenWalkTime = 0.2;
  m.goToPointOmniDirectional(turn, speed, side, 10, 0, Vector(0, 0), 0.2f);
  EXPECT_EQ(m.chosenWalk, 3);
  EXPECT_EQ(m.chosenWalkTime, 0);
  EXPECT_EQ(side, 0);
  EXPECT_NEAR(speed, 0.2, 1e-6);
}

TEST_F(MidLevelSkillsTest, FirstGoToBehindAvoidsTheBallSinceItStartsAvoiding) {
  // Ball at the origin, kick point K 0.2 m behind it as seen from (5, 0); the
  // player 1 m away at 110 degrees from K around the ball: the ball is on its
  // way, but the angle is below 125.
  ws.ballPosition = Vector(0, 0);
  const Vector me = Vector(1, 70, POLAR);
  place(me, -120);
  const Vector target(5, 0);
  ASSERT_TRUE(m.isPointInMyWay(Vector(0, 0), Vector(-0.2f, 0), 0.2f));
  const double toSidePoint = me.getDistanceTo(Vector(0, 0.35f));
  const double toK = me.getDistanceTo(Vector(-0.2f, 0));

  bool result = true;
  EXPECT_NEAR(reportedDistance([&] { result = m.goToBehind(turn, speed, target, Vector(), 0.2f, 0, 10, false); }),
              toSidePoint, 0.006);
  EXPECT_FALSE(result);
  // Away from the ball's way the player heads for K and stops avoiding ...
  place(Vector(-3, 0), 0);
  EXPECT_NEAR(reportedDistance([&] { m.goToBehind(turn, speed, target, Vector(), 0.2f, 0, 10, false); }), 2.8,
              0.006);
  // ... so from the first spot it now heads for K as well.
  place(me, -120);
  EXPECT_NEAR(reportedDistance([&] { m.goToBehind(turn, speed, target, Vector(), 0.2f, 0, 10, false); }), toK,
              0.006);
}

TEST_F(MidLevelSkillsTest, GeometricHelpers) {
  EXPECT_EQ(m.calculateReduseOfCurve(at(10, 2)), 1000);
  EXPECT_EQ(m.calculateReduseOfCurve(at(-15, 2)), 1000);
  // Beyond 15 degrees: D / (2 sin(bearing)), the bearing's degrees taken as radians.
  EXPECT_NEAR(m.calculateReduseOfCurve(at(30, 2)), 2 / (2 * std::sin(30.0)), 1e-3);

  place(Vector(0, 0), 0);
  const Vector T(4, 0);
  EXPECT_TRUE(m.isPointInMyWay(Vector(2, 0.1f), T, 0.2f));
  EXPECT_FALSE(m.isPointInMyWay(Vector(2, 0.3f), T, 0.2f)) << "too far from the line";
  EXPECT_FALSE(m.isPointInMyWay(Vector(5, 0), T, 0.2f)) << "beyond the target";
  EXPECT_FALSE(m.isPointInMyWay(T, T, 0.2f));
  EXPECT_FALSE(m.isPointInMyWay(Vector(0, 0), T, 0.2f));

  // The side point nearer to the player; the right one on equal distances.
  const Vector a = m.clacAvoidTarget(Vector(2, 0), T, 0.35f);
  EXPECT_NEAR(a.x, 2, 1e-5);
  EXPECT_NEAR(a.y, -0.35f, 1e-5);
  place(Vector(0, 1), 0);
  EXPECT_NEAR(m.clacAvoidTarget(Vector(2, 0), T, 0.35f).y, 0.35f, 1e-5);

  ws.ballPosition = Vector(1, 1);
  const Vector k = m.calcApproachBallPoint(Vector(1, 5), 0.5f);
  EXPECT_NEAR(k.x, 1, 1e-5);
  EXPECT_NEAR(k.y, 0.5f, 1e-5);
}

TEST_F(MidLevelSkillsTest, GoToBallBands) {
  m.goToBall(turn, speed, 10, 0, at(0, 3));  // far: not fitting
  struct Row {
    float dist;
    double speed;
  };
  for (Row r : {Row{0.3f, 0.8}, Row{0.7f, 1.0}, Row{2, 1.0}}) {
    EXPECT_FALSE(m.goToBall(turn, speed, 10, 0, at(20, r.dist))) << r.dist;
    EXPECT_EQ(speed, r.speed) << r.dist;
    EXPECT_NEAR(turn, -20, 1e-3) << r.dist;
  }
  // On the ball, not aligned: fitting at a crawl, turning to the direction.
  EXPECT_FALSE(m.goToBall(turn, speed, 10, 30, Vector(0, 0)));
  EXPECT_EQ(speed, 0.1);
  EXPECT_NEAR(turn, -30, 1e-4);
  // Aligned while fitting and 0.3 m away: done, fitting ends.
  EXPECT_TRUE(m.goToBall(turn, speed, 40, 30, at(20, 0.3f)));
  EXPECT_EQ(speed, 0.8);
  EXPECT_FALSE(m.goToBall(turn, speed, 40, 30, at(20, 0.3f)));
}

}  // namespace
