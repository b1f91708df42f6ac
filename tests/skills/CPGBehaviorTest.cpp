/*
 * Tests CPGBehavior from pattern text to joint targets. Behaviours are parsed from fixture files
 * or inline XML, started with init() at a set clock, and stepped with execute(); the resulting
 * targets are compared with Sine values computed directly. Further cases cover steering gains, the
 * limit of one step per clock value, the duration, malformed patterns and the ownership of
 * generators.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "geometry/Sine.h"
#include "skills/CPGBehavior.h"
#include "skills/MDLParser.h"
#include "SkillsFixture.h"
#include "support/RobotSetup.h"

namespace {

using skills_test::SkillsTest;
using testing_support::takeCycleText;

class Cpg : public SkillsTest {
 protected:
  static std::unique_ptr<CPGBehavior> fixture() {
    return std::unique_ptr<CPGBehavior>(dynamic_cast<CPGBehavior*>(MDLParser::parse("behaviours/Cpg.xml", true)));
  }
  // Parses body as a behaviour named c, the name that the expected messages contain. Standard
  // error is captured around parse() and handed out through err when it is given. gtest allows one
  // stderr capture at a time, so a caller must not have its own running.
  static std::unique_ptr<CPGBehavior> fromText(const std::string& body, std::string* err = nullptr) {
    auto doc = skills_test::docFromText("<behavior name='c' type='CPGBehavior'>" + body + "</behavior>");
    auto b = std::make_unique<CPGBehavior>();
    testing::internal::CaptureStderr();
    b->parse(doc.get());
    std::string out = testing::internal::GetCapturedStderr();
    if (err != nullptr) *err = out;
    return b;
  }
  // The expected value of a single term; a pattern with several terms is the sum of such values.
  static float sine(float amp, float period, float phase, float offset, float t, float gain) {
    return Sine(amp, period, phase, offset)(t, gain);
  }
};

TEST_F(Cpg, FileModelAndTransition) {
  auto b = fixture();
  EXPECT_EQ(b->getName(), "CpgFixture");
  EXPECT_FLOAT_EQ(b->getDelta(), 1.5f);  // a later "delta" wins
  const auto& patterns = b->getPatterns();
  ASSERT_EQ(patterns.size(), 4u);  // joints 0 and 22 are dropped
  EXPECT_EQ(patterns.count(6) + patterns.count(7) + patterns.count(8) + patterns.count(15), 4u);
  EXPECT_EQ(patterns.at(6)->getTerms().size(), 2u);
  EXPECT_EQ(b->getGains().at(6), Vector3f(-1, -1, -1));

  const auto& slots = b->getTransition().getSlots();
  ASSERT_EQ(slots.size(), 1u);
  EXPECT_EQ(slots[0].name, "slot");
  EXPECT_FLOAT_EQ(slots[0].delta, 0.2f);
  ASSERT_EQ(slots[0].moves.size(), 4u);
  const int joints[] = {6, 7, 8, 15};
  // Each transition move aims at the pattern's value at 0.02 s with gain 1, the pose one cycle
  // into the motion. Moves are expected in ascending joint order.
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(slots[0].moves[k].first, joints[k]);
    EXPECT_FLOAT_EQ(slots[0].moves[k].second, patterns.at(joints[k])->sum(0.02f, 1));
  }
  // Joint 6 has two terms: the sine around 5 and a constant -1.
  EXPECT_FLOAT_EQ(slots[0].moves[0].second, sine(10, 0.5f, 0, 5, 0.02f, 1) - 1);
  EXPECT_TRUE(b->getTransition().getSineCorrection());
  EXPECT_FLOAT_EQ(b->getTransition().getJointGains().at(6).getX(), 0.1f);
}

TEST_F(Cpg, SteeringGainsAndOffsets) {
  auto b = fixture();
  setClock(20);
  b->init();
  EXPECT_FLOAT_EQ(world().cpgStartTime, 20);
  b->setVar("SteerAngle", -0.2f);
  setClock(20.1f);
  b->execute();
  // Subtracted in float to repeat the rounding of a clock difference: near 20 adjacent floats are
  // about 2e-6 apart, so the result is not exactly 0.1f.
  const float t = 20.1f - 20.0f;
  const float e1 = std::exp(-1.0f);
  EXPECT_NEAR(target(6), sine(10, 0.5f, 0, 5, t, e1) - 1, 1e-4);  // left leg shrinks to e^-1
  EXPECT_NEAR(target(8), sine(4, 1, 0, 0, t, e1), 1e-4);
  EXPECT_NEAR(target(7), sine(10, 0.5f, 3.14159265f, 5, t, 1), 1e-4);  // right leg keeps full size
  EXPECT_EQ(target(15), -90);  // period 0: constant offset

  b->setVar("SteerAngle", 0.2f);
  // With Strength 0 the steering angle has no effect, so joint 7 keeps gain 1 although the angle
  // is now positive.
  b->setVar("Strength", 0);
  setClock(20.2f);
  b->execute();
  EXPECT_NEAR(target(7), sine(10, 0.5f, 3.14159265f, 5, 20.2f - 20.0f, 1), 1e-4);

  // AmpMod 0 removes the oscillation but leaves the offsets: joint 6 gets 5 - 1 = 4, joint 7 gets
  // 5 and joint 8 gets 0.
  b->setVar("AmpMod", 0);
  setClock(20.3f);
  b->execute();
  EXPECT_FLOAT_EQ(target(6), 4);  // the sum of the offsets
  EXPECT_FLOAT_EQ(target(7), 5);
  EXPECT_FLOAT_EQ(target(8), 0);
  EXPECT_EQ(target(0), 0);
}

TEST_F(Cpg, OncePerClockValueAndInitKeepsLastExecution) {
  auto b = fixture();
  setClock(30);
  b->init();
  // Discards text left from before, so that the counts below cover just the steps that follow.
  takeCycleText();
  b->execute();
  b->execute();
  EXPECT_EQ(count(takeCycleText(), "(lle3 "), 1);
  b->init();  // restarted in the cycle it last ran: the next step is in the next cycle
  b->execute();
  EXPECT_EQ(count(takeCycleText(), "(lle3 "), 0);
  setClock(30.02f);
  b->execute();
  EXPECT_EQ(count(takeCycleText(), "(lle3 "), 1);
}

TEST_F(Cpg, DeltaAndFinished) {
  // Without a delta the behaviour is finished as soon as it starts. The fixture's delta of 1.5
  // started at clock 5 ends at 6.5, so 6.48 is still running.
  auto none = fromText("<patterns>2: 1 1 0 0;</patterns>");
  setClock(5);
  none->init();
  EXPECT_TRUE(none->finished());
  auto b = fixture();
  b->init();
  setClock(6.48f);
  EXPECT_FALSE(b->finished());
  setClock(6.5f);
  EXPECT_TRUE(b->finished());
}

TEST_F(Cpg, EmptyAndMalformedPatternText) {
  std::string err;
  // Empty and blank pattern elements are valid: they add nothing and print no message.
  EXPECT_TRUE(fromText("<patterns/><patterns> \n\t </patterns>", &err)->getPatterns().empty());
  EXPECT_EQ(err, "");
  // Parsing stops at the first bad pattern but keeps those completed before it. In the first case
  // joint 2 is kept, joint 3 fails at "zero" and joint 4 is never reached, so one pattern remains.
  // In the second case the bad second term also discards the good first term of the same joint.
  struct Case {
    const char* text;
    std::size_t patterns;
  } cases[] = {
      {"2: 1 1 0 0; 3: 1 1 zero 0; 4: 1 1 0 0;", 1},
      {"2: 1 1 0 0, 5 1 0", 0},
      {"2: 1 1 0 0; 3: 2 2 0 0", 2},  // only the final ';' missing
      {"2 1 1 0 0;", 0},
      {"x: 1 1 0 0;", 0},
      {"2:", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto b = fromText(std::string("<patterns>") + c.text + "</patterns>", &err);
    EXPECT_EQ(b->getPatterns().size(), c.patterns);
    EXPECT_NE(err.find("CPG behaviour c:"), std::string::npos) << err;
  }
  testing::internal::CaptureStderr();
  std::unique_ptr<Behavior> bad(MDLParser::parse("behaviours/BadPattern.xml", true));
  err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(dynamic_cast<CPGBehavior&>(*bad).getPatterns().size(), 1u);
  EXPECT_NE(err.find("BadPattern"), std::string::npos);
}

TEST_F(Cpg, SetPatternOwnsAndReplaces) {
  CPGBehavior b("named");
  // A behaviour built by name starts with 22 entries, and a joint without a generator holds null,
  // so at(3) is valid but empty.
  EXPECT_EQ(b.getPatterns().size(), 22u);
  EXPECT_EQ(b.getPatterns().at(3), nullptr);
  auto* g1 = new PatternGenerator<float, float>();
  // Period 0 makes a term constant, so this generator yields 7 at any time.
  g1->addTerm(new Sine(1, 0, 0, 7));
  b.setPattern(3, g1, 0.3f, -1, -1);
  auto* g2 = new PatternGenerator<float, float>();
  g2->addTerm(new Sine(1, 0, 0, 8));
  b.setPattern(3, g2, -1, -1, -1);  // the replaced generator is freed
  EXPECT_EQ(b.getPatterns().at(3), g2);
  b.setPattern(0, new PatternGenerator<float, float>(), 1, 1, 1);   // ignored and freed
  b.setPattern(22, new PatternGenerator<float, float>(), 1, 1, 1);  // ignored and freed
  EXPECT_EQ(b.getPatterns().at(0), nullptr);
  EXPECT_EQ(b.getGains().at(0), Vector3f(-1, -1, -1));
  // Calling a generator returns one value per term, whereas sum() adds them up; without terms the
  // result is empty.
  std::vector<float> values = (*g2)(0.5f, 1);
  EXPECT_EQ(values, std::vector<float>{8});
  PatternGenerator<float, float> empty;
  EXPECT_TRUE(empty(1, 1).empty());
}

}  // namespace
