/*
 * Covers two behaviours that are read from XML files with named constants and expressions: one
 * swings joints along sine patterns, the other moves them through timed slots. The tests write a
 * small file, parse it and compare the evaluated numbers, then run the behaviour by setting the
 * clock and joint angles by hand and reading back targets and command text. Changing a constant
 * takes effect only when the expressions are reloaded. Files that cannot be used end the process,
 * which is why those cases run as death tests.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "agent/SharedObjects.h"
#include "geometry/Sine.h"
#include "skills/ImprovedCPGBehavior.h"
#include "skills/ImprovedSlotBehavior.h"
#include "SkillsFixture.h"
#include "support/RobotSetup.h"

namespace {

using skills_test::SkillsTest;
using testing_support::takeCycleText;

// The stream is a temporary that is closed at the end of its statement, so the file is complete
// before a parser opens it. A second call with the same name replaces the file.
std::string writeFile(const std::string& fileName, const std::string& text) {
  std::string path = testing::TempDir() + fileName;
  std::ofstream(path) << text;
  return path;
}

class ImprovedCpg : public SkillsTest {
 protected:
  // Parses a file body; standard output and error are captured.
  std::unique_ptr<ImprovedCPGBehavior> load(const std::string& body) {
    std::string path = writeFile("improved_cpg.xml", "<?xml version='1.0'?>\n" + body);
    // Progress messages and errors go to different streams, so both are kept. Each load overwrites
    // out and err, and checks on them must come before the next load.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    auto b = std::make_unique<ImprovedCPGBehavior>();
    b->parse(path);
    out = testing::internal::GetCapturedStdout();
    err = testing::internal::GetCapturedStderr();
    return b;
  }
  static float offsetOf(const ImprovedCPGBehavior& b, int joint) {
    return static_cast<Sine*>(b.getPatterns().at(joint)->getTerms().at(0))->offset;
  }
  // The cast is right only for patterns whose first term is a Sine. The reference points into the
  // behaviour, which must stay alive while it is used.
  static const Sine& term(const ImprovedCPGBehavior& b, int joint) {
    return *static_cast<Sine*>(b.getPatterns().at(joint)->getTerms().at(0));
  }
  std::string out, err;
};

TEST_F(ImprovedCpg, ConstantsExpressionsAndReload) {
  auto b = load(
      "<behavior name='Gait' type='ImprovedCPGBehavior'>\n"
      "<constant name='amp' value='3'/>\n"
      "<delta>dur*2</delta>\n"
      "<patterns>\n 6: amp per 0 off;\n 7: amp*2 per math.pi 1+1;\n 8: nothing 1 0 )(;\n"
      " 0: 1 1 0 0; 22: 1 1 0 0;\n</patterns>\n"
      "<constant name='per' value='0.5'/><constant name='off' value='1'/><constant name='off' value='-4'/>"
      "<constant name='dur' value='0.25'/>\n"
      "</behavior>");
  EXPECT_EQ(b->getName(), "Gait");
  EXPECT_FLOAT_EQ(b->getDelta(), 0.5f);  // constants after "patterns" are usable
  // Five patterns are in the file, but joints 0 and 22 are not kept.
  ASSERT_EQ(b->getPatterns().size(), 3u);
  const Sine& s6 = term(*b, 6);
  EXPECT_FLOAT_EQ(s6.amplitude, 3);
  EXPECT_FLOAT_EQ(s6.period, 0.5f);
  EXPECT_FLOAT_EQ(s6.offset, -4);  // a duplicate constant takes the last value
  EXPECT_FLOAT_EQ(term(*b, 7).phase, 3.14159265f);
  EXPECT_FLOAT_EQ(term(*b, 8).amplitude, 0);  // undefined global
  EXPECT_FLOAT_EQ(term(*b, 8).offset, 0);     // syntax error
  EXPECT_EQ(b->getExpressions().at(7).amplitude, "amp*2");
  EXPECT_NE(out.find("Improved CPG: Loaded constant \"amp=3.\n"), std::string::npos) << out;
  EXPECT_NE(out.find("Improved CPG: Processing expression \"amp*2\".\n"), std::string::npos);
  EXPECT_NE(out.find("Improved CPG: Expression value: 6.\n"), std::string::npos);
  EXPECT_NE(out.find("Improved CPG: Pattern loaded.\n"), std::string::npos);
  // Every evaluation, including the two that fail, must leave the interpreter's stack as it found
  // it.
  EXPECT_EQ(b->getInterpreter().stackSize(), 0);

  // The transition holds the pattern joints at their 0.02 s values.
  const auto& moves = b->getTransition().getSlots().at(0).moves;
  ASSERT_EQ(moves.size(), 3u);
  EXPECT_EQ(moves[0].first, 6);
  // The expected start value uses the evaluated constants, amplitude 3, period 0.5 and offset -4,
  // at time 0.02.
  EXPECT_FLOAT_EQ(moves[0].second, Sine(3, 0.5f, 0, -4)(0.02f, 1));

  testing::internal::CaptureStdout();
  b->setConstant("amp", 5);
  EXPECT_FLOAT_EQ(term(*b, 6).amplitude, 3);  // not before a reload
  // Chosen so that a re-evaluated delta would be 9 * 2 = 18 and could not be mistaken for the old
  // 0.5.
  b->setConstant("dur", 9);
  b->reloadExpressions();
  out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("Improved CPG: Setting constant \"amp\" to 5.\n"), std::string::npos);
  EXPECT_FLOAT_EQ(term(*b, 6).amplitude, 5);
  // amp*2 is evaluated again with amp = 5.
  EXPECT_FLOAT_EQ(term(*b, 7).amplitude, 10);
  EXPECT_FLOAT_EQ(b->getDelta(), 0.5f);  // delta is not reloaded
}

TEST_F(ImprovedCpg, PatternTextEndsAndEmptyJoints) {
  auto noEnd = load(
      "<behavior name='A' type='ImprovedCPGBehavior'><patterns>6: 1 1 0 0; 7: 2 1 0 0</patterns></behavior>");
  EXPECT_EQ(noEnd->getPatterns().size(), 2u);
  EXPECT_EQ(out.find("Pattern loaded"), std::string::npos);

  auto ended = load("<behavior name='A' type='ImprovedCPGBehavior'><patterns>6: 1 1 0 0;</patterns></behavior>");
  // Here a semicolon closes the text, and only then is the message printed.
  EXPECT_NE(out.find("Improved CPG: Pattern loaded.\n"), std::string::npos);

  auto emptyJoint = load(
      "<behavior name='A' type='ImprovedCPGBehavior'><patterns>: 1 1 0 0; 9: 1 2;\n</patterns></behavior>");
  EXPECT_NE(err.find("Improved CPG: joint pattern parse error.\n"), std::string::npos);
  EXPECT_EQ(emptyJoint->getPatterns().size(), 1u);  // joint 0 dropped; 9 with two missing tokens
  EXPECT_FLOAT_EQ(term(*emptyJoint, 9).phase, 0);
  // Joint 9 has only an amplitude and a period. The missing phase and offset are reported on
  // standard error, and the phase becomes 0.
  EXPECT_NE(err.find("gives no value"), std::string::npos);
}

TEST_F(ImprovedCpg, RewardChannelKeepsStandardOutputClean) {
  // With this switch on, the messages move to standard error and standard output stays free for
  // the reward.
  agent::setStdoutIsRewardChannel(true);
  auto b = load("<behavior name='A' type='ImprovedCPGBehavior'><delta>1</delta></behavior>");
  // The switch is global, so it is turned off again before any check, or later tests would find
  // their messages on the wrong stream.
  agent::setStdoutIsRewardChannel(false);
  EXPECT_EQ(out, "");
  EXPECT_NE(err.find("Improved CPG: processing delta\n"), std::string::npos);
}

TEST_F(ImprovedCpg, RunsLikeTheOscillatorBehaviour) {
  auto b = load(
      "<behavior name='A' type='ImprovedCPGBehavior'><delta>0.4</delta><patterns>6: 10 0.5 0 5; 7: 10 0.5 0 5;"
      "</patterns></behavior>");
  // init() records the current clock as the start of the oscillation, so the clock must be set
  // first.
  setClock(3);
  b->init();
  EXPECT_FLOAT_EQ(world().cpgStartTime, 3);
  // This steering value scales joint 7 by exp(-1), about 0.37, while joint 6 keeps its full swing.
  b->setVar("SteerAngle", 0.2f);
  setClock(3.1f);
  takeCycleText();
  b->execute();
  b->execute();
  // The second execute() at the same clock time must not send the joint command again.
  EXPECT_EQ(count(takeCycleText(), "(lle3 "), 1);
  // The time is written as a float subtraction so that it carries the same rounding as clock minus
  // start time.
  EXPECT_NEAR(target(6), Sine(10, 0.5f, 0, 5)(3.1f - 3.0f, 1), 1e-4);
  EXPECT_NEAR(target(7), Sine(10, 0.5f, 0, 5)(3.1f - 3.0f, std::exp(-1.0f)), 1e-4);
  EXPECT_FALSE(b->finished());
  setClock(3.4f);
  // The elapsed time is now 0.4, the delta of the file.
  EXPECT_TRUE(b->finished());
}

using ImprovedCpgDeathTest = ImprovedCpg;

// Each EXPECT_EXIT runs its statement in a child process, so the exit does not stop the test
// program. The expected text is a regular expression matched against standard error, which is why
// the parentheses of the message are escaped.
TEST_F(ImprovedCpgDeathTest, BrokenFilesEndTheProcess) {
  std::string missing = testing::TempDir() + "no_such_behaviour.xml";
  EXPECT_EXIT(ImprovedCPGBehavior().parse(missing), testing::ExitedWithCode(1),
              "Cannot read behaviour file " + missing + "\n");
  std::string wrong = writeFile("wrong_cpg.xml", "<behavior name='A' type='CPGBehavior'/>");
  EXPECT_EXIT(ImprovedCPGBehavior().parse(wrong), testing::ExitedWithCode(1),
              "D1, skills/ImprovedCPGBehavior\\(74\\): Invalid file type CPGBehavior\n");
  std::string noValue = writeFile("novalue_cpg.xml", "<behavior name='A' type='ImprovedCPGBehavior'><constant name='c'/></behavior>");
  EXPECT_EXIT(ImprovedCPGBehavior().parse(noValue), testing::ExitedWithCode(1),
              "ImprovedSlotBehavior A: error loading constants.\n");
}

// The document declares an entity that refers to a file on disk. If the file were read, delta
// would become 7788991; a delta of 1 shows that the reference contributes nothing.
TEST_F(ImprovedCpg, ExternalEntitiesAreNotRead) {
  std::string marker = writeFile("marker.txt", "778899");
  auto b = load("<!DOCTYPE behavior [<!ENTITY secret SYSTEM 'file://" + marker +
                "'>]>\n<behavior name='A' type='ImprovedCPGBehavior'><constant name='k' value='1'/>"
                "<delta>&secret;1</delta></behavior>");
  EXPECT_FLOAT_EQ(b->getDelta(), 1);
  // The content must not appear in the printed expression either.
  EXPECT_EQ(out.find("778899"), std::string::npos);
  std::remove(marker.c_str());
}

class ImprovedSlot : public SkillsTest {
 protected:
  static std::unique_ptr<ImprovedSlotBehavior> load(const std::string& body) {
    std::string path = writeFile("improved_slot.xml", "<?xml version='1.0'?>\n" + body);
    auto b = std::make_unique<ImprovedSlotBehavior>();
    b->parse(path, true);
    return b;
  }
};

TEST_F(ImprovedSlot, FileModel) {
  // The entity here is defined inside the document itself and is expanded, so the first move
  // belongs to joint 7.
  auto b = load(
      "<!DOCTYPE behavior [<!ENTITY rleg3 '7'>]>\n"
      "<behavior name='S' type='ImprovedExpediteSlotBehavior2'>"
      "<constant name='a' value='30'/><constant name='d' value='0.2'/>"
      "<slot delta='d/2'><move id='&rleg3;' angle='a*10' kp='0.2'/><move id='6' angle='-a'/></slot>"
      "<slot><move angle='a' ki='0.01'/></slot>"
      "</behavior>");
  EXPECT_EQ(b->getName(), "S");
  // The type name in the file selects the mode: this one turns on the 0.02 s head start and the
  // sine correction.
  EXPECT_FLOAT_EQ(b->getExpediteTime(), 0.02f);
  EXPECT_TRUE(b->getSineCorrection());
  ASSERT_EQ(b->getNumberOfSlots(), 2);
  // d/2 with d = 0.2.
  EXPECT_FLOAT_EQ(b->getSlots()[0].delta, 0.1f);
  EXPECT_EQ(b->getSlots()[0].moves[0], std::make_pair(7, 100.0f));  // 300 clamped
  // -a gives -30, which is limited to the joint's minimum of -25.
  EXPECT_EQ(b->getSlots()[0].moves[1], std::make_pair(6, -25.0f));
  EXPECT_FLOAT_EQ(b->getSlots()[1].delta, 1000);  // no delta
  // A move without an id is stored under joint 0.
  EXPECT_EQ(b->getSlots()[1].moves[0], std::make_pair(0, 30.0f));
  // kp is in the first place and ki in the second; -1 marks a gain that the file does not give.
  EXPECT_EQ(b->getGains().at(7), Vector3f(0.2f, -1, -1));
  EXPECT_EQ(b->getGains().at(0), Vector3f(-1, 0.01f, -1));

  b->setConstant("a", 2);
  b->setConstant("d", 1);
  b->reloadExpressions(true);
  EXPECT_FLOAT_EQ(b->getSlots()[0].delta, 0.5f);
  // a*10 with a = 2 is 20, inside the joint range, so the limit applied at load time leaves no
  // trace: the expression is evaluated afresh.
  EXPECT_EQ(b->getSlots()[0].moves[0].second, 20);
  EXPECT_EQ(b->getSlots()[0].moves[1].second, -2);
  b->setConstant("a", -100);
  b->reloadExpressions(true);
  // -100 * 10 = -1000 is limited to -25, while the other move, -(-100) = 100, is kept.
  EXPECT_EQ(b->getSlots()[0].moves[0].second, -25);  // clamped again
  EXPECT_EQ(b->getSlots()[0].moves[1].second, 100);
}

TEST_F(ImprovedSlot, ExecutionTable) {
  // One behaviour per row: duration, mode switches, angles and the expected target of the first step.
  struct Case {
    const char* what;
    float delta;
    bool expedite, sine, transition;
    float target;  // after the steps below
  } cases[] = {
      {"normal at elapsed 0", 0.2f, false, false, false, 10},
      {"expedite starts at 0.02", 0.2f, true, false, false, sineControl(10, 30, 0.2f, 0.02f)},
      {"duration 0 gives the target", 0, false, false, false, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ImprovedSlotBehavior b("t");
    b.addSlot(c.delta);
    // The three -1 values mean that the move brings no gains of its own.
    b.addMove(0, 6, 30, true, -1, -1, -1);
    if (c.expedite) b.switchToExpediteMode();
    b.setSineCorrection(c.sine);
    b.switchToTransitionMode(c.transition);
    // Set before init() and the first step, because the movement starts from the measured angle
    // 10.
    setAngle(6, 10);
    setClock(7);
    b.init();
    b.execute();
    EXPECT_NEAR(target(6), c.target, 1e-4);
    // Without a gain in the move, the joint ends up with this default kp.
    EXPECT_FLOAT_EQ(control().getKp(6), 0.456332326f);
  }
}

// A slot of 0.5 s whose ramp in transition mode takes only 0.2 s: the joint arrives early and the
// slot then waits out its full time.
TEST_F(ImprovedSlot, TransitionRampWhileTheSlotKeepsItsDuration) {
  ImprovedSlotBehavior b("t");
  b.addSlot(0.5f);
  b.addMove(0, 6, 30, true, -1, -1, -1);
  b.addSlot(0.1f);
  b.switchToTransitionMode(true);
  b.setSineCorrection(true);
  setAngle(6, 0);
  setClock(2);
  b.init();
  int c = 0;
  for (; c <= 10; ++c) {
    // Computed from the cycle number in double precision, so rounding errors do not add up over
    // the cycles.
    setClock(static_cast<float>(2.0 + 0.02 * c));
    b.execute();
  }
  EXPECT_NEAR(target(6), 30, 1e-3);  // ramp of 0.2 s done
  while (b.getCurrentSlot() == 0 && c < 60) {
    setClock(static_cast<float>(2.0 + 0.02 * c++));
    b.execute();
  }
  // The step at 2.0 + 0.02 * 25 = 2.5 ends the slot, and c has already been incremented to 26 by
  // then. The limit of 60 only guards against an endless loop.
  EXPECT_EQ(c, 26);
}

TEST_F(ImprovedSlot, SineCorrectionDoubleCallsAndBeam) {
  for (bool sine : {false, true}) {
    ImprovedSlotBehavior b("s");
    b.addSlot(0.2f);
    b.addMove(0, 6, 40, true, 0.3f, -1, -1);
    b.setSineCorrection(sine);
    setAngle(6, 0);
    setClock(1);
    b.init();
    b.execute();
    // The joint is now at 20 although the slot began at 0, which makes the two ways of choosing
    // the start angle distinguishable.
    setAngle(6, 20);
    setClock(1.1f);
    b.enableBeam();
    b.setBeamPos(Vector3f(1, 2, 3));
    takeCycleText();
    b.execute();
    // With sine correction the curve starts from the angle at the beginning of the slot, 0;
    // without it, from the angle measured now, 20.
    const float expected = sineControl(sine ? 0.0f : 20.0f, 40, 0.2f, 0.02f);
    EXPECT_NEAR(target(6), expected, 1e-4) << sine;
    EXPECT_FLOAT_EQ(control().getKp(6), 0.3f);
    // A marker value: if the second execute() computed a target, it would be overwritten.
    control().targets[6] = 999;
    b.execute();  // same cycle: no target, beam and commit again
    EXPECT_EQ(target(6), 999);
    std::string text = takeCycleText();
    // The y coordinate is negated in the command, so (1, 2, 3) is sent as 1 -2 3. Both calls in
    // this cycle send it, just as both send the joint speed.
    EXPECT_EQ(count(text, "(beam 1 -2 3)"), 2);
    EXPECT_EQ(count(text, "(lle3 "), 2);
    b.init();
    // init() switches the beam off, so it has to be enabled again for each run.
    EXPECT_FALSE(b.isBeamEnabled());
  }
  ImprovedSlotBehavior empty("e");
  // With no slots there is nothing to run, so the behaviour counts as finished even before init().
  EXPECT_TRUE(empty.finished());
}

TEST_F(ImprovedSlot, EditingOperations) {
  ImprovedSlotBehavior b("e");
  b.addSlot({Singleton<AgentModel>::getInstance().getJoint(7), Singleton<AgentModel>::getInstance().getJoint(22)},
            {500, 1}, 0.3f, 0.1f, 0, 0);
  ASSERT_EQ(b.getSlots()[0].moves.size(), 1u);  // id 22 skipped, no clamping
  EXPECT_EQ(b.getSlots()[0].moves[0].second, 500);
  b.setMove(0, 7, 500, true);
  // With the last argument true the angle is limited to the joint's maximum, 100.
  EXPECT_EQ(b.getSlotTarget(0, 7)->second, 100);
  b.setMove(0, 8, 5, true);  // no move of that joint: nothing added
  EXPECT_EQ(b.getSlots()[0].moves.size(), 1u);
  // A float argument selects the overload that searches by target angle, an int the one that
  // searches by joint. Writing 100 without the suffix would look for joint 100.
  EXPECT_EQ(b.getSlotTarget(0, 100.0f)->first, 7);
  // Slot 1 does not exist; the lookup returns null, so callers must check the result before using
  // it.
  EXPECT_EQ(b.getSlotTarget(1, 7), nullptr);
  EXPECT_EQ(b.getSlotByIndex(1), nullptr);
  b.addMoveAndApplyInModel(0, 9, 50, false);
  // The requested 50 becomes 1 in the slot as well as in the model, so the two agree.
  EXPECT_EQ(b.getSlots()[0].moves[1], std::make_pair(9, 1.0f));
  EXPECT_EQ(Singleton<AgentModel>::getInstance().getJoint(9)->getAngle(), 1);
}

using ImprovedSlotDeathTest = ImprovedSlot;

TEST_F(ImprovedSlotDeathTest, BrokenFilesEndTheProcess) {
  std::string missing = testing::TempDir() + "no_such_slot.xml";
  EXPECT_EXIT(ImprovedSlotBehavior().parse(missing, true), testing::ExitedWithCode(1),
              "Cannot read behaviour file " + missing + "\n");
  // The element is never closed. Malformed XML ends with the same message as a missing file.
  std::string broken = writeFile("broken_slot.xml", "<behavior name='A' type='ImprovedSlotBehavior'>");
  EXPECT_EXIT(ImprovedSlotBehavior().parse(broken, true), testing::ExitedWithCode(1),
              "Cannot read behaviour file " + broken + "\n");
  std::string wrong = writeFile("wrong_slot.xml", "<behavior name='A' type='SlotBehavior'/>");
  EXPECT_EXIT(ImprovedSlotBehavior().parse(wrong, true), testing::ExitedWithCode(1),
              "D1, skills/ImprovedSlotBehavior\\(164\\): Invalid file type SlotBehavior\n");
  std::string noValue =
      writeFile("novalue_slot.xml", "<behavior name='A' type='ImprovedSlotBehavior'><constant value='1'/></behavior>");
  // Here the name of the constant is missing, not its value, and the message is the same.
  EXPECT_EXIT(ImprovedSlotBehavior().parse(noValue, true), testing::ExitedWithCode(1),
              "ImprovedSlotBehavior A: error loading constants.\n");
}

}  // namespace
