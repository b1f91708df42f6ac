// The decision-making agent: construction, the per-cycle step and the fall
// handling, driven in-process against the fake server.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "agent/Actions.h"
#include "agent/TovAgentH.h"
#include "geometry/Singleton.h"
#include "physics/AgentModel.h"
#include "physics/Joint.h"
#include "skills/CalibrationBehaviorV2.h"
#include "skills/NeuralRun.h"
#include "skills/NeuralSprint.h"
#include "skills/NeuralSprintRot.h"
#include "skills/OmniWalkZMP.h"
#include "skills/SlotBehavior.h"
#include "skills/SlotStop.h"
#include "strategy/Setplay.h"
#include "strategy/Strategy.h"
#include "support/FakeBehavior.h"
#include "support/FakeServer.h"
#include "support/PerceptionFiles.h"
#include "world/Ball.h"
#include "world/GameState.h"
#include "world/IMU.h"
#include "world/Player.h"
#include "world/WorldState.h"

namespace {

using agent::TovAgentH;
using Member = Behavior* TovAgentH::*;

const std::vector<std::string>& recorded() {
  static const std::vector<std::string> lines = readPerceptionFile("perceptions-type0.txt");
  return lines;
}

// Created once and never deleted, so the server outlives the agents connected to it. Several
// agents share it and are told apart by their connection index.
FakeServer& server() {
  static FakeServer* s = new FakeServer();
  return *s;
}

// Builds an agent while the fake server takes the scene message and answers
// with one recorded message; `client` receives the connection's index. The
// agent is never destroyed, as in the program.
TovAgentH* buildAgent(unsigned robotType, unsigned unum, int* client = nullptr) {
  // The constructor waits for an answer to its scene message, so the server's side needs a thread
  // of its own. accepted may be read only after the join; it stays negative if no client came.
  int accepted = -1;
  std::thread serverSide([&] {
    accepted = server().acceptClient();
    if (accepted < 0) return;
    server().receiveMessage(accepted);
    server().sendMessage(accepted, withUnumAndTeam(recorded().at(0), static_cast<int>(unum), "left"));
  });
  auto* agent = new TovAgentH("nao" + std::to_string(robotType) + ".xml", robotType, "Test", unum, "127.0.0.1",
                              server().port(), nullptr, false, "", "default");
  serverSide.join();
  if (client != nullptr) *client = accepted;
  return agent;
}

// One agent with body type 0 and number 6 serves all tests of the fixture. Whatever a test changes
// in it stays changed, unless SetUp resets it or the test puts it back.
TovAgentH& theAgent() {
  static TovAgentH* agent = buildAgent(0, 6);
  return *agent;
}

// Puts a fake in a member's place for the test's duration.
class Swap {
 public:
  // The old pointer is saved before the body overwrites it, and the destructor restores it even
  // when an ASSERT leaves the test early. Declare the fake before its Swap: locals are destroyed
  // in reverse order, so the member is restored before the fake is gone.
  Swap(TovAgentH& a, Member m, Behavior* replacement) : a(a), m(m), saved(a.*m) { a.*m = replacement; }
  ~Swap() { a.*m = saved; }
  Swap(const Swap&) = delete;
  Swap& operator=(const Swap&) = delete;

 private:
  TovAgentH& a;
  Member m;
  Behavior* saved;
};

// A keyframe behaviour that has ended, with a chosen last slot time.
class EndedKeyframes : public SlotBehavior {
 public:
  // think() copies this time to lastGetupEndTime when the behaviour is one of the get-ups.
  explicit EndedKeyframes(float lastSlot) { lastSlotTime = lastSlot; }
  void execute() override {}
  bool finished() override { return true; }
};

// A set play with a constant priority, so that a test can dictate the ranking.
class FixedPrioritySetplay : public agent::Setplay {
 public:
  explicit FixedPrioritySetplay(float p) : p(p) {}
  float priority() override { return p; }
  float p;
};

class AgentDecisionTest : public ::testing::Test {
 protected:
  TovAgentH& a = theAgent();
  WorldState& ws = Singleton<WorldState>::getInstance();
  AgentModel& body = Singleton<AgentModel>::getInstance();

