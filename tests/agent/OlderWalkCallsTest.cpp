// The agent's older walking calls: which behaviour they may take over from.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "agent/MidLevelSkills.h"
#include "agent/TovAgentH.h"
#include "geometry/Singleton.h"
#include "physics/AgentModel.h"
#include "physics/BodyPart.h"
#include "skills/FreeWalkPlanner.h"
#include "skills/OmniWalkPrevCtrl.h"
#include "skills/OmniWalkZMP.h"
#include "skills/TFSWalk.h"
#include "skills/WalkEngine.h"
#include "support/FakeBehavior.h"
#include "support/FakeServer.h"
#include "support/PerceptionFiles.h"
#include "world/Ball.h"
#include "world/Player.h"
#include "world/WorldState.h"

namespace {

using agent::TovAgentH;

TovAgentH& walkingAgent() {
  static TovAgentH* agent = [] {
    static FakeServer* server = new FakeServer();
    static const std::vector<std::string> lines = readPerceptionFile("perceptions-type0.txt");
    std::thread serverSide([&] {
      const int c = server->acceptClient();
      if (c < 0) return;
      server->receiveMessage(c);
      server->sendMessage(c, withUnumAndTeam(lines.at(0), 7, "left"));
    });
    auto* a = new TovAgentH("nao0.xml", 0, "Test", 7, "127.0.0.1", server->port(), nullptr, false, "", "default");
    serverSide.join();
    return a;
  }();
  return *agent;
}

TEST(OlderWalkCallsTest, WalkCallsTakeOverOnlyFromFinishedBehaviours) {
  TovAgentH& a = walkingAgent();
  Behavior* saved = a.currentBehavior;
  FakeBehavior running("Getup", false);
  FakeBehavior done("Kick", true);

  a.currentBehavior = &running;
  a.TFSWalkCall(0.5f, 10);
  a.TFSWalkOmniCall(0.5f, 0.1f, 10);
  EXPECT_EQ(a.currentBehavior, &running);
  a.ZMPWalkOmniCallQAX(1, 0, 0, 0, 0, 0);
  a.ZMPWalkOmniCallHetro(1, 0, 0, 0, 0.02, 0.14);
  EXPECT_EQ(a.currentBehavior, &running);

  a.currentBehavior = &done;
  a.TFSWalkCall(0.5f, 10);
  EXPECT_EQ(a.currentBehavior, a.tfsWalk);

  // The kick-approach walk is interrupted even while running.
  a.currentBehavior = a.omniWalkPrevCtrl;
  if (a.omniWalkPrevCtrl != nullptr && !a.omniWalkPrevCtrl->finished()) {
    a.ZMPWalkOmniCallQAX(1, 0, 0, 0, 0, 0);
    EXPECT_EQ(a.currentBehavior, a.walkEngine);
    a.currentBehavior = a.omniWalkPrevCtrl;
    a.ZMPWalkOmniCallHetro(1, 0, 0, 0, 0.02, 0.14);
    EXPECT_EQ(a.currentBehavior, a.omniWalkZMP);
  }
  a.currentBehavior = saved;
}

// Restores what a test changes on the shared agent and world model.
class OlderGotoTest : public ::testing::Test {
 protected:
  TovAgentH& a = walkingAgent();
  WorldState& ws = Singleton<WorldState>::getInstance();
  AgentModel& body = Singleton<AgentModel>::getInstance();
  Behavior* savedCurrent = nullptr;
  Vector savedPos, savedBall;
  Vector3f savedMePos, savedFinal, savedLeft, savedRight;
  float savedOri = 0, savedMyOri = 0;
  int savedUnum = 0;
  unsigned savedType = 0;

