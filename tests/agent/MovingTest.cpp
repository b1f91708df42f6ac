// Walking to a target, strategic running and sprinting on the decision agent.
#include <algorithm>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "agent/omniMidLevelSkill.h"
#include "geometry/Singleton.h"
#include "physics/AgentModel.h"
#include "skills/NeuralRun.h"
#include "skills/NeuralSprint.h"
#include "skills/NeuralSprintRot.h"
#include "skills/OmniWalkPrevCtrl.h"
#include "skills/OmniWalkZMP.h"
#include "support/FakeBehavior.h"
#include "support/ScriptedAgent.h"
#include "support/ScriptedAgentTest.h"
#include "support/OwnPlayerPlacement.h"
#include "world/Player.h"
#include "world/WorldState.h"

namespace {

// Exercises the agent's movement decisions without a server: each test sets up the world by hand,
// calls a decision method directly, and reads back which behaviour became current and which step
// or run variables it was given. SetUp builds a quiet scene with the player at the origin and
// everybody else, ball included, far away, so a test adds only the obstacle it is about. The walk
// limits how much a step may change from the last one, so tests of step sizes first set the last
// step or lift that limit. TearDown undoes the switches on the agent and body.
class MovingTest : public ScriptedAgentTest<MovingTest> {
 protected:
  // Reports itself finished, so any movement call may replace it. Compare the unfinished one in
  // the take-over test, which keeps control.
  FakeBehavior ended{"Ended", true};
  const Circle none{Vector(0, 0), 0};