  void SetUp() override {
    // Tests leave these pointers on fakes that lived in their own scope, so they must be reset
    // before the next think().
    a.currentBehavior = a.calibration;
    a.previousBehavior = a.calibration;
    a.stoppedBehavior = a.calibration;
    ws.gameState->playMode = GameState::PLAY_ON;
    // Long after any goal: no repositioning beam takes the cycle.
    ws.clockTime = 100;
    ws.lastGoalTime = 0;
    ws.gameState->ourScore = 0;
    ws.gameState->theirScore = 0;
    ws.setplayRunning = false;
    ws.lastGetupEndTime = 0;
    ws.lastGetupFrontOrSide = false;
    ws.unum = 6;
    // 0 is the upright posture, which calls for neither a get-up nor a protective pose.
    body.agentState = 0;
    // One test replaces this list with set plays that it owns, so TearDown has to bring the real
    // list back.
    savedSetplays = a.setplays;
  }
  void TearDown() override {
    a.setplays = savedSetplays;
    ws.unum = 6;
  }

  std::vector<agent::Setplay*> savedSetplays;
};

}  // namespace

// --- Construction --------------------------------------------------------------

class AgentConstruction : public ::testing::TestWithParam<unsigned> {};

TEST_P(AgentConstruction, BuildsEveryBehaviourAndStartsWithTheCalibration) {
  TovAgentH* a = buildAgent(GetParam(), 7);
  std::set<Behavior*> distinct;
  for (const auto& entry : TovAgentH::keyframeFiles) {
    Behavior* b = a->*entry.member;
    ASSERT_NE(b, nullptr) << entry.pattern;
    distinct.insert(b);
  }
  // The set counts an object once even if two members point to it, so 96 also shows that the
  // behaviours are separate objects.
  EXPECT_EQ(distinct.size(), 96u);
  EXPECT_EQ(a->setplays.size(), 14u);
  ASSERT_NE(a->calibration, nullptr);
  EXPECT_EQ(a->currentBehavior, a->calibration);
  EXPECT_EQ(a->previousBehavior, a->calibration);
  EXPECT_EQ(a->stoppedBehavior, a->calibration);
  EXPECT_TRUE(a->imuCreated);
  // The filter's clock starts at the game time already received, so the first think() below sees a
  // clock that stands still.
  EXPECT_FLOAT_EQ(a->imuLastTime, Singleton<WorldState>::getInstance().gameTime);
  EXPECT_NE(a->omniWalkZMP, nullptr);
  EXPECT_NE(a->walkEngine, nullptr);
  EXPECT_NE(a->neuralSprintRot, nullptr);
  EXPECT_FALSE(a->slowWalk);
  EXPECT_EQ(a->optType, "default");

  a->think();
  EXPECT_EQ(a->previousBehavior, a->calibration);
  EXPECT_EQ(a->currentBehavior, a->calibration);
}

TEST_P(AgentConstruction, AnswersEveryCycleAfterTheFirstExchange) {
  int client = -1;
  TovAgentH* a = buildAgent(GetParam(), 7, &client);
  ASSERT_GE(client, 0);
  a->startupExchange();
  // Both start-up messages must be read here, or each reply in the loop would be taken for the one
  // before it.
  ASSERT_TRUE(server().receiveMessage(client));  // init
  ASSERT_TRUE(server().receiveMessage(client));  // beam
  for (int i = 1; i <= 5; ++i) {
    SCOPED_TRACE(i);
    // Server and agent share this thread, so the perception has to be sent before runOneCycle
    // tries to read it.
    ASSERT_TRUE(server().sendMessage(client, withUnumAndTeam(recorded().at(i), 7, "left")));
    a->runOneCycle();
    const auto reply = server().receiveMessage(client);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->substr(reply->size() - 5), "(syn)");
    EXPECT_NE(reply->find("(he1 "), std::string::npos) << *reply;
    EXPECT_EQ(a->currentBehavior, a->calibration);
  }
}

INSTANTIATE_TEST_SUITE_P(RobotTypes, AgentConstruction, ::testing::Values(0u, 2u, 4u));

class AgentMissingFiles : public ::testing::TestWithParam<unsigned> {};

TEST_P(AgentMissingFiles, EndsWithTheMissingFileMessage) {
  // buildAgent starts a thread, and forking a process with threads is risky. In this style gtest
  // starts the test program afresh for the child and runs the test there from the beginning.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const unsigned type = GetParam();
  // The expected message is a regular expression, so its literal parentheses are escaped.
  const std::string message =
      "Missing behaviour file \\(movs/type" + std::to_string(type) + "/getup/GetupFront.xml\\)!";
  EXPECT_EXIT(buildAgent(type, 7), ::testing::ExitedWithCode(1), message);
}

INSTANTIATE_TEST_SUITE_P(RobotTypes, AgentMissingFiles, ::testing::Values(1u, 3u));

