// The main walk's cycle against a small fixture: a world clock advancing
// 0.02 s per cycle, joints that reach their last targets, and the joint
// commands read back from the cycle message.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "agent/Actions.h"
#include "geometry/Singleton.h"
#include "physics/AgentModel.h"
#include "skills/OmniWalkZMP.h"
#include "support/JointCommand.h"
#include "support/RobotSetup.h"
#include "world/WorldState.h"

namespace {

// Drives the walk through setWalkParameter() and execute(), then checks the poses, step phases and
// joint speeds that come out. The fixture's cycle() closes the loop: it sets the world clock, runs
// the walk, parses the emitted command text into joint indices and moves the model's joints to the
// walk's targets, so the next cycle starts from there. World state and agent model are singletons
// shared between tests, which is why SetUp() resets clock, tilt and joint angles. Some tests call
// legInvKin(), computePose() or predictEffector() directly and write the walk's fields to reach a
// particular state.
const float kLimit = 16.1395447f;

using Command = JointCommand;

class OmniWalkZMPCycle : public testing::Test {
 protected:
  void SetUp() override {
    testing_support::loadRobot(0);
    WorldState& ws = Singleton<WorldState>::getInstance();
    ws.clockTime = 0;
    ws.deltaTime = 0.02f;
    ws.getMe()->inclinationFront = 0;
    ws.getMe()->inclinationSide = 0;
    AgentModel& model = Singleton<AgentModel>::getInstance();
    for (int j = 0; j < model.getNumberOfJoints(); ++j) {
      model.setHingeJointAngle(j, 0);
      // The command text names effectors, so parse() needs this map to turn a name back into the
      // joint index used by jointTargets.
      effectorIds[model.getJoint(j)->getEffector()] = j;
    }
  }
  // Takes out commands a test left behind, so they cannot be counted in the next test's first
  // cycle.
  void TearDown() override { testing_support::takeCycleText(); }

  // One cycle at the current clock; the joints then stand at their targets.
  std::vector<Command> cycle(OmniWalkZMP& walk) {
    // The time is summed up in double and narrowed only here, so float rounding does not build up
    // over many cycles and shift the cycle in which a step changes.
    Singleton<WorldState>::getInstance().clockTime = static_cast<float>(clock);
    walk.execute();
    clock += 0.02;
    std::vector<Command> out = parse(testing_support::takeCycleText());
    AgentModel& model = Singleton<AgentModel>::getInstance();
    // Joints 0 and 1 are left alone, as the walk does not command them. The targets of the
    // shoulders 14 and 15 are 90 degrees above the model's angles: a target of 10 means a hinge
    // angle of -80.
    for (int j = 2; j < 22; ++j) model.setHingeJointAngle(j, walk.jointTargets[j] - (j == 14 || j == 15 ? 90 : 0));
    return out;
  }

  std::vector<Command> parse(const std::string& text) {
    return JointCommand::parseAll(text, effectorIds);
  }

