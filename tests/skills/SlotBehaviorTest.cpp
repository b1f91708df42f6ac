/*
 * Checks keyframe behaviours from reading to playback: how files become slots, moves and gains,
 * how these are edited, and how execute turns them into joint targets over time. Playback tests
 * build their slots in code, set joint angles and the clock, call init and then execute once per
 * cycle. Results are read from the shared joint controller and the cycle text. Odd marker values
 * such as 777 or 555 are written into a target to show whether a call left it alone. The order
 * matters: init resets gains and beam state, so anything a test wants kept is set after it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "skills/MDLParser.h"
#include "skills/SlotBehavior.h"
#include "SkillsFixture.h"
#include "support/RobotSetup.h"

namespace {

using skills_test::SkillsTest;
using testing_support::takeCycleText;

class SlotReader : public SkillsTest {
 protected:
  // The result is empty if the key does not yield a SlotBehavior.
  static std::unique_ptr<SlotBehavior> load(const std::string& key) {
    return std::unique_ptr<SlotBehavior>(dynamic_cast<SlotBehavior*>(MDLParser::parse(key, false)));
  }
};

TEST_F(SlotReader, KeyframeFileModel) {
  auto b = load("behaviours/Keyframe.xml");
  ASSERT_TRUE(b);
  EXPECT_EQ(b->getName(), "KeyframeFixture");
  ASSERT_EQ(b->getNumberOfSlots(), 3);
  const auto& slots = b->getSlots();

  // Correction is on (attribute absent) until the first weighted move.
  const auto& s0 = slots[0];
  EXPECT_EQ(s0.name, "prepare");
  EXPECT_FLOAT_EQ(s0.delta, 0.3f);
  // A weight switches limiting off for the moves that follow, across slot borders too: slot 1
  // keeps -300 and 250, while 200 in this slot, read before any weight, became 100.
  ASSERT_EQ(s0.moves.size(), 4u);  // ids 22 and -1 dropped, both joint 7 moves kept
  EXPECT_EQ(s0.moves[0], std::make_pair(7, 100.0f));  // 200 limited to the joint's range
  EXPECT_EQ(s0.moves[1], std::make_pair(6, -25.0f));
  EXPECT_EQ(s0.moves[2], std::make_pair(9, 500.0f));  // weighted: not limited
  EXPECT_EQ(s0.moves[3], std::make_pair(7, -10.0f));  // after a weight: not limited either
  EXPECT_EQ(s0.contextWeights[2].second, std::vector<float>{0.5f});  // weight 3 without 2 is not read
  EXPECT_TRUE(s0.contextWeights[0].second.empty());
  EXPECT_EQ(s0.baseMoves, s0.moves);
  ASSERT_EQ(s0.preconditions.size(), 2u);
  EXPECT_EQ(s0.preconditions[1].first, "incl_side:outer");
  EXPECT_FLOAT_EQ(s0.preconditions[1].second[0], 10);
  EXPECT_FLOAT_EQ(s0.preconditions[1].second[1], 20);
  EXPECT_FLOAT_EQ(s0.preconditions[0].second[1], 0);

  const auto& s1 = slots[1];
  EXPECT_EQ(s1.name, "slot");
  EXPECT_FLOAT_EQ(s1.delta, -0.0349f);
  ASSERT_EQ(s1.moves.size(), 3u);
  EXPECT_EQ(s1.moves[0], std::make_pair(0, 12.5f));  // no id: joint 0; leading number of "12.5xyz"
  EXPECT_EQ(s1.moves[1], std::make_pair(14, -300.0f));
  EXPECT_EQ(s1.moves[2], std::make_pair(7, 250.0f));
  EXPECT_EQ(slots[2].name, "rest");
  EXPECT_FLOAT_EQ(slots[2].delta, 1000);
  EXPECT_TRUE(slots[2].moves.empty());

  // The last move of a joint sets its gains; -1 by default.
  const auto& gains = b->getJointGains();
  EXPECT_EQ(gains.at(7), Vector3f(-1, -1, -1));
  EXPECT_EQ(gains.at(0), Vector3f(-1, -1, -1));
  // There is an entry for each of the 22 joints, including those without a move.
  EXPECT_EQ(gains.size(), 22u);

  const auto& lists = b->getOptimizationLists();
  ASSERT_EQ(lists.size(), 2u);
  // One list can mix kinds: the first entry refers to a slot's duration, the second to a move. The
  // move index counts the moves that were kept, so 1 is joint 6, read as -30 and stored as -25.
  const auto& l4 = lists.at(4);
  ASSERT_EQ(l4.size(), 2u);
  EXPECT_EQ(l4[0].kind, 0);
  EXPECT_FLOAT_EQ(l4[0].value, 0.3f);
  EXPECT_EQ(l4[1].kind, 1);
  EXPECT_EQ(l4[1].slotIndex, 0);
  EXPECT_EQ(l4[1].moveIndex, 1);
  EXPECT_FLOAT_EQ(l4[1].value, -30);  // the value read, before limiting
  const auto& l2 = lists.at(2);  // "2.9" truncated
  ASSERT_EQ(l2.size(), 1u);
  EXPECT_EQ(l2[0].slotIndex, 1);
  EXPECT_EQ(l2[0].moveIndex, 1);
}

TEST_F(SlotReader, CorrectionSwitch) {
  // The text TRUE switches limiting on, so the move ends at the joint's bound of -25. A 1 does not
  // count as true, and -200 stays as read.
  EXPECT_EQ(load("behaviours/Expedite2.xml")->getSlots()[0].moves[1].second, -25);  // "TRUE"
  EXPECT_EQ(load("behaviours/Expedite.xml")->getSlots()[0].moves[0].second, -200);  // "1"
}

TEST_F(SlotReader, EditingOperations) {
  auto b = load("behaviours/Keyframe.xml");
  // An edited duration is held between 0 and 3.
  b->changeDelta(0, -1);
  EXPECT_EQ(b->getSlots()[0].delta, 0);
  b->changeDelta(0, 5);
  EXPECT_EQ(b->getSlots()[0].delta, 3);
  // Slot indices outside 0 to 2 are ignored. The last slot keeps its 1000, because the upper bound
  // of 3 applies to edits and not to values read from the file.
  b->changeDelta(3, 1);
  b->changeDelta(-1, 1);
  EXPECT_EQ(b->getSlots()[2].delta, 1000);

  b->changeMove(0, 7, 300);  // every move of the joint, limited
  EXPECT_EQ(b->getSlots()[0].moves[0].second, 100);
  EXPECT_EQ(b->getSlots()[0].moves[3].second, 100);
  // An unknown joint or slot must change nothing.
  b->changeMove(0, 22, 1);
  b->changeMove(9, 7, 1);

  EXPECT_EQ(b->getSlotByIndex(3), nullptr);
  EXPECT_EQ(b->getSlotByIndex(1)->name, "slot");
  EXPECT_EQ(b->getSlotTarget(1, 14)->second, -300);
  EXPECT_EQ(b->getSlotTarget(1, 13), nullptr);
  // The type of the second argument picks the overload: an int searches by joint, a float by
  // target value. Without the f suffix and decimal point this would look for joint 250.
  EXPECT_EQ(b->getSlotTarget(1, 250.0f)->first, 7);
  EXPECT_EQ(b->getSlotTarget(5, 14), nullptr);

  // The stored move and the angle set in the model are both limited, from 300 to 100.
  b->addMoveAndApplyInModel(2, 7, 300, true);
  EXPECT_EQ(b->getSlots()[2].moves.at(0), std::make_pair(7, 100.0f));
  EXPECT_EQ(Singleton<AgentModel>::getInstance().getJoint(7)->getAngle(), 100);
  b->addMoveAndApplyInModel(7, 6, -50, true);  // no such slot: only the model changes
  EXPECT_EQ(Singleton<AgentModel>::getInstance().getJoint(6)->getAngle(), -25);
  b->addMoveAndApplyInModel(2, 40, 1, true);  // no such joint
  EXPECT_EQ(b->getSlots()[2].moves.size(), 1u);
}

TEST(SineControl, HalfCosineAndZeroDuration) {
  // The arguments are start, target, duration and elapsed time. Halfway through, the cosine is 0,
  // so the value is the middle: 10 + 20 * (1 - 0) / 2 = 20.
  EXPECT_NEAR(sineControl(10, 30, 0.2f, 0.1f), 20, 1e-4);
  EXPECT_NEAR(sineControl(10, 30, 0.2f, 0), 10, 1e-4);
  EXPECT_NEAR(sineControl(10, 30, 0.2f, 0.2f), 30, 1e-4);
  // A slot without duration commands its target.
  EXPECT_EQ(sineControl(10, 30, 0, 0.1f), 30);
  EXPECT_EQ(sineControl(10, 30, -0.0349f, 0.02f), 30);
}

class SlotRun : public SkillsTest {
 protected:
  // Two slots of 0.1 s and 0.2 s moving joint 6 (lleg3) to 40 and then 10.
  static SlotBehavior twoSlots() {
    // The durations are 5 and 10 cycles of 0.02 s, so a cycle too many or too few shows up in the
    // timing test.
    SlotBehavior b("two");
    b.addSlot(0.1f, "a");
    b.addMove(0, 6, 40, true, -1, -1, -1, {});
    b.addSlot(0.2f, "b");
    b.addMove(1, 6, 10, true, -1, -1, -1, {});
    return b;
  }
  // Computed from the cycle number instead of summed, so float rounding does not pile up and shift
  // a slot change.
  static float clock(int cycle) { return static_cast<float>(10.0 + 0.02 * cycle); }
};

TEST_F(SlotRun, SlotTimingNormalAndExpedite) {
  struct Step {
    int cycle;
    int slot;
    float elapsed;
  };
  // Normal mode: slot 0 at 0..0.10, slot 1 from 10.12 at 0, 0.04 .. 0.20, end at 10.30.
  // Expedite: slot 0 at 0.02..0.10 (ends at 10.08), slot 1 from 10.10 at 0.02, 0.04...
  for (bool expedite : {false, true}) {
    SCOPED_TRACE(expedite ? "expedite" : "normal");
    SlotBehavior b = twoSlots();
    if (expedite) b.switchToExpediteMode();
    setClock(clock(0));
    b.init();
    std::vector<Step> seen;
    for (int c = 0; c <= 20 && !b.finished(); ++c) {
      setClock(clock(c));
      // Recorded before execute, so this is the slot and time the coming call will play, not what
      // it leaves behind.
      seen.push_back({c, b.getCurrentSlot(), b.getSlotElapsed()});
      b.execute();
    }
    EXPECT_TRUE(b.finished());
    std::vector<Step> expected;
    if (!expedite) {
      for (int c = 0; c <= 5; ++c) expected.push_back({c, 0, 0.02f * c});
      expected.push_back({6, 1, 0});
      // Slot 1 shows 0 in its first cycle but counts its time from cycle 5, so cycle 7 reads 0.04.
      // Cycle 15 reads 0.20, and the run takes 16 cycles.
      for (int c = 7; c <= 15; ++c) expected.push_back({c, 1, 0.02f * (c - 5)});
    } else {
      for (int c = 0; c <= 4; ++c) expected.push_back({c, 0, 0.02f * (c + 1)});
      // Here the slots take exactly their 5 and 10 cycles: cycle 5 reads 0.02 and cycle 14 reads
      // 0.20, so the run ends one cycle earlier than in normal mode.
      for (int c = 5; c <= 14; ++c) expected.push_back({c, 1, 0.02f * (c - 4)});
    }
    // Stops the test on a mismatch, because the loop below indexes both lists with the same
    // counter.
    ASSERT_EQ(seen.size(), expected.size());
    for (std::size_t k = 0; k < seen.size(); ++k) {
      EXPECT_EQ(seen[k].slot, expected[k].slot) << "cycle " << seen[k].cycle;
      EXPECT_NEAR(seen[k].elapsed, expected[k].elapsed, 1e-4) << "cycle " << seen[k].cycle;
    }
  }
}

TEST_F(SlotRun, TargetsGainsAndRepeatedCalls) {
  SlotBehavior b = twoSlots();
  setAngle(6, 10);
  control().setJointTarget(6, 0, 1, 0.3f, 0.4f);
  setClock(10);
  b.init();
  EXPECT_FLOAT_EQ(control().getKp(6), 0.1f);  // init restores default gains
  // Set after init, which would have replaced it, so that the check below can tell a kept value
  // from a default one.
  control().setKi(6, 0.3f);
  setClock(10.04f);
  b.execute();  // lastSlotTime 10.00: elapsed 0 in the first step
  // Although 0.04 s have passed since init, the first step plays elapsed time 0 and commands the
  // joint's present angle.
  EXPECT_NEAR(target(6), 10, 1e-4);
  EXPECT_FLOAT_EQ(control().getKp(6), 0.456332326f);  // kp -1 in the file
  EXPECT_FLOAT_EQ(control().gains[6].getY(), 0.3f);  // ki -1 keeps the controller's value

  b.enableBeam();
  b.setBeamPos(Vector3f(-3, 1, 90));
  takeCycleText();
  setClock(10.06f);
  b.execute();
  float set = target(6);
  // The marker would be overwritten if the second call in the same cycle computed targets again.
  control().targets[6] = 777;
  b.execute();  // same cycle: no new target, but beam and commit again
  EXPECT_EQ(target(6), 777);
  EXPECT_NE(set, 777);
  std::string text = takeCycleText();
  // The y coordinate is sent with its sign changed, so the 1 set above appears as -1.
  EXPECT_EQ(count(text, "(beam -3 -1 90)"), 2);
  EXPECT_EQ(count(text, "(lle3 "), 2);

  b.init();
  EXPECT_FALSE(b.isBeamEnabled());
}

TEST_F(SlotRun, KickSlotCommandsFinalTargetsAndOwnGains) {
  SlotBehavior b("kick");
  b.addSlot(0.5f, "KICK");
  b.addMove(0, 8, -40, true, 0.2f, -1, -1, {});
  setClock(5);
  b.init();
  setClock(5.02f);
  b.execute();
  // A slot of this name skips the interpolation. An ordinary 0.5 s slot would command the starting
  // angle 0 in its first step, as the previous test shows.
  EXPECT_EQ(target(8), -40);
  EXPECT_FLOAT_EQ(control().getKp(8), 0.2f);
}

TEST_F(SlotRun, ZeroLengthSlotCommandsItsTarget) {
  SlotBehavior b("zero");
  b.addSlot(0, "slot");
  b.addMove(0, 8, -40, true, -1, -1, -1, {});
  setAngle(8, -10);
  setClock(5);
  b.init();
  b.execute();
  EXPECT_EQ(target(8), -40);
  // A single execute is enough to play and end a slot without duration.
  EXPECT_TRUE(b.finished());
}

TEST_F(SlotRun, SineCorrectionInterpolatesFromSlotStart) {
  for (bool sine : {false, true}) {
    SlotBehavior b("sine");
    b.addSlot(0.2f, "slot");
    b.addMove(0, 6, 40, true, -1, -1, -1, {});
    b.setSineCorrection(sine);
    setAngle(6, 0);
    setClock(1);
    b.init();
    b.execute();
    // The joint is moved between the two calls so that the two possible starting points differ:
    // the angle at the start of the slot, 0, or the present one, 20.
    setAngle(6, 20);
    setClock(1.1f);
    b.execute();
    float start = sine ? 0.0f : 20.0f;
    // The second call plays elapsed time 0.02 even though the clock moved by 0.1. Starting from 0
    // this gives about 0.98, and starting from 20 about 20.49.
    EXPECT_NEAR(target(6), sineControl(start, 40, 0.2f, 0.02f), 1e-4) << sine;
  }
}

TEST_F(SlotRun, TransitionModeRampsTheFirstSlotOnly) {
  SlotBehavior b("transition");
  b.addSlot(0.5f, "first");
  b.addMove(0, 6, 30, true, -1, -1, -1, {});
  b.addSlot(0.1f, "second");
  b.switchToTransitionMode(true);
  b.setSineCorrection(true);
  setAngle(6, 0);
  setClock(2);
  b.init();
  for (int c = 0; c <= 10; ++c) {
    setClock(static_cast<float>(2.0 + 0.02 * c));
    b.execute();
  }
  // 30 degrees to go: ramp (30 / 6) * 0.02 + 0.1 = 0.2 s, reached at elapsed 0.2.
  EXPECT_NEAR(target(6), 30, 1e-3);
  // The slot itself still lasts its own 0.5 s.
  int cycles = 11;
  // The counter also serves as a bound, so a slot that never ends fails the check below instead of
  // looping forever.
  while (b.getCurrentSlot() == 0 && cycles < 60) {
    setClock(static_cast<float>(2.0 + 0.02 * cycles++));
    b.execute();
  }
  EXPECT_EQ(cycles, 26);  // the step at 2.50 (elapsed then 0.52 > 0.51) ends it
}

TEST_F(SlotRun, PreconditionTable) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // a and b are the bounds; F, S and z are the front inclination, side inclination and height
  // given to the player. For gt, lt and their abs forms, an inclination equal to the bound fails.
  // For outer and inner, a value on a bound passes: 15 fails outer 10 to 20, but 20 does not.
  struct Case {
    const char* key;
    float a, b;
    float F, S, z;
    bool fails;
  } cases[] = {
      {"incl_front:gt", 134, 0, 120, 0, 0.5f, true},
      {"incl_front:gt", 134, 0, 140, 0, 0.5f, false},
      {"incl_front:gt", 134, 0, 134, 0, 0.5f, true},
      {"incl_front:lt", 10, 0, 5, 0, 0.5f, false},
      {"incl_front:lt", 10, 0, 10, 0, 0.5f, true},
      {"incl_side:gt", 10, 0, 90, 5, 0.5f, true},  // decided by the side inclination alone
      {"incl_side:gt", 10, 0, -90, 15, 0.5f, false},
      {"incl_side:lt", 10, 0, 0, 15, 0.5f, true},
      {"incl_side:lt", 10, 0, 0, 5, 0.5f, false},
      {"incl_front:outer", 10, 20, 15, 0, 0.5f, true},
      {"incl_front:outer", 10, 20, 20, 0, 0.5f, false},
      {"incl_front:inner", 10, 20, 20, 0, 0.5f, false},
      {"incl_front:inner", 10, 20, 21, 0, 0.5f, true},
      {"incl_side:outer", 10, 20, 0, 11, 0.5f, true},
      {"incl_side:outer", 10, 20, 0, 9, 0.5f, false},
      {"incl_side:inner", 10, 20, 0, 9, 0.5f, true},
      {"incl_side:inner", 10, 20, 0, 10, 0.5f, false},
      {"incl_front:abs_gt", 30, 0, -40, 0, 0.5f, false},
      {"incl_front:abs_gt", 30, 0, -20, 0, 0.5f, true},
      {"incl_front:abs_lt", 30, 0, -20, 0, 0.5f, false},
      {"incl_front:abs_lt", 30, 0, -30, 0, 0.5f, true},
      {"incl_side:abs_gt", 30, 0, 0, -31, 0.5f, false},
      {"incl_side:abs_gt", 30, 0, 0, 29, 0.5f, true},
      {"incl_side:abs_lt", 30, 0, 0, -29, 0.5f, false},
      {"incl_side:abs_lt", 30, 0, 0, -31, 0.5f, true},
      {"z_position:gt", 0.3f, 0, 0, 0, 0.4f, false},
      {"z_position:gt", 0.3f, 0, 0, 0, 0.2f, true},
      {"z_position:lt", 0.3f, 0, 0, 0, 0.2f, false},
      {"z_position:lt", 0.3f, 0, 0, 0, 0.4f, true},
      {"incl_front:gt", 134, 0, nan, 0, 0.5f, false},  // a comparison with NaN never fails
      {"incl_front:inner", 10, 20, nan, 0, 0.5f, false},
      {"z_position:lt", nan, 0, 0, 0, 0.4f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " F=" + std::to_string(c.F) + " S=" + std::to_string(c.S));
    SlotBehavior b("pre");
    b.addSlot(0.3f, "slot", {{c.key, {c.a, c.b}}});
    b.addMove(0, 6, 40, true, -1, -1, -1, {});
    Player* me = world().getMe();
    me->inclinationFront = c.F;
    me->inclinationSide = c.S;
    me->position = Vector3f(0, 0, c.z);
    setClock(3);
    b.init();
    // Written after init, so a slot that is refused leaves 555 in place.
    control().targets[6] = 555;
    setClock(3.02f);
    b.execute();
    // The only slot lasts 0.3 s and cannot run out in a single cycle, so being finished here means
    // its precondition failed.
    EXPECT_EQ(b.finished(), c.fails);
    EXPECT_EQ(target(6) == 555, c.fails);  // a failed slot is not played
  }
}

// The keeper is sent to the crouch's get-up after a side block too, lying by then: the file must give way at once
// to the lying get-ups instead of playing its crouch poses on the ground, and still rise from the crouch.
TEST_F(SlotRun, CrouchGetUpEndsAtOnceForALyingKeeper) {
  // Either inclination alone must be enough: with 5 to the front and 90 to the side the behaviour
  // ends, while -20 and 10 together still count as crouching. The height is the same in all cases,
  // so it cannot decide the outcome.
  struct Case {
    float F, S;
    bool ends;
  } cases[] = {{8, 0, false}, {-20, 10, false}, {-90, 0, true}, {85, 0, true}, {5, 90, true}, {0, -75, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE("F=" + std::to_string(c.F) + " S=" + std::to_string(c.S));
    std::unique_ptr<SlotBehavior> b(dynamic_cast<SlotBehavior*>(MDLParser::parse("movs/getup/GetUpFromHockey.xml", false)));
    ASSERT_TRUE(b);
    Player* me = world().getMe();
    me->inclinationFront = c.F;
    me->inclinationSide = c.S;
    me->position = Vector3f(0, 0, 0.3f);
    setClock(3);
    b->init();
    setClock(3.02f);
    b->execute();
    EXPECT_EQ(b->finished(), c.ends);
  }
}

TEST_F(SlotRun, WithoutSlotsFinishedAndOnlyBeamsAndCommits) {
  SlotBehavior b("empty");
  // Already finished before init, since there is no slot to play.
  EXPECT_TRUE(b.finished());
  setClock(1);
  b.init();
  b.enableBeam();
  b.execute();
  std::string text = takeCycleText();
  // Changing the sign of a y of 0 gives negative zero, which is printed as -0.
  EXPECT_EQ(count(text, "(beam 0 -0 0)"), 1);
  EXPECT_EQ(count(text, "(lle3 "), 1);
}

TEST_F(SlotRun, PrepareContextAddsWeightedContext) {
  auto b = std::unique_ptr<SlotBehavior>(dynamic_cast<SlotBehavior*>(MDLParser::parse("behaviours/Context.xml", true)));
  b->prepareContext({3, 4});
  const auto& moves = b->getSlots()[0].moves;
  // The first move starts from 10 and has the weights 2 and -1, so the context 3, 4 gives 10 + 6 -
  // 4 = 12.
  EXPECT_FLOAT_EQ(moves[0].second, 10 + 2 * 3 - 4);
  EXPECT_FLOAT_EQ(moves[1].second, -20);      // no weights
  EXPECT_FLOAT_EQ(moves[2].second, 120);      // 130 limited to the joint's range
  b->prepareContext({});
  EXPECT_FLOAT_EQ(b->getSlots()[0].moves[0].second, 10);  // always from the base moves

  // Slots built from joint lists have no base moves.
  SlotBehavior built("built");
  built.addSlot({Singleton<AgentModel>::getInstance().getJoint(6)}, {5}, 0.2f, "slot", 0.1f, 0, 0);
  EXPECT_EQ(built.getSlots()[0].moves.size(), 1u);
  // The moves are rebuilt from the base moves, and this slot has none, so its one move is gone
  // after the call.
  built.prepareContext({1});
  EXPECT_TRUE(built.getSlots()[0].moves.empty());
}

}  // namespace
