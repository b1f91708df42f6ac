/*
 * Checks how a StepBehavior turns step text into steps and then plays them against the game clock.
 * Parsing tests read text through fromText or a behaviour file and compare the resulting moves,
 * speeds, waits and mode values, along with what was reported on stderr. Playback tests set joint
 * angles and game time on the shared robot state, call init and then execute, and watch
 * getCurrentStep. The clock has to move between executes, because a repeat at the same game time
 * changes nothing.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "skills/MDLParser.h"
#include "skills/StepBehavior.h"
#include "SkillsFixture.h"
#include "support/RobotSetup.h"

namespace {

using skills_test::SkillsTest;
using testing_support::takeCycleText;

// Adds step parsing and clock control to the shared skills fixture.
class Steps : public SkillsTest {
 protected:
  // Reads step text; `err` receives what the reader wrote on stderr.
  static StepBehavior fromText(const std::string& text, std::string* err = nullptr) {
    // The wrapper names the behaviour s, which is the name the error reports are matched against
    // further down.
    auto doc = skills_test::docFromText("<behavior name='s' type='StepBehavior'><steps>" + text + "</steps></behavior>");
    StepBehavior b;
    // GoogleTest allows one stderr capture at a time, so fromText must not be called while a test
    // holds its own capture.
    testing::internal::CaptureStderr();
    b.parse(doc.get());
    std::string out = testing::internal::GetCapturedStderr();
    if (err != nullptr) *err = out;
    return b;
  }
  static void setGameTime(float t) { world().gameTime = t; }
};

TEST_F(Steps, FileWithWaitStep) {
  std::unique_ptr<StepBehavior> b(dynamic_cast<StepBehavior*>(MDLParser::parse("behaviours/Step.xml", true)));
  ASSERT_TRUE(b);
  const auto& steps = b->getSteps();
  ASSERT_EQ(steps.size(), 3u);
  using M = std::vector<std::pair<int, float>>;
  EXPECT_EQ(steps[0].moves, (M{{3, -20}, {5, -15}, {7, 40}, {9, -60}, {15, -90}, {17, -10}}));
  EXPECT_EQ(steps[0].speeds, (M{{3, 3}, {5, 3}, {7, 100}, {9, 100}, {15, 2}, {17, 2}}));
  // A wait of -1 marks a step without a pause, while the pause step below has a wait and no moves.
  EXPECT_EQ(steps[0].wait, -1);
  EXPECT_EQ(steps[0].mode, 1);
  EXPECT_EQ(steps[0].tolerance, 5);
  EXPECT_EQ(steps[0].pow, 80);
  EXPECT_FLOAT_EQ(steps[0].addPow, 0.2f);
  EXPECT_TRUE(steps[1].moves.empty());
  EXPECT_EQ(steps[1].wait, 3);
  EXPECT_EQ(steps[2].moves, (M{{3, 0}, {5, 0}, {7, 0}, {15, -80}, {17, 0}}));
  EXPECT_EQ(steps[2].mode, 0);
  EXPECT_FLOAT_EQ(steps[2].tolerance, 1.5f);
  EXPECT_EQ(steps[2].pow, 100);
  EXPECT_FLOAT_EQ(steps[2].addPow, 0.05f);
}

TEST_F(Steps, Grammar) {
  using M = std::vector<std::pair<int, float>>;
  // Reads as joint 2 to 10 at speed 5, then after the underscore mode 1, tolerance 2, pow 50 and
  // addPow 0.3.
  StepBehavior a = fromText("2=10:5_1:2:50:0.3;");
  ASSERT_EQ(a.getSteps().size(), 1u);
  const auto& s = a.getSteps()[0];
  EXPECT_EQ(s.moves, (M{{2, 10}}));
  EXPECT_EQ(s.speeds, (M{{2, 5}}));
  EXPECT_EQ(s.mode, 1);
  EXPECT_EQ(s.tolerance, 2);
  EXPECT_EQ(s.pow, 50);
  EXPECT_FLOAT_EQ(s.addPow, 0.3f);

  StepBehavior b = fromText("2=10_1, 3=20;");  // the last entry's mode values count
  // 2=10_1 asks for mode 1, but 3=20 has no mode part, so the step falls back to mode 0 and still
  // keeps both moves.
  EXPECT_EQ(b.getSteps().at(0).mode, 0);
  EXPECT_EQ(b.getSteps()[0].moves.size(), 2u);

  StepBehavior c = fromText(" 5 = 1 : 2 ,\n 5=3:4 ; 2=1_0:7;");  // a later entry of a joint wins
  ASSERT_EQ(c.getSteps().size(), 2u);
  EXPECT_EQ(c.getSteps()[0].moves, (M{{5, 3}}));
  EXPECT_EQ(c.getSteps()[0].speeds, (M{{5, 4}}));
  EXPECT_EQ(c.getSteps()[1].tolerance, 7);

  // Joint 23 ends a step wherever it stands, so 2=1 and 3=4 become separate steps although only a
  // comma divides them. Joint -1 yields no move, which leaves the last step with just its wait of
  // 0.5.
  StepBehavior d = fromText("23=1; 2=1, 23=0, 3=4; -1=5, 22=0.5;");
  ASSERT_EQ(d.getSteps().size(), 3u);  // the first step is dropped, 23 closes the second
  EXPECT_EQ(d.getSteps()[0].moves, (M{{2, 1}}));
  EXPECT_EQ(d.getSteps()[1].moves, (M{{3, 4}}));
  EXPECT_TRUE(d.getSteps()[2].moves.empty());
  EXPECT_EQ(d.getSteps()[2].wait, 0.5f);
}

// Reading stops at the first error and drops the step being read together with all that follows:
// in the first row 4=x also costs 5=1 and 6=7, leaving one step. Trailing blanks and empty text
// are not errors.
TEST_F(Steps, MalformedTextStopsAndKeepsWhatIsComplete) {
  struct Case {
    const char* text;
    std::size_t steps;
    bool reported;
  } cases[] = {
      {"2=10, 3=20; 4=x, 5=1; 6=7;", 1, true},
      {"2=10, 3=20", 1, true},  // only the final ';' missing
      {"2=10; 3=20_1:", 1, true},
      {"2=10:", 0, true},
      {"abc", 0, true},
      {"2", 0, true},
      {"2=1;  \n ", 1, false},
      {"", 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string err;
    StepBehavior b = fromText(c.text, &err);
    EXPECT_EQ(b.getSteps().size(), c.steps);
    EXPECT_EQ(err.empty(), !c.reported) << err;
    if (c.reported) {
      EXPECT_NE(err.find("Step behaviour s:"), std::string::npos) << err;
    }
  }
  testing::internal::CaptureStderr();
  std::unique_ptr<Behavior> bad(MDLParser::parse("behaviours/BadStep.xml", true));
  std::string err = testing::internal::GetCapturedStderr();
  // The reference cast throws if the parser built some other behaviour type, so a wrong type
  // cannot pass unnoticed.
  EXPECT_EQ(dynamic_cast<StepBehavior&>(*bad).getSteps().size(), 1u);
  EXPECT_NE(err.find("BadStep"), std::string::npos);
}

// The text asks for 3 seconds, but the pause entered at time 1 is over just after time 3.
TEST_F(Steps, WaitIsCutAfterTwoSeconds) {
  StepBehavior b = fromText("2=0; 22=3; 3=0;");
  setGameTime(1);
  b.init();
  b.execute();  // step 0: joint 2 at its target
  EXPECT_EQ(b.getCurrentStep(), 1);
  // 2.98 and 3.02 lie on either side of the limit, so float rounding at exactly 3.0 cannot decide
  // the result.
  for (float t : {1.02f, 2.0f, 2.98f}) {
    setGameTime(t);
    b.execute();
    EXPECT_EQ(b.getCurrentStep(), 1) << t;
  }
  setGameTime(3.02f);
  b.execute();
  EXPECT_EQ(b.getCurrentStep(), 2);
}

TEST_F(Steps, ToleranceTargetsAndControllers) {
  StepBehavior b = fromText("7=40:3; 7=179:4_1:2.5:60:0.7;");
  setAngle(7, 38);
  setGameTime(1);
  b.init();
  // Discards commands already queued, so that the counts below cover a single execute.
  takeCycleText();
  b.execute();
  EXPECT_EQ(b.getCurrentStep(), 0);  // 2 degrees off, tolerance 1.5
  EXPECT_EQ(target(7), 40);
  EXPECT_EQ(control().maxSpeeds[7], 3);
  EXPECT_EQ(control().fastGain, 100);
  std::string pid = takeCycleText();
  EXPECT_EQ(count(pid, "(rle3 "), 1);
  EXPECT_EQ(count(pid, "(he1 "), 0);  // commit leaves the head alone

  // 0.8 degrees off is inside the 1.5 that applies when the text gives no tolerance.
  setAngle(7, 40.8f);
  setGameTime(1.02f);
  b.execute();
  EXPECT_EQ(b.getCurrentStep(), 1);

  // 179 minus -179 is 358, which wraps to -2. Without normalising, the step would never count as
  // reached.
  setAngle(7, -179);  // 2 degrees away once normalised, tolerance 2.5
  setGameTime(1.04f);
  takeCycleText();
  b.execute();
  EXPECT_EQ(b.getCurrentStep(), 2);
  EXPECT_EQ(target(7), 179);
  EXPECT_EQ(control().maxSpeeds[7], 4);
  EXPECT_EQ(control().fastGain, 60);
  EXPECT_FLOAT_EQ(control().fastOffset, 0.7f);
  EXPECT_EQ(count(takeCycleText(), "(he1 "), 1);  // the fast controller drives all joints
}

TEST_F(Steps, FrozenGameTimeFreezesTheBehaviour) {
  StepBehavior b = fromText("7=40; 8=-10;");
  setAngle(7, 40);
  setGameTime(4);
  b.init();
  b.execute();
  EXPECT_EQ(b.getCurrentStep(), 1);
  // A marker value: an execute that really ran step 1 would overwrite it with -10.
  control().targets[8] = 123;
  b.execute();
  b.execute();
  EXPECT_EQ(b.getCurrentStep(), 1);
  EXPECT_EQ(target(8), 123);
}

// finished may be polled repeatedly, yet it logs once per run, and init allows the next line. Two
// runs therefore give two lines.
TEST_F(Steps, OneFinishedLinePerRun) {
  StepBehavior b = fromText("7=40;");
  b.setName("Catch");
  setAngle(7, 40);
  setGameTime(2);
  b.init();
  testing::internal::CaptureStderr();
  EXPECT_FALSE(b.finished());
  b.execute();
  EXPECT_TRUE(b.finished());
  EXPECT_TRUE(b.finished());
  EXPECT_TRUE(b.finished());
  b.init();
  EXPECT_FALSE(b.finished());
  // Moving the clock keeps the second run clear of the rule that a frozen game time does nothing.
  setGameTime(2.02f);
  b.execute();
  EXPECT_TRUE(b.finished());
  // The whole capture is compared, so any additional stderr output fails the test too.
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "D1, skills/StepBehavior(252): Catch is finished\nD1, skills/StepBehavior(252): Catch is finished\n");
}

}  // namespace