TEST(AgentBehaviourFiles, EveryFileOfTheTableIsRead) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Through the data-map seam: the program's files without one from the middle of the table.
  static ResourceMap files = RESOURCES;
  files.erase("movs/goalie/GoalieHockeyDefend.xml");
  TovAgentH::behaviourFiles = &files;
  EXPECT_EXIT(buildAgent(0, 7), ::testing::ExitedWithCode(1),
              "Missing behaviour file \\(movs/goalie/GoalieHockeyDefend.xml\\)!");
  // The pointer is static and would affect agents built later, so it goes back to null.
  TovAgentH::behaviourFiles = nullptr;
}

// --- Per-cycle thinking -------------------------------------------------------

TEST(AgentPlayModes, DispatchTable) {
  using H = TovAgentH::PlayModeHandler;
  // The index is the play mode. Mode 0 goes to BeforeKickOff, modes 2, 4, 6, 10 and 12 go to
  // PlayOff, and the rest go to PlayOn, as do numbers outside the table.
  const H expected[] = {H::BeforeKickOff, H::PlayOn,  H::PlayOff, H::PlayOn, H::PlayOff, H::PlayOn,
                        H::PlayOff,       H::PlayOn,  H::PlayOn,  H::PlayOn, H::PlayOff, H::PlayOn,
                        H::PlayOff,       H::PlayOn,  H::PlayOn,  H::PlayOn, H::PlayOn,  H::PlayOn};
  for (int m = 0; m <= 17; ++m) EXPECT_EQ(TovAgentH::handlerForPlayMode(m), expected[m]) << "mode " << m;
  EXPECT_EQ(TovAgentH::handlerForPlayMode(-1), H::PlayOn);
  EXPECT_EQ(TovAgentH::handlerForPlayMode(1000), H::PlayOn);
}

TEST_F(AgentDecisionTest, SituationFollowsThePlayMode) {
  // The strategy has its own situation numbers, and several play modes may share one: 0, 1 and 12
  // all give 3, while 2 and 11 give 4. An unknown mode such as 40 falls back to 1.
  const int situation[17] = {3, 3, 4, 5, 6, 15, 16, 1, 1, 7, 8, 4, 3, 1, 1, 1, 1};
  for (int m = 0; m <= 16; ++m) {
    ws.gameState->playMode = m;
    a.FillInWSforStrategy();
    EXPECT_EQ(a.strategy->situation, situation[m]) << "mode " << m;
  }
  ws.gameState->playMode = 40;
  a.FillInWSforStrategy();
  EXPECT_EQ(a.strategy->situation, 1);
}

TEST_F(AgentDecisionTest, SmoothedBallWeighsThePredictionByDistance) {
  ws.ball->position = Vector3f(1, 2, 0);
  ws.ball->finalPosition = Vector3f(3, 2, 0);
  struct Case {
    float previousX;  // previous smoothed ball, on the line y = 2
    float weight;     // of the predicted stop
  };
  // The weight depends on how far the previous smoothed ball is from the predicted stop at x = 3,
  // not from the ball at x = 1. Below 5 m it is 0.1, from 5 m on 0.02: 7.99 is 4.99 m away and
  // gives 1 * 0.9 + 3 * 0.1 = 1.2, while 8 gives 1.04.
  const Case cases[] = {{3, 0.1f}, {7.99f, 0.1f}, {8, 0.02f}, {20, 0.02f}, {-1.99f, 0.1f}, {-2.01f, 0.02f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.previousX);
    // The call reads this value and then overwrites it, so every case sets it again.
    a.strategy->ballSmoothed = Vector(c.previousX, 2);
    a.FillInWSforStrategy();
    const float x = 1 * (1 - c.weight) + 3 * c.weight;
    EXPECT_NEAR(a.strategy->ballSmoothed.x, x, 1e-5);
    EXPECT_NEAR(a.strategy->ballSmoothed.y, 2, 1e-5);
    EXPECT_EQ(a.strategy->ballSmoothedAlt, a.strategy->ballSmoothed);
  }
  EXPECT_EQ(a.strategy->ballPos, Vector(1, 2));
}