  // Time of the next cycle in seconds. A test that starts a second walk sets it back to 0.
  double clock = 0;
  std::map<std::string, int> effectorIds;
};

TEST_F(OmniWalkZMPCycle, LegInverseKinematicsSigns) {
  OmniWalkZMP walk;
  const std::vector<float> left = walk.legInvKin(1, Vector3f(0, 0.055f, -0.2f), Vector3f(0, 0, 0));
  // The foot is 0.2 m straight below the hip. With links of 0.12 and 0.1 m, cos(knee) = (0.04 -
  // 0.0144 - 0.01) / 0.024 = 0.65, a bend of 49.46 degrees. Hip pitch, knee and ankle pitch add up
  // to 0, which keeps the sole level: 22.33 - 49.46 + 27.13.
  const float expected[6] = {0, 0, 22.33f, -49.46f, 27.13f, 0};
  ASSERT_EQ(left.size(), 6u);
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(left[i], expected[i], 0.005f) << i;
  const std::vector<float> right = walk.legInvKin(0, Vector3f(0, -0.055f, -0.2f), Vector3f(0, 0, 0));
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(right[i], expected[i], 0.005f) << i;

  // Mirrored poses: equal in yaw-pitch, hip pitch, knee and ankle pitch,
  // opposite in the two rolls.
  std::mt19937 rng(7);
  // The hip is at y = 0.055, so the farthest corner of this range, (0.05, 0.09, -0.21), is about
  // 0.219 m away, just inside the 0.22 m of a straight leg. The fixed seed gives the same poses on
  // each run.
  std::uniform_real_distribution<float> x(-0.05f, 0.05f), y(0.03f, 0.09f), z(-0.21f, -0.16f), a(-15, 15);
  for (int n = 0; n < 200; ++n) {
    const Vector3f p(x(rng), y(rng), z(rng));
    const Vector3f o(a(rng), a(rng), a(rng));
    const std::vector<float> l = walk.legInvKin(1, p, o);
    // Mirroring in the x-z plane negates the sideways position, the roll (o.y) and the yaw (o.z),
    // while the pitch (o.x) stays.
    const std::vector<float> r = walk.legInvKin(0, Vector3f(p.x, -p.y, p.z), Vector3f(o.x, -o.y, -o.z));
    SCOPED_TRACE(n);
    for (int i : {0, 2, 3, 4}) EXPECT_NEAR(l[i], r[i], 0.02f) << i;
    for (int i : {1, 5}) EXPECT_NEAR(l[i], -r[i], 0.02f) << i;
  }
}

TEST_F(OmniWalkZMPCycle, HipPitchCorrectionAndArms) {
  OmniWalkZMP walk;
  WorldState& ws = Singleton<WorldState>::getInstance();
  // The feet differ in x so that the two hips get different pitches; correcting the wrong leg
  // would then show.
  const Vector3f l(0, 0.055f, -0.19f), r(0.02f, -0.055f, -0.19f), o(0, 0, 0);
  const float hipL = walk.legInvKin(1, l, o)[2];
  const float hipR = walk.legInvKin(0, r, o)[2];
  struct Case {
    float front;
    float change;
  };
  // The change is what computePose() must add to the support leg's hip pitch. Tilts from 0 to 20
  // leave it alone, both ends included. In the two negative cases it is 20 minus the tilt, so -0.5
  // already gives 20.5: the correction sets in with a jump and does not grow from 0.
  for (const Case& c : {Case{-5, 25}, Case{25, -10}, Case{0, 0}, Case{20, 0}, Case{-0.5f, 20.5f}}) {
    SCOPED_TRACE(c.front);
    ws.getMe()->inclinationFront = c.front;
    // The left foot supported the last step: the left hip is corrected.
    walk.prevStartLeft.support = true;
    walk.prevStartRight.support = false;
    walk.computePose(l, r, o, o);
    EXPECT_NEAR(walk.jointTargets[6], hipL + c.change, 1e-4);
    EXPECT_NEAR(walk.jointTargets[7], hipR, 1e-4);
    // The right foot did: the right hip.
    walk.prevStartLeft.support = false;
    walk.prevStartRight.support = true;
    walk.computePose(l, r, o, o);
    EXPECT_NEAR(walk.jointTargets[6], hipL, 1e-4);
    EXPECT_NEAR(walk.jointTargets[7], hipR + c.change, 1e-4);
    const float hl = walk.jointTargets[6], hr = walk.jointTargets[7];
    // Each shoulder follows the opposite leg: joint 14 takes the hip of joint 7, joint 15 that of
    // joint 6. The hips are read after their correction, so the arms move with it. Joints 20 and
    // 21 use the same hips with opposite signs.
    const float arms[8] = {hr - 20, hl - 20, 0, 0, -80, 80, -(hr - 10), hl - 10};
    for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(walk.jointTargets[14 + i], arms[i]) << 14 + i;
  }
}

TEST_F(OmniWalkZMPCycle, StepClockAndPhases) {
  OmniWalkZMP walk;
  walk.setWalkParameter(0.14, 0.02, 0, 0, true);
  cycle(walk);
  EXPECT_FALSE(walk.stepChanged);  // the plan after init is no step change
  EXPECT_TRUE(walk.leftSteps[0].support && walk.rightSteps[0].support);
  // A step of 0.14 s is 7 cycles of 0.02 s, so a new step must start at cycles 7, 14, 21 and so
  // on, and at no other.
  for (int k = 1; k < 7 * 12; ++k) {
    walk.setWalkParameter(0.14, 0.02, 0, 0, true);
    cycle(walk);
    EXPECT_EQ(walk.stepChanged, k % 7 == 0) << k;
    if (k == 7) {
      // The first single-support step stands on the left foot.
      EXPECT_TRUE(walk.leftSteps[0].support);
      EXPECT_FALSE(walk.rightSteps[0].support);
      EXPECT_EQ(walk.liftRight.position, Vector(0, -0.055f));
      // The swing foot lands two step lengths ahead of the support foot: 2 * 0.02 = 0.04.
      EXPECT_NEAR(walk.rightSteps[0].position.x, 0.04f, 1e-6);
    }
    if (k == 14) {
      EXPECT_FALSE(walk.leftSteps[0].support);
      EXPECT_TRUE(walk.rightSteps[0].support);
    }
  }

  // Swing curve: lift-off point, half the height mid-step, landing point.
  const Vector3f start = walk.swingCurve.getQuadraticPosition(0);
  // The curve's parameter is the time since the step began, so 0.07 is the middle of a 0.14 s
  // step.
  const Vector3f mid = walk.swingCurve.getQuadraticPosition(0.07f);
  const Vector3f end = walk.swingCurve.getQuadraticPosition(0.14f);
  // The foot that does not support is the swinging one. Its lift-off point is kept in liftLeft or
  // liftRight, its landing point in entry 0 of its step list.
  const OmniWalkZMP::Foot& lift = walk.leftSteps[0].support ? walk.liftRight : walk.liftLeft;
  const OmniWalkZMP::Foot& land = walk.leftSteps[0].support ? walk.rightSteps[0] : walk.leftSteps[0];
  EXPECT_EQ(start, Vector3f(lift.position.x, lift.position.y, 0));
  EXPECT_NEAR(mid.z, walk.stepHeight / 2, 1e-6);
  EXPECT_EQ(end, Vector3f(land.position.x, land.position.y, 0));
  // A time past the end of the step holds the landing point; the curve is not extrapolated below
  // the ground.
  EXPECT_EQ(walk.swingCurve.getQuadraticPosition(0.3f), end);
}

TEST_F(OmniWalkZMPCycle, YawCurvesOpenAndClose) {
  struct Case {
    double turn;
    bool leftSupport;
    float support0, support1, swing0, swing1;
  };
  // The feet yaw in opposite directions, and a foot's curve starts where its last one ended. For a
  // turn of 10, the left support foot goes from 0 to 10 and the right one from 0 to -10; in the
  // next step the right foot supports from -10 to 0 while the left swings from 10 to 0.
  const Case cases[] = {
      {10, true, 0, 10, 0, -10},  {10, false, -10, 0, 10, 0},   // opening, then closing
      {-10, true, 10, 0, -10, 0}, {-10, false, 0, -10, 0, 10},  // closing, then opening
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.turn << (c.leftSupport ? " left" : " right"));
    OmniWalkZMP walk;
    clock = 0;
    bool seen = false;
    for (int k = 0; k < 7 * 6 && !seen; ++k) {
      walk.setWalkParameter(0.14, 0, 0, c.turn, true);
      cycle(walk);
      const bool single = walk.leftSteps[0].support != walk.rightSteps[0].support;
      // Skips double support, steps on the other foot and steps whose turn has not yet reached the
      // commanded 10 degrees.
      if (!single || walk.leftSteps[0].support != c.leftSupport || std::fabs(walk.turn) < 9.99) continue;
      seen = true;
      EXPECT_NEAR(walk.supportYaw.p0.x, c.support0, 1e-4);
      EXPECT_NEAR(walk.supportYaw.p1.x, c.support1, 1e-4);
      EXPECT_NEAR(walk.swingYaw.p0.x, c.swing0, 1e-4);
      EXPECT_NEAR(walk.swingYaw.p1.x, c.swing1, 1e-4);
    }
    // Without this the test would pass if no matching step ever came and nothing was compared.
    EXPECT_TRUE(seen);
  }
}