  void SetUp() override {
    savedCurrent = a.currentBehavior;
    savedPos = ws.myPosition;
    savedBall = ws.ballPosition;
    savedMePos = ws.me->position;
    savedOri = ws.me->orientation;
    savedMyOri = ws.myOrientation;
    savedUnum = ws.me->unum;
    savedFinal = ws.ball->finalPosition;
    savedLeft = body.getBodyPart(21)->getPosition();
    savedRight = body.getBodyPart(22)->getPosition();
    savedType = body.robotType;
    standAt(Vector(0, 0), 0);
  }
  void TearDown() override {
    a.currentBehavior = savedCurrent;
    ws.myPosition = savedPos;
    ws.ballPosition = savedBall;
    ws.me->position = savedMePos;
    ws.me->orientation = savedOri;
    ws.myOrientation = savedMyOri;
    ws.me->unum = savedUnum;
    ws.ball->finalPosition = savedFinal;
    body.getBodyPart(21)->setPosition(savedLeft);
    body.getBodyPart(22)->setPosition(savedRight);
    body.robotType = savedType;
  }
  // The player at `p` facing `o`, feet 0.1 m apart across the heading.
  void standAt(Vector p, float o) {
    ws.myPosition = p;
    ws.me->position = Vector3f(p.x, p.y, 0.45f);
    ws.me->orientation = o;
    ws.myOrientation = o;
    const Vector side = Vector(0.05f, o + 90, POLAR);
    body.getBodyPart(21)->setPosition(Vector3f(p.x + side.x, p.y + side.y, 0.02f));
    body.getBodyPart(22)->setPosition(Vector3f(p.x - side.x, p.y - side.y, 0.02f));
  }
  void ballAt(Vector b) {
    ws.ballPosition = b;
    ws.ball->finalPosition = Vector3f(b.x, b.y, 0.04f);
  }
  // The distance to its target that the walk-to-point controller reports.
  static double reportedDistance(const std::function<void()>& call) {
    testing::internal::CaptureStderr();
    call();
    const std::string err = testing::internal::GetCapturedStderr();
    const size_t p = err.find("My dist ");
    return p == std::string::npos ? -1 : std::strtod(err.c_str() + p + 8, nullptr);
  }
};

TEST_F(OlderGotoTest, PreviewWalkForwardShrinksWithTheTurn) {
  FakeBehavior done("Kick", true);
  a.currentBehavior = &done;
  a.ZMPWalkOmniCallQAX(1, 0.5, 0, 0, 0, 0);
  ASSERT_EQ(a.currentBehavior, a.walkEngine);
  auto* planner = dynamic_cast<FreeWalkPlanner*>(a.walkEngine->currentPlanner);
  ASSERT_NE(planner, nullptr);
  const float gainX = planner->params()[FreeWalkPlanner::GAIN_X];
  EXPECT_NEAR(planner->targetVelocity.x, 1.5f * gainX, 1e-5);
  EXPECT_EQ(planner->targetVelocity.y, 0) << "the side command is dropped";
  a.ZMPWalkOmniCallQAX(1, 0, 90, 0, 0, 0);
  EXPECT_NEAR(planner->targetVelocity.x, 1.5f * gainX / (1 + M_PI), 1e-5);
  EXPECT_NEAR(planner->targetVelocity.z, -90, 1e-3);
}

TEST_F(OlderGotoTest, ZmpWalkTurnStepByRobotType) {
  struct Row {
    unsigned type;
    double turn;
    double stepPeriod;
    double expected;
  };
  for (Row r : {Row{0, 80, 0.14, 15.75}, Row{0, 70, 0.14, 14.7}, Row{0, -80, 0.14, -15.75},
                Row{1, 90, 0.05, 170 * 0.05}, Row{1, 30, 0.05, 60 * 0.05}}) {
    body.robotType = r.type;
    FakeBehavior done("Kick", true);
    a.currentBehavior = &done;
    a.ZMPWalkOmniCallHetro(0, 0, 0, 0, 0.02, r.stepPeriod);
    ASSERT_EQ(a.currentBehavior, a.omniWalkZMP);
    // From 5 short of it the walk moves the whole way in one call.
    OmniWalkZMP& w = *a.omniWalkZMP;
    w.lastTurn = r.expected - 5;
    w.lastStepX = w.lastStepY = 0;
    a.ZMPWalkOmniCallHetro(0, 0, r.turn, 0, 0.02, r.stepPeriod);
    EXPECT_NEAR(w.turn, r.expected, 1e-6) << "type " << r.type << " turn " << r.turn;
  }
}

TEST_F(OlderGotoTest, KeeperRotatesInPlaceThroughThePreparation) {
  ws.me->unum = 1;
  FakeBehavior kick("Kick", true), prepare("RotatePrepare", true), right("RotateRight", true);
  Behavior* savedPrepare = a.rotatePrepare;
  Behavior* savedRight = a.rotateRight;
  a.rotatePrepare = &prepare;
  a.rotateRight = &right;
  a.currentBehavior = &kick;
  // Heading error 150 at speed 0.1 and turn 30.
  const Vector from(0, 0), to = Vector(1, 150, POLAR);
  a.TFSWalkCall(0.1f, 30, true, true, from, to);
  EXPECT_EQ(a.currentBehavior, &prepare);
  EXPECT_EQ(prepare.inits, 1);
  a.TFSWalkCall(0.1f, 30, true, true, from, to);
  EXPECT_EQ(a.currentBehavior, &right);
  EXPECT_EQ(right.inits, 1);
  a.rotatePrepare = savedPrepare;
  a.rotateRight = savedRight;
}

TEST_F(OlderGotoTest, RunWithBallTargetAimsBehindTheBallOnlyWhenFar) {
  FakeBehavior done("Kick", true);
  a.currentBehavior = &done;
  // Within 0.7 m: k = 0, the goal 0.3 m beyond the ball.
  ballAt(Vector(0.5f, 0));
  EXPECT_NEAR(reportedDistance([&] { a.runWithBallTarget(Vector(20, 0)); }), 0.8, 0.011);
  EXPECT_EQ(a.currentBehavior, a.tfsWalk);
  // 10 m away: k = 4 (not 6.2), the goal 4 m short of the ball seen from the target.
  ballAt(Vector(10, 0));
  EXPECT_NEAR(reportedDistance([&] { a.runWithBallTarget(Vector(20, 0)); }), 6.3, 0.011);
  // runWithBall aims 0.3 m beyond the resting point, also while the ball rolls.
  ws.ballPosition = Vector(1, 0);
  ws.ball->finalPosition = Vector3f(2, 0, 0.04f);
  EXPECT_NEAR(reportedDistance([&] { a.runWithBall(); }), 2.3, 0.011);
}

TEST_F(OlderGotoTest, DirectBallApproachNeverAsksMoreThanAThird) {
  MidLevelSkills& m = Singleton<MidLevelSkills>::getInstance();
  double turn = 0, speed = 0;
  m.goToPoint(turn, speed, 20, 0, Vector(5, 0), 1, false);  // no approach pending
  FakeBehavior done("Kick", true);
  a.currentBehavior = &done;
  ballAt(Vector(0.5f, 0));
  for (int i = 0; i < 3; ++i) {
    // Not behind: to the ball itself.
    EXPECT_NEAR(reportedDistance([&] { a.GotoBallDirect(Vector(5, 0), Vector(0.5f, 0), 0, false); }), 0.5, 0.006);
    ASSERT_EQ(a.currentBehavior, a.tfsWalk);
    EXPECT_NEAR(a.tfsWalk->getspeed(), 1.0f / 3, 1e-6) << i;
  }
}

}  // namespace