TEST_F(AgentDecisionTest, PlayersMissingOrUnknownAreReplaced) {
  ws.gameState->ourScore = 1;
  ws.gameState->theirScore = 3;
  ws.gameTime = 42;
  Player* mate3 = ws.teammates.at(3);
  // Not 0, so that the 0 expected below can only come from the replacement for a missing player.
  mate3->confidence = 0.7f;
  ws.teammates.erase(3);
  Player* opp4 = ws.getOpponentPlayer(4);
  opp4->position = Vector3f(std::numeric_limits<float>::quiet_NaN(), 5, 0);
  opp4->confidence = 0.4f;
  Player* opp5 = ws.getOpponentPlayer(5);
  opp5->position = Vector3f(2, -3, 0);

  a.FillInWSforStrategy();
  // erase dropped the map entry but not the player object. It goes back before the checks, because
  // later tests use the same world state.
  ws.teammates[3] = mate3;

  const Strategy& s = *a.strategy;
  EXPECT_EQ(s.goalDiff, -2);
  EXPECT_FLOAT_EQ(s.gameTime, 42);
  EXPECT_EQ(s.myNumber, 6);
  EXPECT_EQ(s.playerWithBall, 0);
  // A missing teammate is placed outside the pitch: x is the player's number and y lies 0.3 beyond
  // the field's edge, with confidence 0.
  EXPECT_FLOAT_EQ(s.teammatePos[3].x, 3);
  EXPECT_FLOAT_EQ(s.teammatePos[3].y, -s.fieldSize.y - 0.3f);
  EXPECT_FLOAT_EQ(s.teammateConfidence[3], 0);
  // Only the NaN coordinate is replaced by 0; y and the confidence are kept.
  EXPECT_FLOAT_EQ(s.opponentPos[4].x, 0);
  EXPECT_FLOAT_EQ(s.opponentPos[4].y, 5);
  EXPECT_FLOAT_EQ(s.opponentConfidence[4], 0.4f);
  EXPECT_EQ(s.opponentPos[5], Vector(2, -3));
}

// The filter step is normally the difference of two game times, here 5.06 - 5 = 0.06. Without a
// new time it would be 0, so think() takes 0.02 s, the length of one server cycle.
TEST_F(AgentDecisionTest, FilterStepIsTwoHundredthsWhenTheClockStands) {
  ws.gameTime = 5;
  a.imuLastTime = 5;
  a.think();
  EXPECT_FLOAT_EQ(a.imuDt, 0.02f);
  EXPECT_FLOAT_EQ(a.imuLastTime, 5);
  ws.gameTime = 5.06f;
  a.think();
  EXPECT_NEAR(a.imuDt, 0.06f, 1e-5);
  EXPECT_FLOAT_EQ(ws.imuYaw, a.imuYaw);
  EXPECT_FLOAT_EQ(ws.imuRoll, a.imuRoll);
  EXPECT_FLOAT_EQ(ws.imuPitch, a.imuPitch);
}

// The localisation reports 120 degrees while the filter's yaw has no offset. Ten cycles in a row
// only raise the mismatch count; the eleventh takes over the difference and clears it. A short
// error of the localisation therefore cannot turn the yaw, and one agreeing cycle starts the count
// again.
TEST_F(AgentDecisionTest, YawOffsetFollowsTheLocalisationOnlyAfterElevenCycles) {
  IMU& imu = *a.imu;
  imu.yawOffsetSet = true;
  imu.yawOffset = 0;
  imu.yawMismatchCount = 0;
  ws.gameTime = 0;
  ws.getMe()->orientation = 120;
  for (int i = 1; i <= 10; ++i) {
    a.think();
    ASSERT_EQ(a.imuFallCode, 0);
    EXPECT_EQ(imu.yawMismatchCount, i);
    EXPECT_FLOAT_EQ(imu.yawOffset, 0);
  }
  a.think();
  EXPECT_EQ(imu.yawMismatchCount, 0);
  EXPECT_NEAR(imu.yawOffset, 120 - a.imuYaw, 1e-3);  // this cycle's yaw had no offset yet
  // With the offset the filter agrees with the localisation, which clears the count.
  imu.yawMismatchCount = 5;
  a.think();
  EXPECT_NEAR(a.imuYaw, 120, 10);
  EXPECT_EQ(imu.yawMismatchCount, 0);
}

// The first offset needs no mismatch count but must wait until more than one second after
// startTime: at exactly 1 s nothing happens, at 1.02 s it is set. Its value is the localised
// orientation minus the filter's yaw.
TEST_F(AgentDecisionTest, FirstOffsetIsTakenAfterOneSecond) {
  IMU& imu = *a.imu;
  imu.yawOffsetSet = false;
  imu.yawOffset = 0;
  imu.startTime = 0;
  ws.gameTime = 1;
  ws.getMe()->orientation = 30;
  a.think();
  EXPECT_FALSE(imu.yawOffsetSet);
  ws.gameTime = 1.02f;
  a.think();
  EXPECT_TRUE(imu.yawOffsetSet);
  EXPECT_NEAR(imu.yawOffset, 30 - a.imuYaw, 1e-3);
}

