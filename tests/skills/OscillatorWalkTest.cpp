// The oscillator walks: TFSWalk (ramps, commands, modes and the cycle),
// Walk, and the oscillator skill base through a test-only subclass.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "geometry/Angle.h"
#include "geometry/Singleton.h"
#include "geometry/TFSOscillator.h"
#include "physics/AgentModel.h"
#include "skills/TFSSkill.h"
#include "skills/TFSWalk.h"
#include "skills/Walk.h"
#include "support/JointCommand.h"
#include "support/RobotSetup.h"
#include "world/Player.h"
#include "world/WorldState.h"

namespace {

using Command = JointCommand;

// The defaults of the walk-tuning record that the tuning harness writes.
const double kTuning[12] = {0.375123308925, 0.2, 0.305, 30, 15, 0, 14, 14, 7, 0.125, 160, 45};

class OscillatorWalks : public testing::Test {
 protected:
  void SetUp() override {
    testing_support::loadRobot(0);
    WorldState& ws = world();
    ws.deltaTime = 0.02f;
    ws.clockTime = 10;
    ws.getMe()->inclinationFront = 0;
    for (double& v : ws.walkTuning) v = 0;
    AgentModel& model = Singleton<AgentModel>::getInstance();
    for (int j = 0; j < model.getNumberOfJoints(); ++j) {
      model.setHingeJointAngle(j, 0);
      effectorIds[model.getJoint(j)->getEffector()] = j;
    }
    testing_support::takeCycleText();
  }
  void TearDown() override {
    for (double& v : world().walkTuning) v = 0;
    testing_support::takeCycleText();
  }

  static WorldState& world() { return Singleton<WorldState>::getInstance(); }
  static void defaultTuning() {
    for (int i = 0; i < 12; ++i) world().walkTuning[i] = kTuning[i];
  }

  // The commands of one cycle, in order; the clock moves on 0.02 s.
  template <class W>
  std::vector<Command> cycle(W& walk) {
    walk.execute();
    world().clockTime += 0.02f;
    return sent();
  }
  std::vector<Command> sent() {
    return JointCommand::parseAll(testing_support::takeCycleText(), effectorIds);
  }
  static float speedOf(const std::vector<Command>& commands, int joint) {
    for (const Command& c : commands)
      if (c.joint == joint) return c.speed;
    return NAN;
  }

