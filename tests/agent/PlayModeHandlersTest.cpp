// The play-mode handlers: goal repositioning, set-play runs, the play-off
// handler's get-up and run handling, and the before-kick-off choices.
#include <gtest/gtest.h>

#include <vector>

#include "agent/TovAgentH.h"
#include "geometry/Singleton.h"
#include "physics/AgentModel.h"
#include "skills/NeuralRun.h"
#include "skills/NeuralSprint.h"
#include "skills/SlotBehavior.h"
#include "strategy/Setplay.h"
#include "strategy/Strategy.h"
#include "support/FakeBehavior.h"
#include "support/ScriptedAgent.h"
#include "support/ScriptedAgentTest.h"
#include "world/Ball.h"
#include "world/GameState.h"
#include "world/Player.h"
#include "world/WorldState.h"

namespace {

using agent::TovAgentH;

// A keyframe behaviour whose end the test sets; it keeps the beam state.
class FakeKeyframes : public SlotBehavior {
 public:
  // The base init still runs; the counter lets a test tell a restarted motion from one that was
  // left running, which the current behaviour pointer alone cannot show.
  void init() override {
    SlotBehavior::init();
    ++inits;
  }
  void execute() override {}
  bool finished() override { return done; }
  // True by default, so a handler finds the motion ended; a test sets it to false to see whether a
  // running motion is left alone.
  bool done = true;
  int inits = 0;
};

// A set play whose answers the tests choose. With the defaults it rejects every player, never ends
// by itself and succeeds when executed; the two counters show whether a handler executed or reset
// it.
class FakeSetplay : public agent::Setplay {
 public:
  bool finished() override { return done; }
  void reset() override { ++resets; }
  bool isParticipant(int unum) override { return accepts && unum == participant; }
  Vector3f getBeamPos(int) override { return beam; }
  bool execute(TovAgentH&) override {
    ++executes;
    // Imitates a set play that ends its own run from inside execute, while still returning the
    // normal result.
    if (clearsRunState) Singleton<WorldState>::getInstance().setplayRunning = false;
    return result;
  }
  bool done = false;
  bool accepts = false;
  int participant = 6;
  // The third component is non-zero so that the tests can tell this position from a formation
  // point, which is beamed to with 0 there.
  Vector3f beam{-1, 2, 30};
  bool result = true;
  bool clearsRunState = false;
  int resets = 0;
  int executes = 0;
};

// Fixture for an agent with scripted behaviours. The fakes are declared before the swaps that take
// their addresses; as members are destroyed in reverse order, the swaps go first, while the fakes
// still exist.
class PlayModeHandlers : public ScriptedAgentTest<PlayModeHandlers> {
 protected:
  FakeKeyframes zero, zeroWalk;
  FakeBehavior other{"Other", true}, dive{"FallFront", false};
  MemberSwap s1{a, &TovAgentH::zeroPosition, &zero};
  MemberSwap s2{a, &TovAgentH::zeroZMPWalk, &zeroWalk};
  MemberSwap s3{a, &TovAgentH::fallFront, &dive};
  FakeSetplay setplay;

  void SetUp() override {
    ws.unum = 6;
    ws.gameState->playMode = GameState::PLAY_ON;
    ws.gameState->side = 1;
    // With the clock at 100 and the last goal and last get-up at 0, both events lie 100 s back, so
    // neither the repositioning after a goal nor the wait after a get-up is active unless a test
    // moves these times.
    ws.clockTime = 100;
    ws.lastGoalTime = 0;
    ws.gameTime = 50;
    ws.setplayRunning = false;
    ws.setplayTime = 0;
    ws.lastGetupEndTime = 0;
    ws.beamPosition = nullptr;
    ws.getMe()->confidence = 1;
    ws.getMe()->inclinationFront = 0;
    ws.getMe()->inclinationSide = 0;
    body.agentState = 0;
    body.fallen = false;
    a.setplays = {&setplay};
    // The selection counts from 1: 0 means no set play, 1 the first entry of the list, and 2 is
    // already beyond this one-element list.
    a.strategy->selectedSetPlay = 1;
    a.currentBehavior = &other;
    // A scripted shot that only the goalkeeper's decision answers with a dive.
    a.scriptShot = a.scriptInterception = true;
    a.shot = true;
    a.shotTime = 0.5f;
    a.crossing = 0;
    a.crossingDistance = 1;
    ws.ball->position = Vector3f(-5, 0, 0);
    makeGoalkeeper(false);
  }