// When the current behaviour is a finished get-up, think() records its last slot time and whether
// it was the plain front get-up or one from the side. The other variants, getupFront2 and
// getupFront3 among them, record false.
TEST_F(AgentDecisionTest, GetupEndRecordsTheLastSlotTimeAndItsKind) {
  struct Case {
    Member member;
    bool frontOrSide;
  };
  const Case cases[] = {{&TovAgentH::getupFront, true},       {&TovAgentH::getUpSideLeft, true},
                        {&TovAgentH::getUpSideRight, true},   {&TovAgentH::superGetUpBack2, false},
                        {&TovAgentH::getUpFromHockey, false}, {&TovAgentH::getupFront2, false},
                        {&TovAgentH::getupFront3, false}};
  float t = 10;
  for (const Case& c : cases) {
    EndedKeyframes ended(t);
    Swap swap(a, c.member, &ended);
    // Preset to the opposite value, so a flag that is never written fails the test.
    ws.lastGetupFrontOrSide = !c.frontOrSide;
    a.currentBehavior = &ended;
    a.think();
    EXPECT_FLOAT_EQ(ws.lastGetupEndTime, t);
    EXPECT_EQ(ws.lastGetupFrontOrSide, c.frontOrSide);
    t += 1;
  }
  // A get-up that is not a keyframe behaviour, or another behaviour, records nothing.
  FakeBehavior fake("Getup", true);
  Swap swap(a, &TovAgentH::getupFront, &fake);
  a.currentBehavior = &fake;
  a.think();
  // t was raised once more after the last case, so t - 1 is the time recorded there, 16.
  EXPECT_FLOAT_EQ(ws.lastGetupEndTime, t - 1);
  EndedKeyframes other(99);
  a.currentBehavior = &other;
  a.think();
  EXPECT_FLOAT_EQ(ws.lastGetupEndTime, t - 1);
}

// The flag is true while a hockey pose is current, and also while slotStop is current after
// stopping one. With another behaviour current, the stopped pose no longer counts, as the last
// case shows.
TEST_F(AgentDecisionTest, HockeyFlagCoversTheStoppedPose) {
  FakeBehavior defend("Defend", false), hockey("Hockey", false);
  Swap s1(a, &TovAgentH::goalieHockeyDefend, &defend);
  Swap s2(a, &TovAgentH::goalieHockey, &hockey);
  struct Case {
    Behavior* current;
    Behavior* stopped;
    bool flag;
  };
  const Case cases[] = {{&defend, a.calibration, true},
                        {&hockey, a.calibration, true},
                        {a.slotStop, &defend, true},
                        {a.slotStop, &hockey, true},
                        {a.slotStop, a.zeroPosition, false},
                        {a.calibration, &hockey, false}};
  for (const Case& c : cases) {
    a.currentBehavior = c.current;
    a.stoppedBehavior = c.stopped;
    a.think();
    EXPECT_EQ(a.goalieInHockeyPose, c.flag) << c.current->getName();
  }
}

TEST_F(AgentDecisionTest, HeadStaysWhileARunStopsOrTheHeadIsLocked) {
  Actions& actions = Singleton<Actions>::getInstance();
  struct Case {
    Behavior* current;
    const char* var;
    float value;
    bool commanded;
  };
  // The head command is left out only while neuralRun or neuralSprint has stop at 1. A value of
  // 0.5 is not enough, and the calibration ignores the variable.
  const Case cases[] = {{a.neuralRun, "stop", 1, false},        {a.neuralRun, "stop", 0, true},
                        {a.neuralSprint, "stop", 1, false},     {a.neuralSprint, "stop", 0.5f, true},
                        {a.neuralSprintRot, "lockhead", 1, true}, {a.neuralSprintRot, "stop", 1, true},
                        {a.calibration, "stop", 1, true}};
  // The sprint-and-rotate skill has nothing to run on this body type: it has
  // ended, so the walk takes over and the head is free again.
  // Keep the decision from steering the run itself: the ball far away and a
  // get-up just ended, so no run is stopped or started this cycle.
  ws.ballPosition = Vector(10, 8);
  ws.ball->position = Vector3f(10, 8, 0);
  // Equal times mean that a get-up has ended just now.
  ws.lastGetupEndTime = ws.clockTime;
  const Vector3f savedPosition = ws.me->position;
  ws.me->position = Vector3f(-14, -9, 0.45f);
  ws.myPosition = Vector(-14, -9);
  ws.sprintStartPosition = ws.myPosition;
  ws.sprintDistance = 10000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.current->getName() + " " + c.var);
    // These are the agent's real skills, so a variable left set would reach later cases and tests.
    c.current->clearVars();
    c.current->setVar(c.var, c.value);
    a.currentBehavior = c.current;
    // Nothing is sent in this test, so a head command from the case before would still be found in
    // the text.
    actions.cycleMessage.clear();
    a.think();
    EXPECT_EQ(actions.cycleMessage.find("(he1 ") != std::string::npos, c.commanded) << actions.cycleMessage;
    c.current->clearVars();
  }
  ws.me->position = savedPosition;
}