TEST_F(OmniWalkZMPCycle, FootVectorsAreCorrectedForTheTorso) {
  OmniWalkZMP walk;
  WorldState& ws = Singleton<WorldState>::getInstance();
  // Into the first single-support step.
  for (int k = 0; k < 9; ++k) {
    walk.setWalkParameter(0.14, 0.02, 0, 0, true);
    cycle(walk);
  }
  ASSERT_TRUE(walk.leftSteps[0].support && !walk.rightSteps[0].support);
  struct Case {
    float front, side;
  };
  for (const Case& c : {Case{0, 0}, Case{6, -4}}) {
    SCOPED_TRACE(c.front);
    ws.getMe()->inclinationFront = c.front;
    ws.getMe()->inclinationSide = c.side;
    ws.clockTime = static_cast<float>(clock);
    // Calls execute() and not cycle(), so the clock stands still and both tilts are evaluated at
    // the same moment of the step, 0.04 s after its start.
    walk.execute();
    testing_support::takeCycleText();
    const double t = ws.clockTime - walk.stepStartTime;
    const float pitch = -c.front / 2 - 1;  // P = -1 upright for type 0
    // For the tilt (6, -4) this gives a pitch of -6 / 2 - 1 = -4 and a roll of 2 degrees.
    const float roll = -c.side / 2;
    // A second walk with the same feet and COM samples recomputes the pose. The sample at index
    // planSamples, the end of the step, belongs to the plan and is copied too.
    OmniWalkZMP probe;
    probe.leftSteps[0] = walk.leftSteps[0];
    probe.rightSteps[0] = walk.rightSteps[0];
    probe.planSamples = walk.planSamples;
    for (int i = 0; i <= walk.planSamples; ++i) probe.comSamples[i] = walk.comSamples[i];
    const Vector3f com = probe.getCoM(t);
    // Rotates by the pitch about the y axis first and by the roll about the x axis second. The
    // order matters, since the roll works on the z that the pitch produced.
    auto correct = [&](Vector3f v) {
      const float x1 = std::cos(pitch * M_PI / 180) * v.x + std::sin(pitch * M_PI / 180) * v.z;
      const float z1 = -std::sin(pitch * M_PI / 180) * v.x + std::cos(pitch * M_PI / 180) * v.z;
      return Vector3f(x1, std::cos(roll * M_PI / 180) * v.y - std::sin(roll * M_PI / 180) * z1,
                      std::sin(roll * M_PI / 180) * v.y + std::cos(roll * M_PI / 180) * z1);
    };
    const Vector3f l = correct(Vector3f(walk.leftSteps[0].position.x, walk.leftSteps[0].position.y, 0) - com);
    const std::vector<float> expected = probe.legInvKin(1, l, Vector3f(pitch, roll, 0));
    // (No hip pitch correction between 0 and 20 degrees of tilt.)
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(walk.jointTargets[2 + 2 * i], expected[i], 0.01) << i;
  }
}

