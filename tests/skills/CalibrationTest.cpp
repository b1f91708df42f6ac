/*
 * Tests the short behaviours SlotStop and BeamBehavior and two calibration behaviours. The
 * calibration tests mark body parts as seen at chosen relative positions, step the behaviour over
 * a simulated clock and check the sample counts and the error written to the world state. A
 * sub-behaviour parsed from a file runs along with the sampling. The world state and agent model
 * are shared between tests, so the fixture sets and restores what it changes.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "skills/BeamBehavior.h"
#include "skills/CalibrationBehavior.h"
#include "skills/CalibrationBehaviorV2.h"
#include "skills/MDLParser.h"
#include "skills/SlotBehavior.h"
#include "skills/SlotStop.h"
#include "SkillsFixture.h"
#include "support/RobotSetup.h"

namespace {

using skills_test::SkillsTest;
using testing_support::takeCycleText;

class SmallBehaviours : public SkillsTest {};

TEST_F(SmallBehaviours, SlotStopHoldsTheTargetsForItsDuration) {
  SlotStop stop(0.1f);
  EXPECT_EQ(stop.getName(), "Stop");
  EXPECT_TRUE(stop.getSineCorrection());
  ASSERT_EQ(stop.getNumberOfSlots(), 1);
  EXPECT_EQ(stop.getSlots()[0].name, "slot");
  EXPECT_TRUE(stop.getSlots()[0].moves.empty());

  // The slot has no moves, so this earlier target must come through the whole stop unchanged.
  control().targets[6] = 33;
  setClock(10);
  stop.init();
  // Six steps run at 10.00 to 10.10. finished() is checked before each one, so it must stay false
  // until the step at the full 0.1 s has been executed. Each time is computed afresh in double, so
  // rounding does not add up.
  for (int c = 0; c <= 5; ++c) {
    EXPECT_FALSE(stop.finished()) << c;
    setClock(static_cast<float>(10.0 + 0.02 * c));
    stop.execute();
  }
  EXPECT_TRUE(stop.finished());  // after the step at 10.10
  EXPECT_EQ(target(6), 33);
}

TEST_F(SmallBehaviours, BeamBehaviourBeamsAndRelaxes) {
  BeamBehavior beam("BeamBehavior");
  beam.setBeamPos(Vector3f(-3, 1, 90));
  control().targets[9] = 40;
  beam.init();
  beam.execute();
  std::string text = takeCycleText();
  // The y coordinate changes sign on its way into the beam command: 1 is sent as -1.
  EXPECT_EQ(count(text, "(beam -3 -1 90)"), 1);
  for (int j = 0; j <= 21; ++j) {
    EXPECT_EQ(control().maxSpeeds[j], 0.5f) << j;
    EXPECT_EQ(target(j), 0) << j;
  }
  EXPECT_EQ(count(text, "(rle4 "), 1);
  EXPECT_TRUE(beam.finished());
}

// Puts the first perception at clock 100 and starts with a zero error and none of the four
// calibration parts seen. The fixture owns the sub-behaviour; the calibration behaviours receive a
// plain pointer, and as locals of a test they are gone before it is freed.
class Calibration : public SkillsTest {
 protected:
  void SetUp() override {
    SkillsTest::SetUp();
    sub.reset(dynamic_cast<SlotBehavior*>(MDLParser::parse("behaviours/Zero.xml", true)));
    world().startTime = 100;
    world().calibrationError = Vector3f(0, 0, 0);
    // The world state holds this as an owning raw pointer, so the old object is deleted before it
    // is replaced.
    delete world().beamPosition;
    world().beamPosition = new Vector3f(-0.32f, 0.52f, 66);
    seeNothing();
  }
  void TearDown() override {
    delete world().beamPosition;
    // The next SetUp() deletes this pointer again, so it must be null by then.
    world().beamPosition = nullptr;
    // The agent model is a singleton, so a robot type set by one test would otherwise carry over
    // to the next.
    Singleton<AgentModel>::getInstance().robotType = 0;
  }
  static void seeNothing() {
    Player* me = world().getMe();
    for (MobileObject* p : {&me->leftFoot, &me->rightFoot, &me->leftLowerArm, &me->rightLowerArm}) p->seen = false;
  }
  static void see(MobileObject& part, Vector3f rel) {
    part.seen = true;
    part.relativePosition = rel;
  }
  // One cycle at dt seconds after the first perception.
  static void cycle(CalibrationBehaviorV2& c, double dt) {
    setClock(static_cast<float>(100.0 + dt));
    c.execute();
  }
  std::unique_ptr<SlotBehavior> sub;
};

TEST_F(Calibration, RobotTypesOneAndThreeAreNeverCalibrated) {
  Singleton<AgentModel>::getInstance().robotType = 1;
  CalibrationBehaviorV2 c("Calibration", sub.get());
  EXPECT_TRUE(c.finished());
  // A non-zero error shows that init() and execute() leave the stored value alone for this robot
  // type.
  world().calibrationError = Vector3f(1, 2, 3);
  c.init();
  cycle(c, 0.1);
  EXPECT_TRUE(c.finished());
  EXPECT_EQ(world().calibrationError, Vector3f(1, 2, 3));
  EXPECT_EQ(takeCycleText(), "");  // finished: nothing runs
}

TEST_F(Calibration, BeamsWithTheStartRotationThenSamples) {
  CalibrationBehaviorV2 c("Calibration", sub.get());
  c.init();
  Player* me = world().getMe();
  see(me->leftFoot, Vector3f(0.36f, 0.05f, -0.39f));
  takeCycleText();
  cycle(c, 0.1);  // the sub-behaviour's first init switches the beam off again
  EXPECT_EQ(count(takeCycleText(), "(beam"), 0);
  cycle(c, 0.12);
  EXPECT_EQ(count(takeCycleText(), "(beam -0.32 -0.52 66)"), 1);
  EXPECT_EQ(c.getSampleCount(0), 0);

  // Between 0.6 s and 1.1 s: no new beam switch and no samples.
  sub->disableBeam();
  cycle(c, 0.8);
  EXPECT_EQ(takeCycleText().find("(beam"), std::string::npos);
  EXPECT_EQ(c.getSampleCount(0), 0);

  cycle(c, 1.12);
  EXPECT_EQ(c.getSampleCount(0), 1);
  EXPECT_EQ(c.getSampleCount(1), 0);  // not seen
  // A sample is the seen position minus the part's nominal position: 0.36 - 0.356548 = 0.003452,
  // 0.05 - 0.055 = -0.005 and -0.39 + 0.391023 = 0.001023.
  Vector3f sum = c.getSampleSum(0);
  EXPECT_NEAR(sum.x, 0.003452, 1e-6);
  EXPECT_NEAR(sum.y, -0.005, 1e-6);
  EXPECT_NEAR(sum.z, 0.001023, 1e-6);

  // A restart clears counts and sums.
  c.init();
  EXPECT_EQ(c.getSampleCount(0), 0);
  EXPECT_EQ(c.getSampleSum(0), Vector3f(0, 0, 0));
}

TEST_F(Calibration, NoBeamWithoutABeamPosition) {
  delete world().beamPosition;
  world().beamPosition = nullptr;
  CalibrationBehaviorV2 c("Calibration", sub.get());
  c.init();
  takeCycleText();
  cycle(c, 0.1);
  cycle(c, 0.12);
  EXPECT_EQ(takeCycleText().find("(beam"), std::string::npos);
}

TEST_F(Calibration, FiftySamplesPerGroupAndClampedMeans) {
  CalibrationBehaviorV2 c("Calibration", sub.get());
  c.init();
  Player* me = world().getMe();
  // Means: x 0.02 over all groups is clamped to 0.005; y -0.001 and z 0.002 stay.
  see(me->leftFoot, Vector3f(0.356548f + 0.02f, 0.055f - 0.001f, -0.391023f));
  see(me->rightFoot, Vector3f(0.356548f + 0.02f, -0.055f - 0.001f, -0.391023f));
  see(me->leftLowerArm, Vector3f(0.149673f + 0.02f, 0.098f, 0.0344273f + 0.002f));
  double dt = 1.2;
  for (int k = 0; k < 60; ++k) cycle(c, dt += 0.02);
  EXPECT_FALSE(c.finished());  // the right lower arm has no sample yet
  // Hides the other three parts, so that from here on the right lower arm alone decides when
  // calibration finishes.
  seeNothing();
  see(me->rightLowerArm, Vector3f(0.149673f + 0.02f, -0.098f, 0.0344273f + 0.002f));
  for (int k = 0; k < 49; ++k) cycle(c, dt += 0.02);
  EXPECT_EQ(c.getSampleCount(3), 49);
  EXPECT_FALSE(c.finished());
  // The world's error stays untouched until the last group is complete; with 49 samples nothing
  // has been written yet.
  EXPECT_EQ(world().calibrationError, Vector3f(0, 0, 0));
  cycle(c, dt += 0.02);
  EXPECT_TRUE(c.finished());
  Vector3f e = world().calibrationError;
  EXPECT_FLOAT_EQ(e.x, 0.005f);
  EXPECT_NEAR(e.y, -0.001, 1e-6);
  EXPECT_NEAR(e.z, 0.002, 1e-6);
  cycle(c, dt += 0.02);
  EXPECT_EQ(c.getSampleCount(3), 50);  // finished: no more samples
}

TEST_F(Calibration, SubBehaviourIsStartedAndRestarted) {
  CalibrationBehaviorV2 c("Calibration", sub.get());
  c.init();
  // The old target of 50 differs from the measured angle of 20. Getting 20 shows that the
  // sub-behaviour starts from the measured angle.
  control().targets[2] = 50;
  setAngle(2, 20);
  cycle(c, 2.0);  // first cycle: init, then execute at elapsed 0
  EXPECT_NEAR(target(2), 20, 1e-4);
  // The clock continues from the first cycle in 0.02 s steps until the sub-behaviour has run
  // through.
  double dt = 2.0;
  while (!sub->finished()) cycle(c, dt += 0.02);
  EXPECT_EQ(sub->getCurrentSlot(), 1);
  cycle(c, dt += 0.02);  // restarted and executed in the same cycle
  EXPECT_EQ(sub->getCurrentSlot(), 0);
  EXPECT_FALSE(sub->finished());
}

}  // namespace

namespace {

class OldCalibration : public Calibration {};

TEST_F(OldCalibration, FortySamplesPerPartAndOneStoredResult) {
  // A static flag shared by the whole process. It is set again here because a calibration finished
  // earlier would have used it up.
  CalibrationBehavior::firstFinish = true;
  CalibrationBehavior c("Calibration", sub.get());
  c.init();
  Player* me = world().getMe();
  see(me->leftFoot, Vector3f(0.36f, 0.05f, -0.39f));
  setClock(100.6f);  // too early to sample
  c.execute();
  EXPECT_EQ(c.getFootCount(), 0);
  double dt = 0.7;
  for (int k = 0; k < 45; ++k) {
    setClock(static_cast<float>(100.0 + (dt += 0.02)));
    c.execute();
  }
  // Feet go on counting past 40, since calibration also needs 40 arm samples before it is
  // finished.
  EXPECT_EQ(c.getFootCount(), 45);
  EXPECT_EQ(c.getArmCount(), 0);  // the arm was not seen
  EXPECT_FALSE(c.finished());
  see(me->leftLowerArm, Vector3f(0.15f, 0.1f, 0.04f));
  for (int k = 0; k < 39; ++k) {
    setClock(static_cast<float>(100.0 + (dt += 0.02)));
    c.execute();
  }
  EXPECT_FALSE(c.finished());
  // A marker value that must be replaced when the 40th arm sample completes the calibration.
  world().firstCalibrationError = Vector3f(9, 9, 9);
  setClock(static_cast<float>(100.0 + (dt += 0.02)));
  c.execute();
  EXPECT_EQ(c.getArmCount(), 40);
  EXPECT_TRUE(c.finished());
  Vector3f stored = world().firstCalibrationError;
  EXPECT_EQ(stored, c.getAbsCalibrationError());
  EXPECT_FALSE(stored == Vector3f(9, 9, 9));

  // Only the first finish in the process stores its result.
  world().firstCalibrationError = Vector3f(1, 1, 1);
  EXPECT_TRUE(c.finished());
  EXPECT_EQ(world().firstCalibrationError, Vector3f(1, 1, 1));
}

TEST_F(OldCalibration, AbsoluteErrorByRobotType) {
  CalibrationBehavior c("Calibration", sub.get());
  // The foot error's y of -0.01 lies outside the limit and is expected as -0.005. Type 4 differs
  // from types 0 and 2 in x alone, and type 1 gets a zero error.
  c.setErrors(Vector3f(0.001f, -0.01f, 0), Vector3f(0, 0, 0.004f));
  struct Case {
    unsigned type;
    Vector3f expected;
  } cases[] = {{0, Vector3f(0.001f, -0.005f, -0.001f)},
               {2, Vector3f(0.001f, -0.005f, -0.001f)},
               {4, Vector3f(0.005f, -0.005f, -0.001f)},
               {1, Vector3f(0, 0, 0)}};
  for (const Case& k : cases) {
    Singleton<AgentModel>::getInstance().robotType = k.type;
    Vector3f e = c.getAbsCalibrationError();
    EXPECT_NEAR(e.x, k.expected.x, 1e-7) << k.type;
    EXPECT_NEAR(e.y, k.expected.y, 1e-7) << k.type;
    EXPECT_NEAR(e.z, k.expected.z, 1e-7) << k.type;
  }
}

}  // namespace