// think() executes the current behaviour but does not initialise it; init is called where a
// behaviour is chosen, as in Getup and falling. Afterwards previousBehavior names the one that was
// current, which may be null.
TEST_F(AgentDecisionTest, ThinkExecutesTheCurrentBehaviourOnce) {
  FakeBehavior fake("Current", false);
  a.currentBehavior = &fake;
  a.think();
  EXPECT_EQ(fake.executes, 1);
  EXPECT_EQ(fake.inits, 0);
  EXPECT_EQ(a.previousBehavior, &fake);
  a.currentBehavior = nullptr;
  a.think();  // nothing to execute
  EXPECT_EQ(a.previousBehavior, nullptr);
}

// selectedSetPlay counts from 1, so 14 is the last entry of the list. Two goals behind, the choice
// is 13; one goal behind or three ahead, it is 14.
TEST_F(AgentDecisionTest, SetplayChoiceWithTheRealList) {
  ws.gameState->theirScore = 1;
  a.think();
  EXPECT_EQ(a.strategy->selectedSetPlay, 14);
  ws.gameState->theirScore = 2;
  a.think();
  EXPECT_EQ(a.strategy->selectedSetPlay, 13);
  ws.gameState->ourScore = 5;
  a.think();
  EXPECT_EQ(a.strategy->selectedSetPlay, 14);
}

TEST_F(AgentDecisionTest, SetplayChoiceNeedsAStrictlyHigherPositivePriority) {
  struct Case {
    std::vector<float> priorities;
    int selected;
  };
  // The search starts from priority 0, so zero or negative values and an empty list select 0,
  // meaning no set play. With 5, 9, 9, 3 the first 9 wins, because the second is not higher.
  const Case cases[] = {{{0, -1, 0}, 0}, {{}, 0}, {{5, 9, 9, 3}, 2}, {{0.5f}, 1}, {{1, 2, 3}, 3}};
  for (const Case& c : cases) {
    // setplays holds plain pointers to the objects in owned, which are freed at the end of each
    // pass. The list must therefore be cleared before it is used again.
    std::vector<std::unique_ptr<FixedPrioritySetplay>> owned;
    a.setplays.clear();
    for (float p : c.priorities) {
      owned.emplace_back(new FixedPrioritySetplay(p));
      a.setplays.push_back(owned.back().get());
    }
    a.think();
    EXPECT_EQ(a.strategy->selectedSetPlay, c.selected);
  }
}

// --- Falls ---------------------------------------------------------------------

