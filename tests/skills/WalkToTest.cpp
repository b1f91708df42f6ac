// The walk-to-target wrapper around the pattern-generator walk, and the
// shipped pattern file it steers.
#include <gtest/gtest.h>

#include <cmath>

#include "geometry/Angle.h"
#include "geometry/Sine.h"
#include "geometry/Singleton.h"
#include "skills/CPGBehavior.h"
#include "skills/WalkTo.h"
#include "support/RobotSetup.h"
#include "world/Player.h"
#include "world/WorldState.h"

namespace {

// The world state is a singleton that outlives a single test, so SetUp writes anew the fields that
// the tests change, among them the ball, the feet centre and the heading. With the feet at the
// origin and heading 0, a target's PosX is its distance straight ahead.
class WalkToTest : public testing::Test {
 protected:
  void SetUp() override {
    testing_support::loadRobot(0);
    WorldState& ws = world();
    ws.deltaTime = 0.02f;
    ws.clockTime = 5;
    ws.myPosition = Vector(0, 0);
    ws.feetCenter = Vector(0, 0);
    ws.ballPosition = Vector(3, 0);
    ws.getMe()->orientation = 0;
  }
  void TearDown() override { testing_support::takeCycleText(); }
  static WorldState& world() { return Singleton<WorldState>::getInstance(); }