  void SetUp() override {
    ws.setUnum(6);
    for (int i = 1; i <= 11; ++i) {
      // The x offset gives each player a spot of his own, 101 to 111 m out. Own number 6 is parked
      // here too, so placeMe has to follow the loop.
      park(ws.getTovariansPlayer(i), Vector(100 + i, 50));
      park(ws.getOpponentPlayer(i), Vector(100 + i, -50));
    }
    placeMe(Vector(0, 0), 0);
    // About 57 m from the player, well outside the 1.2 m at which a near ball stops the run.
    ws.ballPosition = Vector(40, 40);
    // With the last get-up at 0 this makes 100 s since getting up, so the rule against running
    // just after a get-up stays out of play.
    ws.clockTime = 100;
    ws.lastGetupEndTime = 0;
    ws.opponentGoalCenter = Vector(15, 0);
    a.currentBehavior = &ended;
    a.slowWalk = false;
    a.dribbleWalk = false;
    // Gravity alone on the vertical axis counts as a calm body; a sideways share of 1.5 is enough
    // to keep the sprint from starting.
    body.accRate = Vector3f(0, 0, 9.81f);
  }
  void TearDown() override {
    body.robotType = 0;
    // `ended` is a member of the test object and dies with it, so the agent must not be left
    // pointing at it.
    a.currentBehavior = a.calibration;
    a.slowWalk = false;
    a.dribbleWalk = false;
  }
  // Moves the feet along with the torso, 0.1 m to each side, so the player is in one place
  // whichever body part a rule measures from.
  static void park(Player* p, Vector at) {
    p->position = Vector3f(at.x, at.y, 0.4f);
    p->leftFoot.position = Vector3f(at.x, at.y + 0.1f, 0);
    p->rightFoot.position = Vector3f(at.x, at.y - 0.1f, 0);
    p->confidence = 1;
  }
  void placeMe(Vector at, float orientation) { testing_support::placeMe(ws, at, orientation); }
  Behavior* walk() { return a.omniWalkZMP; }
  Behavior* run() { return a.neuralRun; }
  Behavior* sprint() { return a.neuralSprint; }
  // The turn step the walk keeps for a turn rate, from a calm walk.
  double turnFor(float headingError) {
    OmniWalkZMP& w = *a.omniWalkZMP;
    // Making the walk current beforehand keeps the call from initialising it again, so the cleared
    // fields below are what it starts from.
    a.currentBehavior = walk();
    w.lastTurn = 0;
    w.lastStepX = w.lastStepY = 0;
    // The point is the player's own position and the speed is 0, so the heading error is the only
    // thing that can produce a step.
    a.pathController(Vector(), 0, Vector(0, 0), 0, false, 0, headingError);
    return w.turn;
  }
};

TEST_F(MovingTest, ThetaToSpeedSectors) {
  struct Case {
    float theta;
    float x, y;
  };
  const Case cases[] = {{0, 0.7f, 0},    {45, 0.7f, 0.7f},  {90, 0, 0.6f},   {135, -0.5f, 0.5f},
                        {180, -0.5f, 0}, {-90, 0, -0.6f},   {-45, 0.7f, -0.7f}};
  // The limits are 0.7 forward, 0.5 back and 0.6 to each side. The sector's limit fixes one
  // component and the direction gives the other: at 45 degrees the forward sector applies, so y is
  // 0.7 * tan 45 = 0.7, above the side limit. At 135 the backward limit gives -0.5 and 0.5.
  for (const Case& c : cases) {
    Vector v = a.thetaToSpeed(0.7f, -0.5f, 0.6f, -0.6f, c.theta);
    EXPECT_NEAR(v.x, c.x, 1e-5) << c.theta;
    EXPECT_NEAR(v.y, c.y, 1e-5) << c.theta;
  }
}

TEST_F(MovingTest, TurnDeadBandGainAndClamp) {
  // Exactly 1 degree still lies in the dead band. Just above it the whole error counts, not only
  // the excess: 1.01 * 4 = 4.04 degrees per second, times the 0.14 s period and the step factor
  // 1.5, about 0.85.
  EXPECT_DOUBLE_EQ(turnFor(1), 0);
  EXPECT_NEAR(turnFor(1.01f), 1.5 * 4.04 * 0.14, 1e-4);
  // 30 degrees asks 120, clamped to 85 before the step is formed; the walk's
  // own change limit is taken out of the way first.
  OmniWalkZMP& w = *a.omniWalkZMP;
  a.currentBehavior = walk();
  // Starts from the expected result, 17.85, so the limit on the change between steps has nothing
  // to cut and only the clamp to 85 is measured.
  w.lastTurn = 1.5 * 85 * 0.14;
  w.lastStepX = w.lastStepY = 0;
  a.pathController(Vector(), 0, Vector(0, 0), 0, false, 0, 30);
  EXPECT_NEAR(w.turn, 1.5 * 85 * 0.14, 1e-4);
}

TEST_F(MovingTest, SpeedScaleAndSideSign) {
  OmniWalkZMP& w = *a.omniWalkZMP;
  // Large enough never to bind here. It survives the loop only because the walk is already current
  // at each call; taking over would run init(), which puts back 0.01.
  w.maxStepChange = 100;
  for (float speed : {1.0f, 3.0f}) {
    a.currentBehavior = walk();
    w.lastStepX = w.lastStepY = w.lastTurn = 0;
    a.pathController(Vector(), 0, Vector(4, 0), speed, true, 0, 0);
    // Speeds 1 and 3 give the same 0.0784 m, so a speed factor above 1 adds nothing.
    EXPECT_NEAR(w.stepX, 0.7 * 1.6 * 0.14 * 0.5, 1e-5) << speed;
  }
  // A point to the left: the walk is told a step to the right-negative side.
  a.currentBehavior = walk();
  w.lastStepX = w.lastStepY = w.lastTurn = 0;
  a.pathController(Vector(), 0, Vector(0, 4), 1, false, 0, 0);
  EXPECT_LT(w.stepY, 0);
  EXPECT_NEAR(w.stepX, 0, 1e-5);
  // Speed 0 only turns.
  a.currentBehavior = walk();
  w.lastStepX = w.lastStepY = w.lastTurn = 0;
  a.pathController(Vector(), 0, Vector(4, 0), 0, false, 0, 20);
  EXPECT_NEAR(w.stepX, 0, 1e-6);
  EXPECT_GT(w.turn, 0);
}

TEST_F(MovingTest, WalkTakesOverOnlyFromEndedBehavioursAndThePreviewWalk) {
  FakeBehavior running("Running", false);
  a.currentBehavior = &running;
  // The last three arguments are body height, swing height and step period.
  a.ZMPWalkOmniCall(0.5, 0, 0, 0.2, 0.065, 0.14);
  EXPECT_EQ(a.currentBehavior, &running);
  // The preview walk gives way without being asked whether it has ended, unlike the behaviour
  // above.
  a.currentBehavior = a.omniWalkPrevCtrl;
  a.ZMPWalkOmniCall(0.5, 0, 0, 0.2, 0.065, 0.14);
  EXPECT_EQ(a.currentBehavior, walk());
  a.currentBehavior = &ended;
  // The swing height differs from the calls before, so the value checked below must come from this
  // call and cannot be left over.
  a.ZMPWalkOmniCall(0.5, 0, 0, 0.2, 0.07, 0.14);
  EXPECT_EQ(a.currentBehavior, walk());
  EXPECT_DOUBLE_EQ(a.omniWalkZMP->stepHeight, 0.07);
  EXPECT_DOUBLE_EQ(a.omniWalkZMP->comHeight, 0.2);
  EXPECT_TRUE(a.fastTurn);
}

TEST_F(MovingTest, GaitRowsBySwitchAndRobotType) {
  // Straight ahead at full speed: the forward limit, swing height and period of
  // the row, and the step factors; then with a 2 degree heading error the gain
  // (turning, the walk keeps its forward step within 0.0672 m).
  struct Case {
    const char* what;
    bool slow, dribble;
    unsigned type;
    double stepX, turn, period, swing, com;
  };
  const double p0 = 0.1452, p4 = 0.1459;
  // The turn column is for the 2 degree error, so the gain of 4 asks 8 degrees per second: 1.5 * 8
  // * 0.14 = 1.68 by default and 0.3 * 8 = 2.4 when slow, whose period is 0.2. Only types 0 and 4
  // have a dribble row; types 2 and 3 fall back to the default. The body height depends on the
  // type alone: 0.22 for types 1 and 3, otherwise 0.2.
  const Case cases[] = {
      {"default", false, false, 0, 0.7 * 1.6 * 0.14 * 0.5, 1.5 * 8 * 0.14, 0.14, 0.065, 0.2},
      {"default type 1", false, false, 1, 0.7 * 1.6 * 0.14 * 0.5, 1.5 * 8 * 0.14, 0.14, 0.065, 0.22},
      {"slow", true, false, 0, 1.0 * 0.2, 0.3 * 8, 0.2, 0.065, 0.2},
      {"slow wins over dribble", true, true, 4, 1.0 * 0.2, 0.3 * 8, 0.2, 0.065, 0.2},
      {"dribble type 0", false, true, 0, 0.7031 * 0.8015 * p0, 1.4198 * 2 * 3.4555 * p0, p0, 0.069, 0.2},
      {"dribble type 4", false, true, 4, 0.7165 * 0.861 * p4, 1.418 * 2 * 2.6731 * p4, p4, 0.0759, 0.2},
      {"dribble type 2 walks by default", false, true, 2, 0.7 * 1.6 * 0.14 * 0.5, 1.5 * 8 * 0.14, 0.14, 0.065, 0.2},
      {"dribble type 3", false, true, 3, 0.7 * 1.6 * 0.14 * 0.5, 1.5 * 8 * 0.14, 0.14, 0.065, 0.22},
  };
  OmniWalkZMP& w = *a.omniWalkZMP;
  for (const Case& c : cases) {
    body.robotType = c.type;
    a.slowWalk = c.slow;
    a.dribbleWalk = c.dribble;
    a.currentBehavior = walk();
    w.maxStepChange = 100;
    w.lastStepX = w.lastStepY = w.lastTurn = 0;
    a.pathController(Vector(), 0, Vector(4, 0), 1, false, 0, 0);
    EXPECT_NEAR(w.stepX, c.stepX, 1e-5) << c.what;
    EXPECT_NEAR(w.turn, 0, 1e-6) << c.what;
    // Cleared again so that the turning call starts from standing too, whatever the straight call
    // left behind.
    w.lastStepX = w.lastStepY = w.lastTurn = 0;
    a.pathController(Vector(), 0, Vector(4, 0), 1, false, 0, 2);
    // Each row's full step is longer than the turning limit (the default is 0.0784 against
    // 0.0672), so the limit is what shows here.
    EXPECT_NEAR(w.stepX, std::min(c.stepX, OmniWalkZMP::kTurningForwardStep), 1e-5) << c.what;
    EXPECT_NEAR(w.stepY, 0, 1e-6) << c.what;
    EXPECT_NEAR(w.turn, c.turn, 1e-4) << c.what;
    EXPECT_NEAR(w.period, c.period, 1e-6) << c.what;
    EXPECT_NEAR(w.stepHeight, c.swing, 1e-6) << c.what;
    EXPECT_DOUBLE_EQ(w.comHeight, c.com) << c.what;
  }
}

TEST_F(MovingTest, WalkIsInitialisedOnlyWhenItTakesOver) {
  OmniWalkZMP& w = *a.omniWalkZMP;
  // A value the clock cannot give, so the 100 below proves that init() ran.
  w.stepStartTime = -1;
  a.currentBehavior = &ended;
  a.ZMPWalkOmniCall(0.5, 0, 0, 0.2, 0.065, 0.14);
  ASSERT_EQ(a.currentBehavior, walk());
  EXPECT_DOUBLE_EQ(w.stepStartTime, 100);  // set by init()
  w.maxStepChange = 0.5;                   // init() would put back 0.01
  // The clock moves on so that a second init() would show: it would set the start time to 101 and
  // the step change back to 0.01.
  ws.clockTime = 101;
  a.ZMPWalkOmniCall(0.5, 0, 0, 0.2, 0.065, 0.14);
  EXPECT_DOUBLE_EQ(w.stepStartTime, 100);
  EXPECT_DOUBLE_EQ(w.maxStepChange, 0.5);
}

TEST_F(MovingTest, GoToTargetTurnsToTheFinalAngleOnlyOnArrival) {
  // Target straight ahead, final angle 90, facing the path: away from the
  // target the walk keeps its heading, at it the player turns left.
  struct Case {
    bool challenge;
    float distance;
    bool turns;
  };
  // The plain call counts as arrived somewhere between 0.35 and 0.25 m, the challenge call only
  // between 0.25 and 0.05 m. The same 0.25 m therefore has to turn in one and not in the other.
  const Case cases[] = {{false, 0.35f, false}, {false, 0.25f, true}, {true, 0.25f, false}, {true, 0.05f, true}};
  OmniWalkZMP& w = *a.omniWalkZMP;
  for (const Case& c : cases) {
    a.currentBehavior = walk();
    w.lastStepX = w.lastStepY = w.lastTurn = 0;
    const Vector target(c.distance, 0);
    if (c.challenge)
      a.goToTargetChallenge(target, 90, 0, 1, true, 0, 0, false, false, false, none);
    else
      a.goToTarget(target, 90, 0, 1, true, 0, 0, false, false, false, none);
    SCOPED_TRACE(testing::Message() << (c.challenge ? "challenge " : "") << c.distance);
    if (c.turns)
      EXPECT_GT(w.turn, 5);
    else
      EXPECT_DOUBLE_EQ(w.turn, 0);
    EXPECT_GT(w.stepX, 0);  // still walking onto the point
  }
  // Facing off, a given heading stays: turn right to -90.
  a.currentBehavior = walk();
  w.lastStepX = w.lastStepY = w.lastTurn = 0;
  // At 0.1 m the player has arrived, and the final angle of 90 would turn him left. The sign of
  // the turn shows that the given -90 won.
  a.goToTarget(Vector(0.1f, 0), 90, 0, 1, false, 0, -90, false, false, false, none);
  EXPECT_LT(w.turn, -5);
}

TEST_F(MovingTest, FinishedRunHandsOverNearItsPointAndRestartsFarFromIt) {
  // The target is far, so the run branch is taken; the run has given up.
  NeuralRun& r = *a.neuralRun;
  struct Case {
    float fromRunPoint;
    bool restarts;
  };
  // The target is 8 m away in both cases; only the distance to the run's own old point differs. At
  // 1 m the finished run counts as arrived and the walk takes over, at 2 m the run is started
  // afresh towards the new target.
  for (const Case& c : {Case{1.0f, false}, Case{2.0f, true}}) {
    SCOPED_TRACE(c.fromRunPoint);
    a.currentBehavior = run();
    r.setVar("x", c.fromRunPoint);
    r.setVar("y", 0);
    r.gave_up = true;
    r.state = 3;
    // Marker values that differ from what a restart writes, 10000 and (0, 0), so it shows whether
    // the record was touched.
    ws.sprintDistance = 5;
    ws.sprintStartPosition = Vector(-3, -3);
    a.goToStrategicPoint(Vector(-8, 0), 0, false, false, false, none);
    if (c.restarts) {
      ASSERT_EQ(a.currentBehavior, run());
      EXPECT_EQ(r.state, -40);  // initialised again
      EXPECT_FLOAT_EQ(r.getVar("x", 0), -8);
      EXPECT_FLOAT_EQ(ws.sprintDistance, 10000);
      EXPECT_EQ(ws.sprintStartPosition, Vector(0, 0));
    } else {
      EXPECT_EQ(a.currentBehavior, walk());
      EXPECT_FLOAT_EQ(ws.sprintDistance, 5);
    }
  }
}

TEST_F(MovingTest, SprintAndKickStartsAcrossTheHalfTurn) {
  // Ball at the centre, goal ahead: the run-up touches the left circle
  // (centre (0, 6.04)) at its top, straight behind a player at (5, 12.08).
  ws.ballSeenPosition = Vector3f(0, 0, 0.04f);
  placeMe(Vector(5, 12.08f), 0);
  float heading = 0;
  Vector runPoint;
  bool left = false;
  // Heading, run point and side are filled in by reference. The heading is checked first because
  // the cases below mean something only if it really lies at the half turn.
  ASSERT_TRUE(a.decideUseSprintKick(heading, runPoint, left, Vector(0, 0), 0));
  ASSERT_GT(std::fabs(heading), 179.9f);
  struct Case {
    float orientation;
    bool starts;
  };
  // With the heading at about 180, an orientation of -179.5 is half a degree off, yet a plain
  // subtraction gives nearly 360. Both signs must start the sprint, while 170, a true 10 degrees
  // off, must not.
  for (const Case& c : {Case{179.5f, true}, Case{-179.5f, true}, Case{170, false}}) {
    SCOPED_TRACE(c.orientation);
    placeMe(Vector(5, 12.08f), c.orientation);
    a.currentBehavior = &ended;
    a.sprint_and_kick(true, 0);
    if (c.starts)
      EXPECT_EQ(a.currentBehavior, static_cast<Behavior*>(a.neuralSprintRot));
    else
      EXPECT_EQ(a.currentBehavior, walk());  // turning on the spot
  }
}

TEST_F(MovingTest, StrategicPointRunsOrWalks) {
  struct Case {
    const char* what;
    Vector target;
    float sinceGetup;
    bool runs;
  };
  // The run starts somewhere between 3.0 and 3.2 m. The third row repeats the running distance
  // half a second after a get-up, so time alone changes the answer.
  const Case cases[] = {{"3.0 m walks", Vector(3.0f, 0), 10, false},
                        {"3.2 m runs", Vector(3.2f, 0), 10, true},
                        {"3.2 m just after a get-up walks", Vector(3.2f, 0), 0.5f, false}};
  for (const Case& c : cases) {
    a.currentBehavior = &ended;
    ws.lastGetupEndTime = ws.clockTime - c.sinceGetup;
    a.goToStrategicPoint(c.target, 0, false, false, false, none);
    EXPECT_EQ(a.currentBehavior, c.runs ? run() : walk()) << c.what;
  }
  // Clamped into the field, and the run start record never trips the
  // sprint's distance rule.
  ws.lastGetupEndTime = 0;
  a.currentBehavior = &ended;
  a.goToStrategicPoint(Vector(20, -12), 0, false, false, false, none);
  ASSERT_EQ(a.currentBehavior, run());
  // The target (20, -12) is cut to 0.2 m beyond the goal line at 15, and to 10.2 at the side.
  EXPECT_FLOAT_EQ(run()->getVar("x", 0), 15.2f);
  EXPECT_FLOAT_EQ(run()->getVar("y", 0), -10.2f);
  EXPECT_FLOAT_EQ(ws.sprintDistance, 10000);
  // A running run goes on at 2 m and is re-steered.
  run()->setVar("stop", 0);
  a.goToStrategicPoint(Vector(2, 0), 0, false, false, false, none);
  EXPECT_EQ(a.currentBehavior, run());
  EXPECT_FLOAT_EQ(run()->getVar("x", 0), 2);
  // The ball within 1.2 m tells it to stop.
  ws.ballPosition = Vector(1, 0);
  a.goToStrategicPoint(Vector(8, 0), 0, false, false, false, none);
  EXPECT_FLOAT_EQ(run()->getVar("stop", 0), 1);
  EXPECT_FALSE(a.decideToRun(Vector(), Vector(8, 0)));
  // The run outlives this test, so the stop request must not stay behind in it.
  run()->setVar("stop", 0);
}

TEST_F(MovingTest, StrategicWalkSlowsWithinAMetreAndTurnsOnArrival) {
  OmniWalkZMP& w = *a.omniWalkZMP;
  const double full = 0.7 * 1.6 * 0.14 * 0.5;
  struct Case {
    float distance;
    double stepX;
    bool turnsToFinal;
  };
  // Below 1 m the distance itself serves as the speed factor: 0.5 m gives half of 0.0784, and 0.25
  // m a quarter, 0.0196. That last step is already below the turning limit, so turning does not
  // shorten it further.
  for (const Case& c : {Case{2, full, false}, Case{0.5f, 0.5 * full, false}, Case{0.25f, 0.25 * full, true}}) {
    SCOPED_TRACE(c.distance);
    a.currentBehavior = walk();
    w.maxStepChange = 100;
    w.lastStepX = w.lastStepY = w.lastTurn = 0;
    a.goToStrategicPoint(Vector(c.distance, 0), 90, false, false, false, none);
    EXPECT_NEAR(w.stepX, c.stepX, 1e-5);
    if (c.turnsToFinal)
      EXPECT_GT(w.turn, 5);
    else
      EXPECT_DOUBLE_EQ(w.turn, 0);
  }
}

TEST_F(MovingTest, SprintStartDecision) {
  EXPECT_FALSE(a.checkIfWeShouldStartSprinting(Vector(2.5f, 0)));
  // The same 2.5 m that is too short to start is far enough to keep a sprint going.
  a.currentBehavior = sprint();
  EXPECT_TRUE(a.checkIfWeShouldStartSprinting(Vector(2.5f, 0)));
  a.currentBehavior = &ended;
  EXPECT_TRUE(a.checkIfWeShouldStartSprinting(Vector(8, 0)));
  park(ws.getTovariansPlayer(2), Vector(1.5f, 1.0f));
  EXPECT_FALSE(a.checkIfWeShouldStartSprinting(Vector(8, 0)));
  // Moving the teammate 0.4 m outwards takes him from 34 to 43 degrees off the path and from 1.80
  // to 2.05 m away, which clears the way.
  park(ws.getTovariansPlayer(2), Vector(1.5f, 1.4f));
  EXPECT_TRUE(a.checkIfWeShouldStartSprinting(Vector(8, 0)));
}

TEST_F(MovingTest, SprintStopDecision) {
  a.currentBehavior = sprint();
  ws.sprintStartPosition = Vector(0, 0);
  ws.sprintHeading = 0;
  // The sprint may cover 8.6 m from its start point, so 8.5 m goes on and 8.7 m stops.
  ws.sprintDistance = 10 - 1.4f;
  placeMe(Vector(8.5f, 0), 0);
  EXPECT_FALSE(a.checkIfWeShouldStopSprinting(Vector(10, 0)));
  placeMe(Vector(8.7f, 0), 0);
  EXPECT_TRUE(a.checkIfWeShouldStopSprinting(Vector(10, 0)));
  // The ball close ahead and the goal within 30 degrees: keep going.
  ws.ballPosition = Vector(9.0f, 0);
  EXPECT_FALSE(a.checkIfWeShouldStopSprinting(Vector(10, 0)));
  ws.ballPosition = Vector(40, 40);
  // An opponent in the way: 40 degrees off stops, 50 does not.
  ws.sprintDistance = 10000;
  placeMe(Vector(0, 0), 0);
  const float deg = 3.14159265f / 180;
  park(ws.getOpponentPlayer(3), Vector(0.9f / std::tan(40 * deg), 0.9f));
  EXPECT_TRUE(a.checkIfWeShouldStopSprinting(Vector(10, 0)));
  // At 50 degrees the opponent is nearer, 1.17 m against 1.40 m before, and still does not stop
  // the sprint: the bearing decides, not the distance.
  park(ws.getOpponentPlayer(3), Vector(0.9f / std::tan(50 * deg), 0.9f));
  EXPECT_FALSE(a.checkIfWeShouldStopSprinting(Vector(10, 0)));
  EXPECT_FLOAT_EQ(sprint()->getVar("x", 0), 10);
}

TEST_F(MovingTest, SprintStartsOnlyWhenFacingTheTargetAndCalm) {
  placeMe(Vector(0, 0), 0.5f);
  a.sprintToTarget(Vector(10, 0));
  EXPECT_NE(a.currentBehavior, sprint());
  placeMe(Vector(0, 0), 0.3f);
  body.accRate = Vector3f(1.5f, 0, 9.81f);
  // The refused call may have made another behaviour current, so each attempt begins again from a
  // finished one.
  a.currentBehavior = &ended;
  a.sprintToTarget(Vector(10, 0));
  EXPECT_NE(a.currentBehavior, sprint());
  body.accRate = Vector3f(0.5f, -0.5f, 9.81f);
  a.currentBehavior = &ended;
  a.sprintToTarget(Vector(10, 0));
  ASSERT_EQ(a.currentBehavior, sprint());
  // The record taken at the start ends 1.4 m before the target, and it holds the player's own
  // orientation of 0.3, not the target's direction of 0.
  EXPECT_NEAR(ws.sprintDistance, 10 - 1.4f, 1e-4);
  EXPECT_FLOAT_EQ(ws.sprintHeading, 0.3f);
}

TEST_F(MovingTest, CurveAndFastestOpponent) {
  // A ball near the side line or near the goal line gives 0.22, one in open field 0.15.
  ws.ballPosition = Vector(0, 8);
  EXPECT_FLOAT_EQ(a.computeTheCurve(), 0.22f);
  ws.ballPosition = Vector(13, 0);
  EXPECT_FLOAT_EQ(a.computeTheCurve(), 0.22f);
  ws.ballPosition = Vector(5, 5);
  EXPECT_FLOAT_EQ(a.computeTheCurve(), 0.15f);
  // One metre from the ball, while the other opponents are still parked more than 100 m away.
  park(ws.getOpponentPlayer(7), Vector(5, 4));
  EXPECT_EQ(a.fastestOpponentRelBall(), ws.getOpponentPlayer(7));
}

}  // namespace