TEST_F(AgentDecisionTest, GetupChoosesByPostureAndCurrentBehaviour) {
  // Getup chooses by agentState: 6 is lying on the back, 7 on the front, 8 on the left side and 9
  // on the right. The fakes stand in for the behaviours it may choose, so their init calls can be
  // counted.
  FakeBehavior zero("Zero"), zeroFast("ZeroFast"), front("Front"), back("Back"), left("Left"), right("Right"),
      hockeyUp("HockeyUp"), hockey("Hockey"), hockeyLeft("HockeyLeft"), hockeyStepRight("HockeyStepRight"),
      defend("Defend"), other("Other");
  Swap s1(a, &TovAgentH::zeroPosition, &zero), s2(a, &TovAgentH::zeroPositionFast, &zeroFast),
      s3(a, &TovAgentH::getupFront, &front), s4(a, &TovAgentH::superGetUpBack2, &back),
      s5(a, &TovAgentH::getUpSideLeft, &left), s6(a, &TovAgentH::getUpSideRight, &right),
      s7(a, &TovAgentH::getUpFromHockey, &hockeyUp), s8(a, &TovAgentH::goalieHockey, &hockey),
      s9(a, &TovAgentH::goalieHockeyLeft, &hockeyLeft), s10(a, &TovAgentH::goalieHockeyStepRight, &hockeyStepRight),
      s11(a, &TovAgentH::goalieHockeyDefend, &defend);
  // The table uses these three only as the current behaviour, never as the expected choice, so the
  // agent's real skills will do.
  Behavior* walk = a.omniWalkZMP;
  Behavior* sprint = a.neuralSprint;
  Behavior* run = a.neuralRun;
  // For a robot on its side, Getup looks at joints 4 and 5. Below 15 degrees either way, the side
  // get-up starts; at 15 or more in one of them, the fast zero pose comes first.
  Joint* j4 = body.getJoint(4);
  Joint* j5 = body.getJoint(5);
  ASSERT_NE(j4, nullptr);
  ASSERT_NE(j5, nullptr);

  struct Case {
    const char* what;
    unsigned posture;
    Behavior* current;
    Behavior* stopped;
    float tilt, joint4, joint5;
    Behavior* expected;
  };
  // Hockey poses, current or stopped, come before the posture and lead to getUpFromHockey; the
  // defend pose is no such case. A get-up that leaves the robot lying in the same posture is not
  // simply repeated: the zero pose follows, and from there the front get-up may start again. After
  // a side get-up the back posture goes straight to the back get-up, but the front posture takes
  // the zero pose first. A front inclination above 140 also calls for the zero pose, while exactly
  // 140 does not.
  const Case cases[] = {
      {"hockey pose", 0, &hockey, nullptr, 0, 0, 0, &hockeyUp},
      {"hockey step", 7, &hockeyStepRight, nullptr, 0, 0, 0, &hockeyUp},
      {"stopped hockey pose", 6, a.slotStop, &hockeyLeft, 0, 0, 0, &hockeyUp},
      {"defend is no hockey pose", 6, &defend, nullptr, 0, 0, 0, &back},
      {"stopped other pose", 6, a.slotStop, &other, 0, 0, 0, &back},
      {"back after walk", 6, walk, nullptr, 0, 0, 0, &zero},
      {"back after sprint", 6, sprint, nullptr, 0, 0, 0, &zero},
      {"back after run", 6, run, nullptr, 0, 0, 0, &zero},
      {"back get-up again", 6, &back, nullptr, 0, 0, 0, &zero},
      {"back", 6, &other, nullptr, 0, 0, 0, &back},
      {"back after the left side's roll", 6, &left, nullptr, 0, 0, 0, &back},
      {"back after the right side's roll", 6, &right, nullptr, 0, 0, 0, &back},
      {"front after run", 7, run, nullptr, 0, 0, 0, &zero},
      {"front get-up again", 7, &front, nullptr, 0, 0, 0, &zero},
      {"front after the back get-up", 7, &back, nullptr, 0, 0, 0, &zero},
      {"front after the left side's get-up", 7, &left, nullptr, 0, 0, 0, &zero},
      {"front after the right side's get-up", 7, &right, nullptr, 0, 0, 0, &zero},
      {"front after the zero pose", 7, &zero, nullptr, 0, 0, 0, &front},
      {"front overturned", 7, &other, nullptr, 140.5f, 0, 0, &zero},
      {"front", 7, &other, nullptr, 140, 0, 0, &front},
      {"left side", 8, &other, nullptr, 0, 14.9f, -14.9f, &left},
      {"left side, bent leg", 8, &other, nullptr, 0, 15, 0, &zeroFast},
      {"right side", 9, &other, nullptr, 0, 0, 0, &right},
      {"right side, bent leg", 9, &other, nullptr, 0, 0, -15, &zeroFast},
      {"upright", 0, &other, nullptr, 0, 0, 0, &other},
      {"falling", 3, &other, nullptr, 0, 0, 0, &other},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    body.agentState = c.posture;
    a.currentBehavior = c.current;
    a.stoppedBehavior = c.stopped;
    ws.getMe()->inclinationFront = c.tilt;
    j4->angle = c.joint4;
    j5->angle = c.joint5;
    // Set for each case, so the check below shows that Getup itself ends a running set play.
    ws.setplayRunning = true;
    auto* expected = dynamic_cast<FakeBehavior*>(c.expected);
    // The fakes are shared by the cases and keep counting, so the check uses the difference.
    const int initsBefore = expected != nullptr ? expected->inits : 0;
    a.Getup();
    EXPECT_EQ(a.currentBehavior, c.expected);
    if (expected != nullptr) {
      // This holds for the upright and falling cases as well: the behaviour stays current but is
      // initialised again.
      EXPECT_EQ(expected->inits, initsBefore + 1);
    }
    EXPECT_EQ(body.agentState, 1u);
    EXPECT_FALSE(ws.setplayRunning);
  }
  // The joints belong to the shared body model, and a bent leg would change the choice in later
  // tests.
  j4->angle = 0;
  j5->angle = 0;
}