TEST_F(OmniWalkZMPCycle, CommandsPerCycle) {
  OmniWalkZMP walk;
  WorldState& ws = Singleton<WorldState>::getInstance();
  // There are 22 commands for 20 joints because the shoulders come twice: first from the shoulder
  // rule, in the order 15, 14, then within their arms.
  const int order[22] = {15, 14, 2, 4, 6, 8, 10, 12, 3, 5, 7, 9, 11, 13, 14, 16, 18, 20, 15, 17, 19, 21};
  for (int k = 0; k < 40; ++k) {
    walk.setWalkParameter(0.14, 0.02, 0.01, 5, true);
    const std::vector<Command> cmds = cycle(walk);
    ASSERT_EQ(cmds.size(), 22u) << k;
    for (int i = 0; i < 22; ++i) {
      EXPECT_EQ(cmds[i].joint, order[i]) << k << " " << i;
      EXPECT_LE(std::fabs(cmds[i].speed), kLimit) << k << " " << i;
    }
  }
  // Upright: the shoulder rule aims both shoulders at -60 first.
  Singleton<AgentModel>::getInstance().setHingeJointAngle(15, -60);
  Singleton<AgentModel>::getInstance().setHingeJointAngle(14, -64);
  const std::vector<Command> cmds = cycle(walk);
  // Joint 15 is already at -60 and needs no speed; joint 14 is 4 degrees below it.
  EXPECT_FLOAT_EQ(cmds[0].speed, 0);
  EXPECT_FLOAT_EQ(cmds[1].speed, 1);

  // Speed rule: 4 degrees up at 0.02 s gives 1; 80 degrees is limited.
  EXPECT_NEAR(walk.predictEffector(8, 10, 14), 1.0, 1e-6);
  // The call also records the measured angle and the resulting speed for the joint, besides
  // returning the speed.
  EXPECT_EQ(walk.lastAngles[8], 10);
  EXPECT_NEAR(walk.lastSpeeds[8], 1.0f, 1e-6);
  // At 4 degrees per unit of speed, 80 degrees would ask for 20, so the result is cut to the
  // limit.
  EXPECT_NEAR(walk.predictEffector(8, 0, 80), 16.1395447, 1e-9);
  EXPECT_NEAR(walk.predictEffector(8, 80, 0), -16.1395447, 1e-9);
  // Joint indices outside 0 to 21 and a target that is NaN give speed 0.
  EXPECT_EQ(walk.predictEffector(22, 0, 10), 0);
  EXPECT_EQ(walk.predictEffector(-1, 0, 10), 0);
  EXPECT_EQ(walk.predictEffector(8, 0, std::nan("")), 0);

  // No usable clock step: full speed toward the target, or none; never NaN.
  for (float dt : {0.0f, -0.02f, std::nanf("")}) {
    ws.deltaTime = dt;
    EXPECT_NEAR(walk.predictEffector(8, 0, 3), 16.1395447, 1e-9);
    EXPECT_NEAR(walk.predictEffector(8, 3, 0), -16.1395447, 1e-9);
    EXPECT_EQ(walk.predictEffector(8, 3, 3), 0);
    const std::vector<Command> sent = cycle(walk);
    ASSERT_EQ(sent.size(), 22u);
    // (The first two are the shoulder rule's, overridden in lastSpeeds.)
    for (std::size_t i = 2; i < sent.size(); ++i) {
      const float s = walk.lastSpeeds[sent[i].joint];
      EXPECT_TRUE(s == 0 || std::fabs(s) == kLimit) << sent[i].joint << " " << s;
      // The sent speed has been through the command text, so it is compared less tightly than the
      // stored one.
      EXPECT_NEAR(sent[i].speed, s, 1e-3);
    }
    for (const Command& c : sent) EXPECT_TRUE(c.speed == 0 || std::fabs(std::fabs(c.speed) - kLimit) < 1e-3);
  }
  ws.deltaTime = 0.02f;
}