  // The amplitude factor of one cycle toward a target at distance d ahead.
  static float amplitudeAt(WalkTo& w, float d) {
    w.setVar("PosX", d);
    w.setVar("PosY", 0);
    w.execute();
    // The fallback of -1 lies outside the expected amplitudes, so a cycle that set no AmpMod fails
    // the comparison.
    return w.walk->getVar("AmpMod", -1);
  }
};

TEST_F(WalkToTest, BrakingTable) {
  WalkTo w;
  EXPECT_EQ(w.getName(), "WalkTo");
  w.init();
  EXPECT_EQ(w.brakeProgress, 0);
  // The two plateau values add up to 0.3: they are 0.3 times the logistic function at +4 (0.98201)
  // and at -4 (0.01799), so neither full speed nor a full stop is quite reached.
  EXPECT_NEAR(amplitudeAt(w, 2), 0.2946041f, 1e-6);
  EXPECT_EQ(w.walk->getVar("Strength", 0), 2.5f);
  EXPECT_NEAR(amplitudeAt(w, 0), 0.0053959f, 1e-6);
  EXPECT_EQ(w.brakeProgress, 1);
  // Released only at the braking distance.
  EXPECT_NEAR(amplitudeAt(w, 0.4f), 0.0053959f, 1e-6);
  EXPECT_NEAR(amplitudeAt(w, 0.4012f), 0.2946041f, 1e-6);
  EXPECT_EQ(w.brakeProgress, 0);

  // Half-way: sigma 0.5.
  w.setVar("BrakeDistance", 1);
  w.setVar("StartSpeed", 0.8f);
  w.setVar("TargetSpeed", 0.2f);
  w.setVar("DivFactor", 2);
  // The call before released the brake, so progress is freshly 1 - 0.5 / 1 = 0.5. The amplitude is
  // then the mean of 0.8 and 0.2 divided by DivFactor 2, which is 0.25.
  EXPECT_NEAR(amplitudeAt(w, 0.5f), (0.8 + 0.2) / 2 / 2, 1e-6);

  // The progress of the closest point holds while moving back out.
  WalkTo v;
  v.init();
  amplitudeAt(v, 0.1f);
  const float held = v.brakeProgress;
  EXPECT_NEAR(held, 1 - 0.1 / 0.4012, 1e-6);
  // Taken alone, 0.3 m would give a progress of about 0.25; the 0.75 reached at 0.1 m has to stay.
  amplitudeAt(v, 0.3f);
  EXPECT_EQ(v.brakeProgress, held);

  // A zero divisor or a variable that is not a number reads as its default.
  v.setVar("DivFactor", 0);
  v.setVar("StartSpeed", NAN);
  // Distance 3 is beyond the braking distance, which also drops the progress held above.
  EXPECT_NEAR(amplitudeAt(v, 3), 0.2946041f, 1e-6);
}

TEST_F(WalkToTest, SteeringAndDefaultTarget) {
  WalkTo w;
  w.init();
  // No target given: the ball, straight ahead.
  w.execute();
  EXPECT_NEAR(w.walk->getVar("SteerAngle", -1), 0, 1e-7);
  EXPECT_NEAR(w.walk->getVar("AmpMod", -1), 0.2946041f, 1e-6);
  world().ballPosition = Vector(0.1f, 0);
  w.execute();
  EXPECT_LT(w.walk->getVar("AmpMod", -1), 0.05f);

  // A target to the left of the heading, measured from the feet centre.
  world().getMe()->orientation = 30;
  world().feetCenter = Vector(1, 1);
  w.setVar("PosX", 2);
  w.setVar("PosY", 2);
  w.execute();
  EXPECT_NEAR(w.walk->getVar("SteerAngle", -1), Deg2Rad(15), 1e-5);
  // From the feet centre (1, 1) this target lies at 180 degrees, and 180 - 30 = 150. From
  // myPosition, still (0, 0), it would be 90 - 30 = 60. The target (2, 2) cannot tell the two
  // origins apart, as it lies at 45 degrees from both.
  w.setVar("PosX", 0);
  w.setVar("PosY", 1);
  w.execute();
  EXPECT_NEAR(w.walk->getVar("SteerAngle", -1), Deg2Rad(150), 1e-5);
  EXPECT_TRUE(std::isfinite(w.walk->getVar("AmpMod", -1)));
}

TEST_F(WalkToTest, ShippedPatternFile) {
  WalkTo w;
  auto* cpg = dynamic_cast<CPGBehavior*>(w.walk.get());
  ASSERT_NE(cpg, nullptr);
  EXPECT_EQ(cpg->getName(), "Walk");
  EXPECT_FLOAT_EQ(cpg->getDelta(), 0.25f);
  struct Row {
    int joint;
    float a, p, ph, o;
  };
  // Joints 6 to 11, 14 and 15 come in pairs whose phases differ by pi, while 4 and 5, and likewise
  // 12 and 13, share one phase.
  const Row rows[14] = {{2, 0, 1, 0, 0},
                        {3, 0, 1, 0, 0},
                        {14, 56.1017667008f, 0.25f, 3.141592653588f, -90},
                        {15, 56.1017667008f, 0.25f, 6.283185307178f, -90},
                        {4, 1.44255388625f, 0.25f, 1.570796326798f, 0},
                        {5, 1.44255388625f, 0.25f, 1.570796326798f, 0},
                        {6, 60, 0.25f, 0, 28.4425898071f},
                        {7, 60, 0.25f, 3.141592653588f, 28.4425898071f},
                        {12, 1.44255388625f, 0.25f, 4.712388980388f, 0},
                        {13, 1.44255388625f, 0.25f, 4.712388980388f, 0},
                        {8, -36.5379933075f, 0.25f, 1.124904133098f, -46.3330531432f},
                        {9, -36.5379933075f, 0.25f, 4.266496786688f, -46.3330531432f},
                        {10, 37.3951914188f, 0.25f, 2.141488952088f, 31.906596934f},
                        {11, 37.3951914188f, 0.25f, 5.283081605678f, 31.906596934f}};
  const auto& patterns = cpg->getPatterns();
  // The size check together with the lookup of 14 distinct joints rules out patterns for further
  // joints.
  ASSERT_EQ(patterns.size(), 14u);
  for (const Row& r : rows) {
    ASSERT_EQ(patterns.count(r.joint), 1u) << r.joint;
    const auto& terms = patterns.at(r.joint)->getTerms();
    ASSERT_EQ(terms.size(), 1u);
    const auto* s = dynamic_cast<const Sine*>(terms[0]);
    ASSERT_NE(s, nullptr);
    EXPECT_FLOAT_EQ(s->amplitude, r.a) << r.joint;
    EXPECT_FLOAT_EQ(s->period, r.p) << r.joint;
    EXPECT_FLOAT_EQ(s->phase, r.ph) << r.joint;
    EXPECT_FLOAT_EQ(s->offset, r.o) << r.joint;
  }
  // Runs and restarts its pattern without trouble.
  w.init();
  // 30 cycles of 0.02 s make 0.6 s, more than two periods of 0.25 s.
  for (int k = 0; k < 30; ++k) {
    world().clockTime += 0.02f;
    w.execute();
  }
}

}  // namespace