TEST_F(AgentDecisionTest, GoalkeeperLetsARunningZeroPoseEnd) {
  // The second argument is the fake's finished state, so this zero pose is still running.
  FakeBehavior zero("Zero", false), front("Front");
  Swap s1(a, &TovAgentH::zeroPosition, &zero), s2(a, &TovAgentH::getupFront, &front);
  body.agentState = 7;
  ws.getMe()->inclinationFront = 0;
  a.currentBehavior = &zero;
  ws.setplayRunning = true;

  // For player 1, Getup returns without any change while the zero pose runs: the posture stays 7
  // and the set play goes on. Once the pose has finished, the same call starts the front get-up.
  ws.unum = 1;
  a.Getup();
  EXPECT_EQ(a.currentBehavior, &zero);
  EXPECT_EQ(zero.inits, 0);
  EXPECT_EQ(body.agentState, 7u);
  EXPECT_TRUE(ws.setplayRunning);

  zero.done = true;
  a.Getup();
  EXPECT_EQ(a.currentBehavior, &front);

  // Any other player does not wait.
  zero.done = false;
  // The call before has set the posture to 1, so the robot must be put on its front again.
  body.agentState = 7;
  a.currentBehavior = &zero;
  ws.unum = 6;
  a.Getup();
  EXPECT_EQ(a.currentBehavior, &front);
}

TEST_F(AgentDecisionTest, FallingChoosesAProtectivePose) {
  FakeBehavior zero("Zero"), left("Left"), right("Right"), other("Other");
  Swap s1(a, &TovAgentH::zeroPosition, &zero), s2(a, &TovAgentH::getUpSideLeft, &left),
      s3(a, &TovAgentH::getUpSideRight, &right);
  // Postures 2 and 3 lead to the zero pose, 4 to the left side's get-up and 5 to the right side's.
  // The lying, upright and remaining postures keep the current behaviour.
  const std::pair<unsigned, Behavior*> cases[] = {{2, &zero},  {3, &zero},  {4, &left},  {5, &right},
                                                  {0, &other}, {6, &other}, {9, &other}, {1, &other}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    body.agentState = c.first;
    a.currentBehavior = &other;
    auto* expected = static_cast<FakeBehavior*>(c.second);
    const int before = expected->inits;
    a.falling();
    EXPECT_EQ(a.currentBehavior, c.second);
    EXPECT_EQ(expected->inits, before + 1);
    // Already current: initialised again.
    a.falling();
    EXPECT_EQ(expected->inits, before + 2);
  }
}

// busyDoingBehavior() is true while the current behaviour is one of these members and has not
// finished. Each member in turn is replaced by a fake, since the agent compares the current
// behaviour with its members. A behaviour that is added to or taken from the agent's list belongs
// in this table too.
TEST_F(AgentDecisionTest, BusyWhileAListedBehaviourRuns) {
  const Member listed[] = {&TovAgentH::getupFront,
                           &TovAgentH::superGetUpBack2,
                           &TovAgentH::getUpSideLeft,
                           &TovAgentH::getUpSideRight,
                           &TovAgentH::new5mKickRightHighQMDMid,
                           &TovAgentH::zeroZMPWalk,
                           &TovAgentH::zeroWalkPosition,
                           &TovAgentH::zeroPosition,
                           &TovAgentH::zeroPositionFast,
                           &TovAgentH::superKickLeft64,
                           &TovAgentH::new5mKickRight2ZMP,
                           &TovAgentH::oKick20RightRPF8Ver2,
                           &TovAgentH::kick20LeftRPF,
                           &TovAgentH::oKick20RightRPF,
                           &TovAgentH::zeroKick2,
                           &TovAgentH::fastKickContextDist3to8Left,
                           &TovAgentH::fastKickContextDistLeft,
                           &TovAgentH::fastKickContextDist3to8,
                           &TovAgentH::fastKickContextDist,
                           &TovAgentH::forwardKickKungFuRight5,
                           &TovAgentH::fastKickContext,
                           &TovAgentH::fastKickContextLeft,
                           &TovAgentH::goalieHockeyGround,
                           &TovAgentH::goalieHockeyGetUp,
                           &TovAgentH::zelmo10mKickType2};
  int i = 0;
  for (Member m : listed) {
    // Pointers to members have no readable name, so a failure shows the position in the list
    // instead.
    SCOPED_TRACE(i++);
    FakeBehavior fake("Listed", false);
    Swap swap(a, m, &fake);
    a.currentBehavior = &fake;
    EXPECT_TRUE(a.busyDoingBehavior());
    fake.done = true;
    EXPECT_FALSE(a.busyDoingBehavior());
  }
  // These do not count as busy even though the fake is unfinished, so the position in the list
  // decides and not finished() alone.
  const Member unlisted[] = {&TovAgentH::kick7m, &TovAgentH::getupFront2, &TovAgentH::goalieHockey,
                             &TovAgentH::zeroJoints};
  for (Member m : unlisted) {
    FakeBehavior fake("Unlisted", false);
    Swap swap(a, m, &fake);
    a.currentBehavior = &fake;
    EXPECT_FALSE(a.busyDoingBehavior());
  }
  a.currentBehavior = nullptr;
  EXPECT_FALSE(a.busyDoingBehavior());
}