  // The keeper's decision goes with the player type of this player's role.
  void makeGoalkeeper(bool keeper) {
    // The lookup goes from formation and role to a player type, and the decision is stored per
    // type, so the change affects every role sharing that type. The assertion confirms that the
    // agent sees the new value; a failure leaves only this helper, not the calling test.
    Strategy& s = *a.strategy;
    const int type = s.formationPlayerType[s.formation][s.role[6]];
    s.decisionAlgorithm[type] = keeper ? 1 : 0;
    ASSERT_EQ(a.isGoalkeeper(), keeper);
  }
};

// --- Goal repositioning -------------------------------------------------------

TEST_F(PlayModeHandlers, GoalBeamsToTheFormationPointAndAgainWithinATenth) {
  ws.gameState->playMode = GameState::OUR_GOAL;
  // Position and final position differ on purpose: after our goal the first must survive, while
  // the second is expected at the centre.
  ws.ball->position = Vector3f(7, -3, 0);
  ws.ball->finalPosition = Vector3f(8, -3, 0);
  a.BehavePlayOn();
  EXPECT_FLOAT_EQ(ws.lastGoalTime, 100);
  ASSERT_EQ(a.currentBehavior, &zero);
  EXPECT_EQ(zero.inits, 1);
  EXPECT_TRUE(zero.isBeamEnabled());
  const Vector p = a.strategy->strategicPos[6];
  EXPECT_EQ(zero.getBeamPos(), Vector3f(p.x, p.y, 0));
  EXPECT_EQ(ws.ball->position, Vector3f(7, -3, 0));
  EXPECT_EQ(ws.ball->finalPosition, Vector3f(0, 0, 0));  // left for the next world update

  // Whatever the new mode: a running beam motion is left alone, a finished one restarts.
  ws.gameState->playMode = GameState::THEIR_KICKOFF;
  // 0.08 s after the goal is still within the tenth. The unfinished motion must not be started
  // again, so the count stays at 1 until done is set.
  ws.clockTime = 100.08f;
  zero.done = false;
  a.BehavePlayOff();
  EXPECT_EQ(zero.inits, 1);
  zero.done = true;
  ws.gameState->playMode = GameState::PLAY_ON;
  a.BehavePlayOn();
  EXPECT_EQ(zero.inits, 2);
  EXPECT_TRUE(zero.isBeamEnabled());

  // After the tenth the normal part runs: the keeper dives at the scripted shot.
  ws.clockTime = 100.15f;
  makeGoalkeeper(true);
  a.BehavePlayOn();
  EXPECT_EQ(a.currentBehavior, &dive);
  EXPECT_EQ(zero.inits, 2);
}

TEST_F(PlayModeHandlers, TheirGoalPlacesSetplayParticipantsAndRestoresTheStrategyBall) {
  ws.gameState->playMode = GameState::THEIR_GOAL;
  ws.ball->finalPosition = Vector3f(8, -3, 0);
  // Three different values, so that a mix-up while the handler restores them would show.
  a.strategy->ballPos = Vector(1, 2);
  a.strategy->ballSmoothed = Vector(3, 4);
  a.strategy->ballSmoothedAlt = Vector(5, 6);
  ws.setplayRunning = true;
  setplay.accepts = true;
  a.BehavePlayOff();
  EXPECT_FALSE(ws.setplayRunning);
  ASSERT_EQ(a.currentBehavior, &zero);
  EXPECT_EQ(zero.getBeamPos(), Vector3f(-1, 2, 30));
  EXPECT_EQ(a.strategy->ballPos, Vector(1, 2));
  EXPECT_EQ(a.strategy->ballSmoothed, Vector(3, 4));
  EXPECT_EQ(a.strategy->ballSmoothedAlt, Vector(5, 6));
  EXPECT_EQ(ws.ball->finalPosition, Vector3f(8, -3, 0));
  EXPECT_EQ(setplay.executes, 0);

  // A player outside the set play goes to its formation point.
  setplay.accepts = false;
  // Another behaviour is made current before the second call, so that the zero pose has to be
  // chosen afresh, now with the formation point.
  a.currentBehavior = &other;
  a.BehavePlayOff();
  const Vector p = a.strategy->strategicPos[6];
  EXPECT_EQ(zero.getBeamPos(), Vector3f(p.x, p.y, 0));
}

// --- Set plays in play on -------------------------------------------------------

TEST_F(PlayModeHandlers, SetplayRejectingEverybodyRunsOnUntilFinished) {
  ws.gameState->playMode = GameState::OUR_KICKOFF;
  a.BehavePlayOn();
  EXPECT_TRUE(ws.setplayRunning);
  // The cycle that starts the run already counts: one call gives 0.02, three calls 0.06 and the
  // goalkeeper's call 0.08.
  EXPECT_FLOAT_EQ(ws.setplayTime, 0.02f);
  ws.gameState->playMode = GameState::PLAY_ON;
  a.BehavePlayOn();
  a.BehavePlayOn();
  EXPECT_NEAR(ws.setplayTime, 0.06f, 1e-6);
  EXPECT_EQ(setplay.executes, 0);

  // The goalkeeper keeps its own decision while the set play runs.
  makeGoalkeeper(true);
  a.BehavePlayOn();
  EXPECT_EQ(a.currentBehavior, &dive);
  EXPECT_NEAR(ws.setplayTime, 0.08f, 1e-6);

  // The end is noticed although this player never took part: the run state and time are cleared
  // and the set play is reset once.
  setplay.done = true;
  a.BehavePlayOn();
  EXPECT_FALSE(ws.setplayRunning);
  EXPECT_FLOAT_EQ(ws.setplayTime, 0);
  EXPECT_EQ(setplay.resets, 1);
  EXPECT_EQ(setplay.executes, 0);
}

TEST_F(PlayModeHandlers, NoRunStateWithoutASelectedSetplay) {
  a.strategy->selectedSetPlay = 0;
  ws.gameState->playMode = GameState::OUR_KICKOFF;
  a.BehavePlayOn();
  EXPECT_FALSE(ws.setplayRunning);
  EXPECT_FLOAT_EQ(ws.setplayTime, 0);

  // A run state left without a selection only counts time; nothing is executed.
  setplay.accepts = true;
  // Set by hand, because without a selected set play the handler does not start a run itself.
  ws.setplayRunning = true;
  a.BehavePlayOn();
  EXPECT_TRUE(ws.setplayRunning);
  EXPECT_NEAR(ws.setplayTime, 0.02f, 1e-6);
  EXPECT_EQ(setplay.executes, 0);
  // An index beyond the list counts as none.
  a.strategy->selectedSetPlay = 2;
  a.BehavePlayOn();
  EXPECT_EQ(setplay.executes, 0);
}

TEST_F(PlayModeHandlers, ParticipantExecutesAndAFailureResets) {
  setplay.accepts = true;
  ws.gameState->playMode = GameState::OUR_KICKOFF;
  a.BehavePlayOn();
  EXPECT_EQ(setplay.executes, 1);
  EXPECT_TRUE(ws.setplayRunning);
  // A repeated our kick-off must not start the run anew; the time would otherwise be 0.02 again
  // instead of 0.04.
  a.BehavePlayOn();  // still our kick-off: the run goes on
  EXPECT_EQ(setplay.executes, 2);
  EXPECT_NEAR(ws.setplayTime, 0.04f, 1e-6);

  // The failing call still counts as an execution, hence 3, but it ends the run, sets the time to
  // 0 and resets the set play.
  setplay.result = false;
  a.BehavePlayOn();
  EXPECT_EQ(setplay.executes, 3);
  EXPECT_FALSE(ws.setplayRunning);
  EXPECT_FLOAT_EQ(ws.setplayTime, 0);
  EXPECT_EQ(setplay.resets, 1);

  // A set play that ends its own run inside execute leaves the cycle to normal play.
  setplay.result = true;
  setplay.clearsRunState = true;
  makeGoalkeeper(false);
  a.BehavePlayOn();  // our kick-off starts it again
  EXPECT_EQ(setplay.executes, 4);
  EXPECT_FALSE(ws.setplayRunning);
}

TEST_F(PlayModeHandlers, PlayOffNeverExecutesASetplay) {
  setplay.accepts = true;
  // Set once, before the loop: the first mode has to clear the flag, and the later ones must not
  // switch it on again.
  ws.setplayRunning = true;
  for (int mode : {GameState::THEIR_KICKOFF, GameState::THEIR_KICKIN, GameState::THEIR_CORNER_KICK,
                   GameState::THEIR_GOAL_KICK}) {
    ws.gameState->playMode = mode;
    a.BehavePlayOff();
    EXPECT_FALSE(ws.setplayRunning);
  }
  EXPECT_EQ(setplay.executes, 0);
}

// --- Play-off normal part -------------------------------------------------------

TEST_F(PlayModeHandlers, PlayOffGetsUpAndProtectsAfterTheWait) {
  FakeBehavior back("Back"), left("Left"), walkKick("Busy", false), walking("Walking", false);
  MemberSwap m1(a, &TovAgentH::superGetUpBack2, &back), m2(a, &TovAgentH::getUpSideLeft, &left),
      m3(a, &TovAgentH::zelmo10mKickType2, &walkKick);
  ws.gameState->playMode = GameState::THEIR_KICKIN;
  struct Case {
    const char* what;
    unsigned posture;
    float sinceGetup;
    Behavior* current;
    bool getsUp, protects;
  };
  // The two lying rows bracket the wait after a get-up between 0.7 and 0.9 s. Falling starts the
  // side motion instead of a get-up, except during a sprint, and an unfinished kick is not
  // interrupted even when lying.
  const Case cases[] = {
      {"lying", 6, 0.9f, &walking, true, false},
      {"lying, just up", 6, 0.7f, &walking, false, false},
      {"falling", 4, 1, &walking, false, true},
      {"falling while sprinting", 4, 1, a.neuralSprint, false, false},
      {"busy", 6, 1, &walkKick, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    body.agentState = c.posture;
    ws.lastGetupEndTime = ws.clockTime - c.sinceGetup;
    a.currentBehavior = c.current;
    // The fakes live through all rows and their counters keep growing, so only the difference made
    // by this row is compared.
    const int backBefore = back.inits, leftBefore = left.inits;
    a.BehavePlayOff();
    EXPECT_EQ(back.inits - backBefore, c.getsUp ? 1 : 0);
    EXPECT_EQ(left.inits - leftBefore, c.protects ? 1 : 0);
    // The sprint row is left out: it checks only that neither motion started, not which behaviour
    // is current afterwards.
    if (!c.getsUp && !c.protects && c.current != a.neuralSprint) {
      EXPECT_EQ(a.currentBehavior, c.current);
    }
  }
}

TEST_F(PlayModeHandlers, PlayOffStopsARunNearItsTarget) {
  ws.gameState->playMode = GameState::THEIR_KICKIN;
  Behavior* run = a.neuralRun;
  ws.getMe()->position = Vector3f(1, 1, 0.4f);
  // The player stands at (1, 1), so these targets are 1.19 and 1.21 m away and bracket a stopping
  // distance of 1.2 m.
  for (float x : {2.19f, 2.21f}) {
    // Removes the stop value of the previous round, which would otherwise be read again in the
    // 1.21 m case.
    run->clearVars();
    run->setVar("x", x);
    run->setVar("y", 1);
    a.currentBehavior = run;
    ASSERT_FALSE(run->finished());
    a.BehavePlayOff();
    EXPECT_EQ(run->getVar("stop", 0), x < 2.2f ? 1 : 0) << x;
  }
  run->clearVars();
}

// --- Before kick-off ------------------------------------------------------------

TEST_F(PlayModeHandlers, BeforeKickOffLimitsTheFormationPointToOwnHalf) {
  ws.gameState->playMode = GameState::BEFORE_KICKOFF;
  a.strategy->selectedSetPlay = 0;
  Strategy& s = *a.strategy;
  // Role and number are made equal, so that the point set for index 6 is the one of player 6
  // whichever of the two is used to look it up.
  for (int n = 1; n <= 11; ++n) s.role[n] = n;
  s.strategicPos[6] = Vector(0.5f, 1);
  ws.getMe()->position = Vector3f(-0.2f, 1, 0.4f);
  // The zero pose and the walk stance alternate until eleven beams were asked
  // for (the count lives for the whole process), then the placed player stands.
  int calls = 0;
  // The bound of 20 ends the loop even if the zero pose is chosen forever. The exact number of
  // rounds depends on beams asked for by earlier tests, so only an upper limit is checked.
  do {
    a.BehaveBeforeKickOff();
  } while (a.currentBehavior == &zero && ++calls < 20);
  EXPECT_LE(calls, 11);
  EXPECT_TRUE(a.kickOffBeamDone);
  EXPECT_EQ(a.currentBehavior, &zeroWalk);  // placed at (-0.2, 1)

  // Now the player stands exactly on the unlimited formation point, in the opponent half. Being
  // beamed again shows that the handler compares with the limited point.
  ws.getMe()->position = Vector3f(0.5f, 1, 0.4f);
  a.currentBehavior = &other;
  a.BehaveBeforeKickOff();
  EXPECT_EQ(a.currentBehavior, &zero);

  // A beam position given to the program keeps the stance.
  Vector3f given(-3, 0, 0);
  ws.beamPosition = &given;
  a.currentBehavior = &other;
  a.BehaveBeforeKickOff();
  EXPECT_EQ(a.currentBehavior, &zeroWalk);
  // The world state outlives this test, so its pointer to the local variable has to be cleared
  // before that variable goes away.
  ws.beamPosition = nullptr;
}

TEST_F(PlayModeHandlers, SetplayBeamBeforeKickOffOnlyOnTheLeftAndInTheWindows) {
  ws.gameState->playMode = GameState::BEFORE_KICKOFF;
  setplay.accepts = true;
  struct Case {
    int side;
    float gameTime;
    bool accepts;
    bool beam;
  };
  // The rows show a window from 0 to below 10 s and a second one around 300 s that excludes 290
  // and 310. The last two rows take a time inside the first window but change the side or the
  // participation.
  const Case cases[] = {{1, 0, true, true},     {1, 9.9f, true, true},   {1, 10, true, false},
                        {1, 300, true, true},   {1, 290, true, false},   {1, 310, true, false},
                        {2, 0, true, false},    {1, 0, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "side " << c.side << " at " << c.gameTime);
    ws.gameState->side = c.side;
    ws.gameTime = c.gameTime;
    setplay.accepts = c.accepts;
    // Clears the beam request of the previous row; otherwise a row expecting none could find the
    // old one. The unfinished stance stays current, so the request has to be placed on the running
    // motion.
    zeroWalk.disableBeam();
    zeroWalk.done = false;
    a.currentBehavior = &zeroWalk;
    a.BehaveBeforeKickOff();
    EXPECT_EQ(a.currentBehavior, &zeroWalk);
    EXPECT_EQ(zeroWalk.isBeamEnabled(), c.beam);
    if (c.beam) {
      EXPECT_EQ(zeroWalk.getBeamPos(), Vector3f(-1, 2, 30));
    }
  }
  EXPECT_EQ(setplay.executes, 0);
}

TEST_F(PlayModeHandlers, BeforeKickOffWaitsForGetupsAndGetsUpOutsideTheSettlingWindow) {
  FakeBehavior front("Front", false), back("Back");
  MemberSwap m1(a, &TovAgentH::getupFront, &front), m2(a, &TovAgentH::superGetUpBack2, &back);
  ws.gameState->playMode = GameState::BEFORE_KICKOFF;
  body.fallen = true;
  body.agentState = 6;
  ws.setplayRunning = true;

  // The unfinished get-up must stay current although the body still counts as fallen, and the run
  // state is cleared even in this cycle.
  a.currentBehavior = &front;
  a.BehaveBeforeKickOff();
  EXPECT_EQ(a.currentBehavior, &front);
  EXPECT_FALSE(ws.setplayRunning);

  // Just up and not yet localised: no new get-up, the stance choice goes on.
  a.currentBehavior = &other;
  ws.lastGetupEndTime = ws.clockTime - 1;
  ws.getMe()->confidence = 0.5f;
  a.BehaveBeforeKickOff();
  EXPECT_NE(a.currentBehavior, &back);

  // Only the confidence changes, the get-up is still 1 s ago: the get-up is held back by the short
  // time together with poor localisation, not by the time alone.
  ws.getMe()->confidence = 0.99f;
  a.currentBehavior = &other;
  a.BehaveBeforeKickOff();
  EXPECT_EQ(a.currentBehavior, &back);
}

}  // namespace