  std::map<std::string, int> effectorIds;
};

TEST_F(OscillatorWalks, TFSWalkRamps) {
  TFSWalk walk;
  const double dt = 0.02f;  // the clock step as the world state holds it
  // A jump start toward a fast command, a plain climb toward a slow one.
  walk.setspeed(1);
  walk.PtoPWalk();
  EXPECT_DOUBLE_EQ(walk.lastSpeed, 0.2 + dt / 1.3);
  EXPECT_DOUBLE_EQ(walk.gains[0], walk.lastSpeed);
  EXPECT_DOUBLE_EQ(walk.gains[12], walk.lastSpeed);
  EXPECT_DOUBLE_EQ(walk.gains[10], 1 - walk.lastSpeed);
  walk.lastSpeed = 0;
  walk.setspeed(0.3);
  walk.PtoPWalk();
  EXPECT_DOUBLE_EQ(walk.lastSpeed, dt / 1.3);
  walk.lastSpeed = 0.29;
  walk.PtoPWalk();
  EXPECT_DOUBLE_EQ(walk.lastSpeed, 0.3);  // limited to the command
  walk.setspeed(0.1);
  walk.PtoPWalk();
  EXPECT_DOUBLE_EQ(walk.lastSpeed, 0.3 - dt / 1.2);

  // Forward 0.5 reversed: down by dt / 1.4 to 0 first, then backward.
  walk.lastSpeed = 0.5;
  walk.setspeed(-0.5);
  defaultTuning();
  walk.execute();
  EXPECT_DOUBLE_EQ(walk.lastSpeed, 0.5 - dt / 1.4);
  int cycles = 1;
  while (walk.lastSpeed > 0 && cycles < 100) {
    walk.execute();
    ++cycles;
  }
  EXPECT_EQ(walk.lastSpeed, 0);
  EXPECT_EQ(cycles, 36);
  EXPECT_EQ(walk.gains[0], 0);
  EXPECT_EQ(walk.gains[12], 0);
  EXPECT_EQ(walk.gains[10], 1);
  EXPECT_EQ(walk.gains[11], 1);
  EXPECT_FALSE(walk.checkState());  // braked, but the hip-roll gains are 1
  walk.execute();
  EXPECT_DOUBLE_EQ(walk.lastSpeed, -dt / 1.2);
  EXPECT_DOUBLE_EQ(walk.gains[0], -dt / 1.2);
  EXPECT_DOUBLE_EQ(walk.gains[12], dt / 1.2);  // knees stay positive
  // Backward braking takes the full clock step.
  walk.lastSpeed = -0.5;
  walk.setspeed(-0.2);
  walk.MtoMWalk();
  EXPECT_DOUBLE_EQ(walk.lastSpeed, -0.5 + dt);
  const double before = walk.lastSpeed;
  walk.tozero();
  EXPECT_DOUBLE_EQ(walk.lastSpeed, before + dt / 1.2);
  // The side ramps: a negative side speed shrinks by the full step.
  walk.lastSpeedY = -0.5;
  walk.tozeroY();
  EXPECT_DOUBLE_EQ(walk.lastSpeedY, -0.5 + dt);
  walk.setspeedY(0.5);
  walk.lastSpeedY = 0;
  walk.PtoPWalkY();
  EXPECT_DOUBLE_EQ(walk.lastSpeedY, 0.2 + dt / 1.3);

  // No usable clock step: the ramps stand still.
  for (float step : {0.0f, -0.02f, NAN}) {
    world().deltaTime = step;
    walk.lastSpeed = 0.4;
    walk.setspeed(1);
    walk.PtoPWalk();
    EXPECT_DOUBLE_EQ(walk.lastSpeed, 0.4);
  }
}

TEST_F(OscillatorWalks, TFSWalkCommandsAndQueries) {
  TFSWalk walk;
  EXPECT_EQ(walk.getName(), "SKILL_TFS_WALK");
  EXPECT_TRUE(walk.finished());
  EXPECT_EQ(walk.turnThreshold, 15.0f);
  EXPECT_EQ(walk.startTime, 10);
  // Standing: stop succeeds at once.
  walk.gains[2] = walk.gains[10] = 1;
  EXPECT_TRUE(walk.stop());
  EXPECT_TRUE(walk.stopped);
  EXPECT_FALSE(walk.isstopping());
  EXPECT_EQ(walk.gains[10], 0);
  EXPECT_EQ(walk.gains[2], 0);
  EXPECT_EQ(walk.stopTime, 10);
  // Walking: the walk brakes; stop answers the previous state.
  walk.init();
  walk.setspeed(0.6);
  walk.lastSpeed = 0.6;
  walk.rotAmplitude = 4;
  EXPECT_FALSE(walk.stop());
  EXPECT_TRUE(walk.isstopping());
  EXPECT_EQ(walk.getspeed(), 0);
  EXPECT_EQ(walk.rotAmplitude, 0);
  EXPECT_FALSE(walk.checkState());

  EXPECT_DOUBLE_EQ(walk.predictEffector(3, 0, 100), 6.1395447);
  EXPECT_NEAR(walk.predictEffector(3, 0, 1), 0.5, 1e-7);
  EXPECT_DOUBLE_EQ(walk.effAngle[3], 0);
  EXPECT_NEAR(walk.effRate[3], 0.5, 1e-7);
  EXPECT_DOUBLE_EQ(walk.pEffector(0, 2000), 100);
  EXPECT_DOUBLE_EQ(walk.pEffector(10, 5), -0.5);
  world().deltaTime = 0;
  EXPECT_DOUBLE_EQ(walk.predictEffector(3, 0, 0.1), 6.1395447);
  EXPECT_DOUBLE_EQ(walk.predictEffector(3, 1, 0), -6.1395447);
  EXPECT_DOUBLE_EQ(walk.predictEffector(3, 1, 1), 0);

  // Knee window: the end keeps its fraction of the period.
  double p[10] = {-20, 0.4, -30, 20, -7, -18, 11, 15, 0.2, 1.6};
  walk.setOSCParamsByHipY(p);
  EXPECT_EQ(walk.oscParams[1], 0);
  EXPECT_DOUBLE_EQ(walk.oscParams[2], 2 * 0.2 * 0.4);
  EXPECT_EQ(walk.oscParams[3], -30);
  EXPECT_EQ(walk.oscParams[8], 15);
  EXPECT_EQ(walk.refHalfPeriod, 0.2);
  EXPECT_EQ(walk.timeR, 1.6);
  walk.changeTFSfPeriods(0.4);
  EXPECT_DOUBLE_EQ(walk.oscParams[2], 4 * 0.2 * 0.4);
  walk.refHalfPeriod = 0;
  walk.setCurveParameters(1, 2, 0.3f);
  EXPECT_DOUBLE_EQ(walk.oscParams[2], 4 * 0.2 * 0.4);  // no reference to scale from
  EXPECT_FLOAT_EQ(walk.refHalfPeriod, 0.3f);
  EXPECT_EQ(walk.curveA, 1);
}

TEST_F(OscillatorWalks, TFSWalkStanding) {
  defaultTuning();
  TFSWalk walk;
  world().getMe()->inclinationFront = 4;
  const std::vector<Command> c = cycle(walk);
  // The legs and arms toward the table offsets (joints at 0, sine law).
  EXPECT_NEAR(speedOf(c, 6), 2.344f, 1e-4);
  EXPECT_NEAR(speedOf(c, 7), 2.344f, 1e-4);
  EXPECT_NEAR(speedOf(c, 8), -4.633f, 1e-4);
  EXPECT_NEAR(speedOf(c, 9), -4.633f, 1e-4);
  EXPECT_NEAR(speedOf(c, 10), 3.1f, 1e-4);
  for (int j : {4, 5, 12, 13}) EXPECT_EQ(speedOf(c, j), 0) << j;
  EXPECT_NEAR(speedOf(c, 14), -0.1f * (90 - 18), 1e-4);
  EXPECT_NEAR(speedOf(c, 15), -7.2f, 1e-4);
  EXPECT_TRUE(walk.stopped);
  EXPECT_FALSE(walk.sideMode);
  EXPECT_EQ(walk.gains[10], 0);
  // Order of the commands.
  const int order[18] = {7, 6, 9, 8, 11, 10, 13, 12, 5, 4, 3, 2, 15, 14, 16, 17, 18, 19};
  ASSERT_EQ(c.size(), 18u);
  for (int i = 0; i < 18; ++i) EXPECT_EQ(c[i].joint, order[i]);
}

TEST_F(OscillatorWalks, TFSWalkTurning) {
  defaultTuning();
  TFSWalk walk;
  walk.setDegree(20);
  for (int k = 1; k <= 60; ++k) {
    cycle(walk);
    EXPECT_NEAR(walk.turnRamp, std::min(1.0, 0.02 * k), 1e-6) << k;
  }
  const double amplitudes[6] = {walk.sines[6].amplitude,  walk.sines[7].amplitude,  walk.sines[10].amplitude,
                                walk.sines[11].amplitude, walk.sines[12].amplitude, walk.sines[13].amplitude};
  walk.setDegree(-20);
  cycle(walk);
  const int mirrored[6] = {6, 7, 10, 11, 12, 13};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(walk.sines[mirrored[i]].amplitude, -amplitudes[i]);
  EXPECT_EQ(walk.sines[4].amplitude, -25);

  // Not a turn in place at 10 degrees: the rotation follows the oscillator.
  walk.setDegree(10);
  cycle(walk);
  EXPECT_EQ(walk.turnTime, 0);
  EXPECT_EQ(walk.rotAmplitude, -7.5);
  walk.setDegree(5);
  cycle(walk);
  EXPECT_EQ(walk.rotAmplitude, 0);

  // Fast forward with a turn: the inner leg's amplitude is cut.
  walk.setspeed(0.8);
  walk.lastSpeed = 0.8;
  walk.setDegree(12);
  walk.setCloseLoopWalkParameter();
  EXPECT_EQ(walk.rotAmplitude, -4);
  EXPECT_EQ(walk.ampRight, 0.7f);
  EXPECT_EQ(walk.ampLeft, 1);
  walk.setDegree(-12);
  walk.setCloseLoopWalkParameter();
  EXPECT_EQ(walk.rotAmplitude, 4);
  EXPECT_EQ(walk.ampLeft, 0.7f);
  // Backward table.
  walk.setspeed(-0.5);
  walk.lastSpeed = -0.9;
  walk.setDegree(20);
  walk.setCloseLoopWalkParameter();
  EXPECT_EQ(walk.rotAmplitude, -4.5);
}

TEST_F(OscillatorWalks, TFSWalkModes) {
  defaultTuning();
  TFSWalk walk;
  // Forward and side together from rest: standing.
  walk.setspeed(0.5);
  walk.setspeedY(0.5);
  for (int k = 0; k < 5; ++k) cycle(walk);
  EXPECT_EQ(walk.lastSpeed, 0);
  EXPECT_EQ(walk.lastSpeedY, 0);
  walk.setspeedY(0);
  cycle(walk);
  EXPECT_GT(walk.lastSpeed, 0);

  // Side steps from rest.
  TFSWalk side;
  side.setspeedY(0.5);
  side.setDegree(10);
  cycle(side);
  EXPECT_TRUE(side.sideMode);
  EXPECT_GT(side.lastSpeedY, 0);
  EXPECT_EQ(side.sines[5].amplitude, -30);  // first cycle: still the negative side's signs
  cycle(side);
  EXPECT_EQ(side.sideYawAmplitude, 28);
  EXPECT_EQ(side.sines[5].amplitude, 30);
  EXPECT_EQ(side.sines[2].amplitude, 28);
  // Both hip yaw-pitch joints are measured on the left one.
  Singleton<AgentModel>::getInstance().setHingeJointAngle(2, 5);
  const std::vector<Command> c = cycle(side);
  EXPECT_EQ(speedOf(c, 2), speedOf(c, 3));

  // Backward: the oscillator drives every leg joint.
  TFSWalk back;
  back.setspeed(-0.5);
  back.lastSpeed = -0.5;
  back.gains[0] = 1;
  const std::vector<Command> b = cycle(back);
  for (int j = 2; j <= 13; ++j) {
    const int slot = j == 2 ? 11 : j == 3 ? 10 : j == 4 ? 3 : j == 5 ? 2 : j == 6 ? 1 : j == 7 ? 0 : j == 8 ? 5
                     : j == 9 ? 4 : j == 10 ? 9 : j == 11 ? 8 : j == 12 ? 13 : 12;
    EXPECT_NEAR(speedOf(b, j), back.effRate[slot], 1e-4) << j;
    EXPECT_LE(std::fabs(speedOf(b, j)), 6.1395447f) << j;
  }
  EXPECT_EQ(b[6].joint, 3);
}

TEST_F(OscillatorWalks, TFSWalkStaysFiniteWithAndWithoutTuning) {
  for (bool tuned : {false, true}) {
    if (tuned) defaultTuning();
    TFSWalk walk;
    walk.init();
    walk.setspeed(0.8);
    walk.setDegree(10);  // rotation active
    for (int k = 0; k < 200; ++k) {
      const std::vector<Command> c = cycle(walk);
      ASSERT_EQ(c.size(), 18u);
      for (const Command& x : c) ASSERT_TRUE(std::isfinite(x.speed)) << tuned << " " << k << " " << x.joint;
      if (k == 100) walk.setDegree(-20);
    }
    EXPECT_GT(walk.lastSpeed, 0.5);
    // Backward and sideways too.
    walk.setspeed(-0.6);
    walk.setspeedY(0);
    for (int k = 0; k < 120; ++k)
      for (const Command& x : cycle(walk)) ASSERT_TRUE(std::isfinite(x.speed)) << tuned << " back " << x.joint;
    EXPECT_LT(walk.lastSpeed, 0);
    walk.setspeed(0);
    walk.setspeedY(-0.4);
    for (int k = 0; k < 150; ++k)
      for (const Command& x : cycle(walk)) ASSERT_TRUE(std::isfinite(x.speed)) << tuned << " side " << x.joint;
    EXPECT_LT(walk.lastSpeedY, 0);
  }
}

TEST_F(OscillatorWalks, WalkDefaultsRampsAndRotation) {
  Walk walk;
  EXPECT_EQ(walk.getName(), "SKILL_NEW_WALK");
  EXPECT_EQ(walk.speed, 1);
  EXPECT_EQ(walk.sines[0].period, 0.375123308925);
  EXPECT_EQ(walk.sines[11].offset, 31.9);
  EXPECT_DOUBLE_EQ(walk.oscParams[2], 0.1749151223487115);
  EXPECT_EQ(walk.refHalfPeriod, 0.1875616544625);
  EXPECT_EQ(walk.gains[5], 1);
  // Made current without commands: up by dt / 1.7.
  walk.init();
  for (int k = 1; k <= 5; ++k) {
    const std::vector<Command> c = cycle(walk);
    EXPECT_NEAR(walk.lastSpeed, k * 0.02 / 1.7, 1e-8);
    EXPECT_EQ(c.size(), 14u);
  }

  // Backward with a sharp turn is slowed to -0.2; exactly -0.1 stays.
  walk.setspeed(-0.5);
  walk.setDegree(20);
  walk.lastSpeed = -0.3;
  walk.setCloseLoopWalkParameter();
  EXPECT_EQ(walk.speed, -0.2);
  EXPECT_EQ(walk.rotAmplitude, -6);
  walk.setspeed(-0.1);
  walk.setCloseLoopWalkParameter();
  EXPECT_EQ(walk.speed, -0.1);

  walk.setspeed(0.9);
  walk.lastSpeed = 0.9;
  walk.setDegree(8);
  walk.setCloseLoopWalkParameter();
  EXPECT_EQ(walk.rotAmplitude, -4.5);
  EXPECT_EQ(walk.ampRight, 1);
  EXPECT_EQ(walk.ampLeft, 1);
  walk.setDegree(12);
  walk.setCloseLoopWalkParameter();
  EXPECT_EQ(walk.rotAmplitude, -4);
  EXPECT_EQ(walk.ampRight, 0.7f);
  walk.setDegree(-9);
  walk.setCloseLoopWalkParameter();
  EXPECT_EQ(walk.rotAmplitude, 4.5);

  // Ramps of its own.
  const double dt = 0.02f;  // the clock step as the world state holds it
  walk.lastSpeed = -0.5;
  walk.setspeed(-0.2);
  walk.MtoMWalk();
  EXPECT_DOUBLE_EQ(walk.lastSpeed, -0.5 + dt / 0.6);
  walk.setspeed(0.5);
  walk.tozero();
  EXPECT_DOUBLE_EQ(walk.lastSpeed, -0.5 + dt / 0.6 + dt);
}

TEST_F(OscillatorWalks, WalkBackwardArmsFollowTheOscillator) {
  Walk walk;
  walk.setspeed(-0.5);
  walk.lastSpeed = -0.5;
  walk.setDegree(0);
  Singleton<AgentModel>::getInstance().setHingeJointAngle(15, -100);
  const std::vector<Command> c = cycle(walk);
  ASSERT_EQ(c.size(), 14u);
  EXPECT_EQ(c[6].joint, 15);
  EXPECT_EQ(c[7].joint, 14);
  EXPECT_FLOAT_EQ(walk.effAngle[6], -10);  // measured about the hanging arm
  EXPECT_NEAR(speedOf(c, 15), walk.effRate[6], 1e-4);
  for (const Command& x : c) EXPECT_LE(std::fabs(x.speed), 6.1395447f);
}

// The skill base is abstract; a minimal skill runs it.
class OscSkill : public TFSSkill {
 public:
  void init() override { startTime = Singleton<WorldState>::getInstance().clockTime; }
  void execute() override { fallower(); }
  bool finished() override { return true; }
};

TEST_F(OscillatorWalks, SkillBaseReverseAndShoulders) {
  OscSkill skill;
  EXPECT_EQ(skill.getName(), "SKILL_TFS_WALK");
  double p[10] = {-20.9241, 0.466287, -29.7735, 20.7945, -7, -18.05, 11.6474, 15.2049, 0.2, 1.6};
  skill.setOSCParamsByHipY(p);
  skill.init();
  world().clockTime += 0.1f;
  skill.execute();
  const std::vector<Command> normal = sent();
  const int order[14] = {7, 6, 9, 8, 11, 10, 13, 12, 4, 5, 15, 14, 3, 2};
  ASSERT_EQ(normal.size(), 14u);
  for (int i = 0; i < 14; ++i) EXPECT_EQ(normal[i].joint, order[i]);

  TFSOscillator osc(skill.elapsed);
  osc.setR(1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1);
  double q[10] = {p[0], 0, 2 * 0.2 * 0.466287, p[2], p[3], p[4], p[5], p[6], p[7], 0.2};
  osc.setOscParameters(q);
  osc.calcOSC();
  EXPECT_NEAR(speedOf(normal, 7), skill.predictEffector(-1, 0, osc.masterHipXGEN()), 1e-4);
  // Shoulders hanging at -90 measure 0.
  EXPECT_NEAR(speedOf(normal, 15), skill.predictEffector(-1, 90, osc.masterArmGEN()), 1e-4);
  EXPECT_EQ(skill.effAngle[6], 90);

  skill.setReverse(true);
  EXPECT_TRUE(skill.isSwappingLeg());
  skill.execute();
  const std::vector<Command> swapped = sent();
  ASSERT_EQ(swapped.size(), 14u);
  EXPECT_EQ(swapped[5].joint, 13);  // the right ankle roll comes first
  EXPECT_EQ(swapped[6].joint, 10);
  for (auto [a, b] : {std::pair<int, int>{7, 6}, {9, 8}, {11, 10}, {13, 12}, {5, 4}, {15, 14}, {3, 2}}) {
    EXPECT_FLOAT_EQ(speedOf(swapped, a), speedOf(normal, b)) << a;
    EXPECT_FLOAT_EQ(speedOf(swapped, b), speedOf(normal, a)) << b;
  }

  // No half period: the legs hold their last targets, nothing is NaN.
  skill.refHalfPeriod = 0;
  world().clockTime += 0.3f;
  skill.execute();
  const std::vector<Command> held = sent();
  for (int i = 0; i < 14; ++i) {
    EXPECT_TRUE(std::isfinite(held[i].speed));
    EXPECT_FLOAT_EQ(held[i].speed, swapped[i].speed);
  }
  OscSkill fresh;
  fresh.init();
  fresh.execute();
  for (const Command& x : sent()) EXPECT_TRUE(std::isfinite(x.speed));
}

}  // namespace