// At the per-plan limits the legs stay within reach: the knee never has to
// stretch out fully.
TEST_F(OmniWalkZMPCycle, WalkingAtTheLimitsStaysWithinReach) {
  const double thigh = 0.12, shank = 0.1;
  struct Case {
    double x, y, turn;
  };
  for (const Case& c : {Case{0.02, 0.02, 10}, Case{0.02, -0.02, -10}, Case{-0.02, 0.02, -10}, Case{0.02, 0, 10}}) {
    SCOPED_TRACE(testing::Message() << c.x << " " << c.y << " " << c.turn);
    OmniWalkZMP walk;
    clock = 0;
    double worst = 0;
    for (int k = 0; k < 7 * 40; ++k) {
      walk.setWalkParameter(0.14, c.x, c.y, c.turn, true);
      // Both heights are set before each cycle, so every step planned in this loop uses them.
      walk.stepHeight = 0.065;
      walk.comHeight = 0.2;
      cycle(walk);
      for (int j : {8, 9}) {
        const double knee = walk.jointTargets[j] * M_PI / 180;
        // Law of cosines with a knee angle of 0 for a straight leg: that gives 0.22 m, and a bend
        // of 49.46 degrees gives 0.2 m. Staying below 0.2 therefore keeps the knee bent by more
        // than 49 degrees.
        const double reach = std::sqrt(thigh * thigh + shank * shank + 2 * thigh * shank * std::cos(knee));
        worst = std::max(worst, reach);
      }
      for (int j = 2; j < 22; ++j) ASSERT_TRUE(std::isfinite(walk.jointTargets[j])) << j;
    }
    EXPECT_LT(worst, 0.2);
    // The lower bound shows that the legs really extended while walking, so the upper bound was
    // put to use.
    EXPECT_GT(worst, 0.15);
  }
}

}  // namespace
