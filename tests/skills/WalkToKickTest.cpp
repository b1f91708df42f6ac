// The walk-to-kick test behaviour: its drive layer and the guarded kick start.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "geometry/Singleton.h"
#include "physics/AgentModel.h"
#include "skills/OmniWalkZMP.h"
#include "skills/walkToKick.h"
#include "support/RobotSetup.h"
#include "world/Player.h"
#include "world/WorldState.h"

namespace {

// Tests the walkToKick behaviour on a type 0 robot standing at the origin with the ball 1.5 m
// ahead. One part checks the pure helpers and the commands handed to the ZMP walk. The other runs
// execute() cycle by cycle, with the tests advancing the shared clock themselves. The kick needs a
// ball placement, 3 s since init and a suitable moment in the walk's step, and it starts once per
// init.
class WalkToKickTest : public testing::Test {
 protected:
  void SetUp() override {
    testing_support::loadRobot(0);
    WorldState& ws = world();
    ws.deltaTime = 0.02f;
    ws.clockTime = 1;
    ws.myPosition = Vector(0, 0);
    ws.ballPosition = Vector(1.5f, 0);
    ws.getMe()->orientation = 0;
    testing_support::takeCycleText();
  }
  void TearDown() override { testing_support::takeCycleText(); }
  static WorldState& world() { return Singleton<WorldState>::getInstance(); }
};

TEST_F(WalkToKickTest, ThetaToSpeedAndRegions) {
  struct Case {
    float theta, x, y;
  };
  // The speed follows the direction until it meets a limit. At 30 degrees x is at 0.7 and y = 0.7
  // x tan 30 = 0.404; at 60 the sideways limit 0.6 comes first and x = 0.6 / tan 60 = 0.346.
  for (const Case c : {Case{30, 0.7f, 0.404f}, Case{60, 0.346f, 0.6f}, Case{-150, -0.5f, -0.289f},
                       Case{0, 0.7f, 0}, Case{-60, 0.346f, -0.6f}, Case{120, -0.346f, 0.6f}}) {
    const Vector v = walkToKick::thetaToSpeed(0.7f, -0.5f, 0.6f, -0.6f, c.theta);
    EXPECT_NEAR(v.x, c.x, 1e-3) << c.theta;
    EXPECT_NEAR(v.y, c.y, 1e-3) << c.theta;
  }
  struct Region {
    float a;
    int r;
  };
  // Boundaries matter here: 90 still belongs to region 1, 180 to 2 and -90 to 3. Both -180 and 181
  // match none of the other ranges and give 1.
  for (const Region r : {Region{0, 1}, Region{90, 1}, Region{90.5f, 2}, Region{180, 2}, Region{-0.5f, 3},
                         Region{-90, 3}, Region{-91, 4}, Region{-180, 1}, Region{181, 1}})
    EXPECT_EQ(walkToKick::whatregion(r.a), r.r) << r.a;
  EXPECT_EQ(walkToKick::plannerMargin(1.5f), 0.15f);
  EXPECT_EQ(walkToKick::plannerMargin(2.5f), 0);
}

TEST_F(WalkToKickTest, TurnCommands) {
  walkToKick w;
  EXPECT_EQ(w.getName(), "walkToKick");
  EXPECT_EQ(w.kick->getName(), "bKick17mRight");
  EXPECT_EQ(w.current, nullptr);
  // Nearly facing the heading asked for: no turn.
  w.pathController(Vector(1, 0), 0, Vector(1, 0), 0.1f, false, 0, 0.8f);
  EXPECT_EQ(w.current, w.zmpWalk.get());
  EXPECT_EQ(w.zmpWalk->turn, 0);
  EXPECT_EQ(w.zmpWalk->stepHeight, 0.07);
  EXPECT_EQ(w.zmpWalk->comHeight, 0.2);
  EXPECT_GT(w.zmpWalk->stepX, 0);
  // 30 degrees: 4 x 30 is past 85, the turn command is 17.85.
  w.zmpWalk->lastTurn = 17.85;
  // The last turn already equals the expected command, so the previous cycle cannot pull the
  // result away from its limit.
  w.pathController(Vector(1, 0), 0, Vector(1, 0), 0.1f, false, 0, 30);
  EXPECT_NEAR(w.zmpWalk->turn, 17.85, 1e-9);
  w.zmpWalk->lastTurn = -17.85;
  w.pathController(Vector(1, 0), 0, Vector(1, 0), 0.1f, false, 0, -30);
  EXPECT_NEAR(w.zmpWalk->turn, -17.85, 1e-9);
  // walkCall: the same walk, a caller's period and step height.
  w.walkCall(1, 0, 0, 0, 0.05, 0.2);
  EXPECT_EQ(w.zmpWalk->period, 0.2);
  EXPECT_EQ(w.zmpWalk->stepHeight, 0.05);
}

TEST_F(WalkToKickTest, OnlyWalksFirstAndKicksOnce) {
  walkToKick w;
  w.init();
  // No placement: walking only, nothing written anywhere.
  for (int k = 0; k < 200; ++k) {
    w.execute();
    world().clockTime += 0.02f;
  }
  // 200 cycles of 0.02 s are 4 s, past the 3 s wait, so the missing placement is what holds the
  // kick back.
  EXPECT_FALSE(w.kicked);
  EXPECT_EQ(w.current, w.zmpWalk.get());

  float bx = -1, by = -1;
  w.addBallPlacement(Vector3f(0.2f, -0.05f, 0.1f));
  w.init();
  // Within 3 s: walking whatever the phase.
  for (int k = 0; k < 140; ++k) {
    // Renewed in every cycle, since execute() moves the walk on. Left support 0.1 s into the step
    // is the moment the kick waits for, so over these 2.8 s time alone prevents it.
    w.zmpWalk->liftLeft.support = true;
    w.zmpWalk->stepStartTime = world().clockTime - 0.1;
    w.execute();
    world().clockTime += 0.02f;
  }
  EXPECT_FALSE(w.kicked);
  const std::string walking = testing_support::takeCycleText();
  // No ball command may be sent while the robot is still walking.
  EXPECT_EQ(walking.find("ball"), std::string::npos);
  // After 3 s at the chosen moment: the kick starts, outputs unset.
  world().clockTime = w.startTime + 3.5f;
  w.zmpWalk->liftLeft.support = true;
  w.zmpWalk->stepStartTime = world().clockTime - 0.1;
  w.execute();
  EXPECT_TRUE(w.kicked);
  EXPECT_EQ(w.current, w.kick.get());
  // Once per init; with outputs given they receive the placement.
  w.init();
  // The caller owns these variables. The kick above started with the pointers unset, so they are
  // optional.
  w.placedBallX = &bx;
  w.placedBallY = &by;
  world().myTruePosition = Vector3f(1, 2, 0);
  // Puts the walk back as the running skill, because the earlier kick left itself there.
  w.current = w.zmpWalk.get();
  world().clockTime = w.startTime + 3.5f;
  w.zmpWalk->liftLeft.support = true;
  w.zmpWalk->stepStartTime = world().clockTime - 0.1;
  w.execute();
  // The placement is relative to the true position: 1 + 0.2 = 1.2 for x, and -2 - 0.05 = -2.05 for
  // y, where the robot's y enters negated.
  EXPECT_FLOAT_EQ(bx, 1.2f);
  EXPECT_FLOAT_EQ(by, -2.05f);
}

TEST_F(WalkToKickTest, RobotTypePatterns) {
  walkToKick w;
  EXPECT_EQ(w.getRobotTypeBehavior("movs/type%d/kick/x.xml"), "movs/type0/kick/x.xml");
  // A pattern must hold exactly one %d and no other percent sign. Anything else would read
  // arguments that were not passed, or has no place for the type, and yields an empty string.
  for (const char* bad : {"%s", "%d%d", "%n", "a%d%%", "none", "%", "%x%d"})
    EXPECT_EQ(w.getRobotTypeBehavior(bad), "") << bad;
  EXPECT_EQ(w.getRobotTypeBehavior(nullptr), "");
}

}  // namespace
