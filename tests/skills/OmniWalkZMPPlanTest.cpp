// The main walk's footstep plan, ZMP reference, preview controller and
// commands.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "geometry/Singleton.h"
#include "physics/AgentModel.h"
#include "skills/OmniWalkZMP.h"
#include "support/RobotSetup.h"
#include "world/WorldState.h"

namespace {

// Checks the planning chain of the walk stage by stage: footGenerator2() places the feet,
// zmpGenerator2() turns them into a reference sampled over time, and zmpPreviewController()
// follows that reference with the COM, which getCoM() then reads. Stages are called alone with
// known input, or together through walkFor(), which steps the world clock and reports newly
// planned steps to a callback. plainController() is a slow second version of the controller used
// for exact comparison. Tests that change the shared model's robot type set it back to 0, and
// those that start another walk under walkFor() reset the clock.
class OmniWalkZMPPlan : public testing::Test {
 protected:
  void SetUp() override {
    testing_support::loadRobot(0);
    WorldState& ws = Singleton<WorldState>::getInstance();
    ws.clockTime = 0;
    ws.deltaTime = 0.02f;
    ws.getMe()->inclinationFront = 0;
    ws.getMe()->inclinationSide = 0;
  }
  void TearDown() override { testing_support::takeCycleText(); }

  // Runs the walk `cycles` cycles of 0.02 s with one command per cycle; calls
  // `onPlan` after every cycle that planned a step.
  template <typename F>
  void walkFor(OmniWalkZMP& walk, int cycles, double period, double x, double y, double turn, F onPlan) {
    WorldState& ws = Singleton<WorldState>::getInstance();
    for (int k = 0; k < cycles; ++k) {
      ws.clockTime = static_cast<float>(clock);
      walk.setWalkParameter(period, x, y, turn, true);
      const double before = walk.stepStartTime;
      walk.execute();
      // A new step shows as a changed stepStartTime. The first cycle is let through explicitly,
      // because its plan can start at the same time as the standing state and would not be
      // noticed.
      if (walk.stepStartTime != before || k == 0) onPlan(walk);
      clock += 0.02;
      testing_support::takeCycleText();
    }
  }
  void walkFor(OmniWalkZMP& walk, int cycles, double period, double x, double y, double turn) {
    walkFor(walk, cycles, period, x, y, turn, [](OmniWalkZMP&) {});
  }

  double clock = 0;
};

TEST_F(OmniWalkZMPPlan, FootPlacementFromStandingStart) {
  OmniWalkZMP walk;
  walk.footGenerator2(0.02, 0, 0, 6, 0.14, walk.startLeft, walk.startRight);
  struct Expect {
    int i;
    float lx, ly;
    bool lSupport;
    float rx, ry;
    bool rSupport;
  };
  // In odd entries the left foot supports and the right one lands, in even entries from 2 on the
  // reverse. A landing foot ends 2 * 0.02 = 0.04 ahead of the support foot, so it moves 0.08 from
  // its previous place, except for the very first step from standing.
  const Expect table[] = {
      {0, 0, 0.055f, true, 0, -0.055f, true},        {1, 0, 0.055f, true, 0.04f, -0.055f, false},
      {2, 0.08f, 0.055f, false, 0.04f, -0.055f, true}, {3, 0.08f, 0.055f, true, 0.12f, -0.055f, false},
      {4, 0.16f, 0.055f, false, 0.12f, -0.055f, true}, {6, 0.24f, 0.055f, false, 0.20f, -0.055f, true},
  };
  for (const Expect& e : table) {
    SCOPED_TRACE(e.i);
    EXPECT_NEAR(walk.leftSteps[e.i].position.x, e.lx, 1e-6);
    EXPECT_NEAR(walk.leftSteps[e.i].position.y, e.ly, 1e-6);
    EXPECT_EQ(walk.leftSteps[e.i].support, e.lSupport);
    EXPECT_NEAR(walk.rightSteps[e.i].position.x, e.rx, 1e-6);
    EXPECT_NEAR(walk.rightSteps[e.i].position.y, e.ry, 1e-6);
    EXPECT_EQ(walk.rightSteps[e.i].support, e.rSupport);
    EXPECT_NEAR(walk.rightSteps[e.i].time, 0.14 * e.i, 1e-12);
    // The side flag is false for the left foot and true for the right.
    EXPECT_FALSE(walk.leftSteps[e.i].side);
    EXPECT_TRUE(walk.rightSteps[e.i].side);
  }
  // The generator stores the command it planned with; setWalkParameter() measures its change
  // limits from these values.
  EXPECT_EQ(walk.lastPeriod, 0.14);
  EXPECT_EQ(walk.lastStepX, 0.02);
  EXPECT_EQ(walk.lastStepY, 0);
}

TEST_F(OmniWalkZMPPlan, LandingLimitsAndSideSign) {
  OmniWalkZMP walk;
  OmniWalkZMP::Foot left = walk.setFoot(Vector(0, 0.055f), false, false, 0, 0);
  // The right foot supports in entry 0, so in step 1 the left one supports and the right one
  // swings.
  OmniWalkZMP::Foot right = walk.setFoot(Vector(0, -0.055f), true, true, 0, 0);

  // Long steps: a landing foot ends at most 0.2 m ahead of the other.
  walk.footGenerator2(0.3, 0, 0, 6, 0.14, left, right);
  for (int i = 1; i <= 6; ++i) {
    EXPECT_LE(std::fabs(walk.leftSteps[i].position.x - walk.rightSteps[i].position.x), 0.2f + 1e-6f) << i;
  }
  EXPECT_NEAR(walk.rightSteps[1].position.x - walk.leftSteps[1].position.x, 0.2f, 1e-6);
  EXPECT_NEAR(walk.leftSteps[2].position.x - walk.rightSteps[2].position.x, 0.2f, 1e-6);

  // Positive side steps move everything to +y; the gap saturates at 0.25 m.
  walk.footGenerator2(0, 0.02, 0, 6, 0.14, left, right);
  // (The right foot, swinging first, cannot come closer than 0.11 m.)
  EXPECT_FLOAT_EQ(walk.rightSteps[1].position.y, -0.055f);
  // The left foot ends 0.08 to the side of its start, two steps of 2 * 0.02, although the right
  // foot had to stay in place in the first of them.
  EXPECT_NEAR(walk.leftSteps[2].position.y, 0.135f, 1e-6);
  EXPECT_GT(walk.rightSteps[6].position.y, walk.rightSteps[0].position.y);
  walk.footGenerator2(0, 0.2, 0, 6, 0.14, left, right);
  for (int i = 1; i <= 6; ++i) {
    const float gap = walk.leftSteps[i].position.y - walk.rightSteps[i].position.y;
    EXPECT_GE(gap, 0.11f - 1e-6f) << i;
    EXPECT_LE(gap, 0.25f + 1e-6f) << i;
  }
  // Negative side steps: the placed right foot keeps at least 0.11 m away.
  walk.footGenerator2(0, -0.2, 0, 6, 0.14, left, right);
  for (int i = 1; i <= 6; ++i) {
    const float gap = walk.leftSteps[i].position.y - walk.rightSteps[i].position.y;
    EXPECT_GE(gap, 0.11f - 1e-6f) << i;
    EXPECT_LE(gap, 0.25f + 1e-6f) << i;
  }
  EXPECT_LT(walk.rightSteps[6].position.y, -0.055f);

  // A free turn rotates the step vector and the feet's yaw step by step.
  walk.footGenerator2(0.02, 0, 10, 4, 0.14, left, right);
  // The yaw grows by the turn with each step and is stored for the support foot as well: the left
  // foot supports in step 3 and still gets 3 * 10 = 30.
  EXPECT_DOUBLE_EQ(walk.leftSteps[3].angle, 30);
  EXPECT_DOUBLE_EQ(walk.rightSteps[4].angle, 40);
  // The side step is 0 here, so the growing y comes from the turned step vector alone.
  EXPECT_GT(walk.rightSteps[3].position.y, walk.rightSteps[1].position.y);
  // Entry 0 comes back unchanged, and more steps than the arrays hold are cut.
  EXPECT_EQ(walk.leftSteps[0].support, false);
  walk.footGenerator2(0.02, 0, 0, 100, 0.14, left, right);
  EXPECT_NEAR(walk.rightSteps[24].time, 24 * 0.14, 1e-9);
}

TEST_F(OmniWalkZMPPlan, ZmpReferenceStaircase) {
  OmniWalkZMP walk;
  walk.footGenerator2(0.02, 0, 0, 6, 0.14, walk.startLeft, walk.startRight);
  // Starts at an impossible value, so that 420 must have been written by the call.
  int count = -1;
  const OmniWalkZMP::ZMP* z = walk.zmpGenerator2(6, 0.002, 0, count);
  // Six steps of 0.14 / 0.002 = 70 samples.
  EXPECT_EQ(count, 420);
  EXPECT_EQ(walk.referenceSize(), 1490u);
  // Standing start: under the point between the feet (mean x, y = 0).
  for (int k = 0; k < 70; ++k) {
    EXPECT_EQ(z[k].position.x, 0);
    EXPECT_EQ(z[k].position.y, 0);
  }
  // Step 1: the left foot supports.
  EXPECT_NEAR(z[70].time, 0.14, 1e-12);
  EXPECT_EQ(z[70].position.y, 0.055f);
  // Sample 140 is the first of step 2, where the reference jumps to the right foot that landed at
  // x = 0.04.
  EXPECT_EQ(z[140].position.x, 0.04f);
  EXPECT_EQ(z[140].position.y, -0.055f);
  EXPECT_NEAR(z[419].time, 5 * 0.14 + 69 * 0.002, 1e-12);
  // The rest of the buffer, behind the samples in use, reads as zero.
  for (std::size_t k = 420; k < walk.referenceSize(); ++k) ASSERT_EQ(z[k].position.x, 0);

  // Non-positive durations or spacings write nothing and never fail.
  walk.rightSteps[1].time = walk.rightSteps[0].time;
  walk.zmpGenerator2(6, 0.002, 0, count);
  EXPECT_EQ(count, 0);
  // Puts the step time back so that the NaN spacing alone causes the next empty result.
  walk.rightSteps[1].time = 0.14;
  walk.zmpGenerator2(6, std::nan(""), 0, count);
  EXPECT_EQ(count, 0);
}

TEST_F(OmniWalkZMPPlan, StandingRobotKeepsComAndErrorAtZero) {
  OmniWalkZMP walk;
  std::vector<OmniWalkZMP::ZMP> zero(1500);
  // The period decides how many samples are computed: 0.14 s gives 70 and a closing record, hence
  // the 71 records checked below.
  walk.period = 0.14;
  const OmniWalkZMP::CoM* com = walk.zmpPreviewController(zero.data(), 420, OmniWalkZMP::CoM());
  for (int i = 0; i <= 70; ++i) {
    ASSERT_EQ(com[i].xState.x, 0);
    ASSERT_EQ(com[i].yState.x, 0);
    ASSERT_EQ(com[i].yState.z, 0);
  }
  EXPECT_EQ(walk.accumError[0], 0);
  EXPECT_EQ(walk.accumError[1], 0);
}

// The controller written out, one preview sum after the other, for comparison.
std::vector<OmniWalkZMP::CoM> plainController(const OmniWalkZMP& w, const OmniWalkZMP::ZMP* zmp, int n,
                                              const OmniWalkZMP::CoM& start, double accum[2]) {
  const int steps = w.samplesPerStep();
  // The look-ahead is held between 0 and kMaxHorizon + 1, so the gain index stays at or below
  // kMaxHorizon.
  const int horizon = std::min(std::max(w.previewHorizon, 0), OmniWalkZMP::kMaxHorizon + 1);
  std::vector<OmniWalkZMP::CoM> out(static_cast<std::size_t>(steps) + 1);
  // Samples outside the reference count as 0. The preview sum already stops at n; the error term
  // below still asks for sample k when the reference is shorter than the step.
  auto sample = [&](int k, int axis) {
    return k < 0 || k >= n ? 0.0f : axis == 0 ? zmp[k].position.x : zmp[k].position.y;
  };
  for (int axis = 0; axis < 2; ++axis) {
    const Vector3f& s0 = axis == 0 ? start.xState : start.yState;
    // The state runs on in double and is rounded to float only in the records. Feeding the rounded
    // records back would break the exact match with the controller.
    double s[3] = {s0.x, s0.y, s0.z};
    double e = accum[axis];
    (axis == 0 ? out[0].xState : out[0].yState) = Vector3f(static_cast<float>(s[0]), static_cast<float>(s[1]),
                                                           static_cast<float>(s[2]));
    for (int k = 0; k < steps; ++k) {
      double f = 0;
      // The count shrinks as k nears the end of the reference and is never negative: with n = 3
      // and k = 5, n - k is -2 and nothing is added.
      for (int j = 0; j < std::max(0, std::min(n - k, horizon)); ++j)
        f += w.previewGains[j] * static_cast<double>(sample(k + j, axis));
      const double p = w.C[0] * s[0] + w.C[1] * s[1] + w.C[2] * s[2];
      // p is the ZMP that the present state produces. Its distance from the reference is summed
      // over time, and this happens before the state moves on.
      e += static_cast<double>(sample(k, axis)) - p;
      const double u = w.Kp[0] * e - (w.Kp[1] * s[0] + w.Kp[2] * s[1] + w.Kp[3] * s[2]) - f;
      // The three rows all read the old state, so the new one is gathered here and copied
      // afterwards.
      double next[3];
      for (int r = 0; r < 3; ++r) next[r] = w.A[r][0] * s[0] + w.A[r][1] * s[1] + w.A[r][2] * s[2] + w.B[r] * u;
      for (int r = 0; r < 3; ++r) s[r] = next[r];
      (axis == 0 ? out[k + 1].xState : out[k + 1].yState) =
          Vector3f(static_cast<float>(s[0]), static_cast<float>(s[1]), static_cast<float>(s[2]));
    }
    // Hands the summed error back to the caller, as the walk does in accumError.
    accum[axis] = e;
  }
  return out;
}

TEST_F(OmniWalkZMPPlan, PreviewControllerEqualsTheWrittenOutSums) {
  OmniWalkZMP walk;
  std::mt19937 gen(44);
  std::uniform_real_distribution<float> position(-0.3f, 0.3f);
  std::vector<OmniWalkZMP::ZMP> reference(2000);
  // Random positions give almost every sample a different weight in the sums, so a preview window
  // that is off by one changes the result.
  for (OmniWalkZMP::ZMP& z : reference) z.position = Vector(position(gen), position(gen));
  struct Case {
    double period;
    int n, horizon;
  };
  // Sample counts around the step's and the look-ahead's ends, short and full look-aheads.
  const Case cases[] = {{0.14, 420, 500}, {0.14, 0, 500},    {0.14, 3, 500},  {0.14, 69, 500}, {0.14, 77, 500},
                        {0.14, 571, 500}, {0.14, 2000, 501}, {0.2, 420, 7},   {0.16, 83, 1},   {0.14, 420, 0},
                        {0.5, 1500, 500}, {0.004, 420, 500}, {0.146, 419, 9}, {0.14, -5, 500}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "period " << c.period << " n " << c.n << " horizon " << c.horizon);
    walk.period = c.period;
    walk.previewHorizon = c.horizon;
    // Both versions get the same summed error, not zero, since each updates its own copy.
    walk.accumError[0] = 0.01;
    walk.accumError[1] = -0.02;
    double accum[2] = {0.01, -0.02};
    OmniWalkZMP::CoM start;
    start.xState = Vector3f(0.01f, 0.2f, -0.5f);
    start.yState = Vector3f(-0.02f, 0.1f, 0.7f);
    const std::vector<OmniWalkZMP::CoM> expected = plainController(walk, reference.data(), c.n, start, accum);
    const OmniWalkZMP::CoM* com = walk.zmpPreviewController(reference.data(), c.n, start);
    for (std::size_t i = 0; i < expected.size(); ++i) {
      // Compares for equality, so a change in the order of the controller's arithmetic can fail
      // here even if the result is as accurate.
      ASSERT_EQ(com[i].xState, expected[i].xState) << "record " << i;
      ASSERT_EQ(com[i].yState, expected[i].yState) << "record " << i;
    }
    EXPECT_EQ(walk.accumError[0], accum[0]);
    EXPECT_EQ(walk.accumError[1], accum[1]);
  }
}

TEST_F(OmniWalkZMPPlan, WalkingInPlaceTracksTheFeet) {
  OmniWalkZMP walk;
  double maxSwing = 0, maxZmpError = 0;
  int plans = 0;
  walkFor(walk, 7 * 30, 0.14, 0, 0, 0, [&](OmniWalkZMP& w) {
    // Leaves out the first 20 plans, in which the walk still settles from standing.
    if (++plans < 21) return;
    int count = 0;
    // Generates the reference again from the feet just planned. The callback runs before the next
    // plan, so these samples belong to the same step as comSamples.
    const OmniWalkZMP::ZMP* z = w.zmpGenerator2(6, w.sampleTime, 0, count);
    for (int i = 0; i < w.planSamples; ++i) {
      const OmniWalkZMP::CoM& r = w.comSamples[i];
      maxSwing = std::max(maxSwing, std::fabs(static_cast<double>(r.yState.x)));
      // The ZMP is the COM position minus a share of its acceleration; C holds these weights.
      const double py = w.C[0] * r.yState.x + w.C[1] * r.yState.y + w.C[2] * r.yState.z;
      maxZmpError = std::max(maxZmpError, std::fabs(py - z[i].position.y));
    }
  });
  EXPECT_GT(plans, 25);
  EXPECT_LT(maxSwing, 0.01);
  EXPECT_GT(maxSwing, 0.001);  // it does sway toward the support foot
  EXPECT_LT(maxZmpError, 0.065);
}

TEST_F(OmniWalkZMPPlan, ForwardWalkAdvancesTwoStepsPerStep) {
  OmniWalkZMP walk;
  std::vector<double> starts;
  double maxLag = 0;
  int plans = 0;
  OmniWalkZMP::CoM previousEnd;
  walkFor(walk, 7 * 40, 0.14, 0.02, 0, 0, [&](OmniWalkZMP& w) {
    ++plans;
    // Record 0 of a step continues the end of the previous one.
    EXPECT_EQ(w.getCoM(0).x, previousEnd.xState.x);
    EXPECT_EQ(w.comState.yState.y, previousEnd.yState.y);
    // Updated only after the comparison; lastCom now holds the end of the new plan, where the next
    // one has to start.
    previousEnd = w.lastCom;
    starts.push_back(w.lastCom.xState.x);
    if (plans < 20) return;
    int count = 0;
    const OmniWalkZMP::ZMP* z = w.zmpGenerator2(6, w.sampleTime, 0, count);
    for (int i = 0; i <= w.planSamples; ++i)
      maxLag = std::max(maxLag, std::fabs(static_cast<double>(w.comSamples[i].xState.x) - z[i].position.x));
  });
  ASSERT_GT(starts.size(), 30u);
  // The COM advances as far per step as a foot lands ahead of the other, 2 * 0.02. The first 25
  // values are skipped because the walk is still gaining speed.
  for (std::size_t i = 25; i < starts.size(); ++i) EXPECT_NEAR(starts[i] - starts[i - 1], 0.04, 0.001) << i;
  EXPECT_LT(maxLag, 0.03);
}

TEST_F(OmniWalkZMPPlan, GetCoMReadsTheCurrentStepOnly) {
  OmniWalkZMP walk;
  walkFor(walk, 20, 0.14, 0.02, 0, 0);
  // A step has planSamples + 1 records, and the one at index planSamples is its end.
  const OmniWalkZMP::CoM end = walk.comSamples[walk.planSamples];
  EXPECT_EQ(walk.getCoM(0).x, walk.comSamples[0].xState.x);
  // Times after the step hold its last record, even when infinite; negative times and NaN below
  // read the first.
  for (double t : {1.0, 100.0, std::numeric_limits<double>::infinity()}) {
    EXPECT_EQ(walk.getCoM(t).x, end.xState.x) << t;
  }
  for (double t : {-0.5, -std::numeric_limits<double>::infinity(), std::nan("")}) {
    EXPECT_EQ(walk.getCoM(t).x, walk.comSamples[0].xState.x) << t;
  }

  // Pendulum height from the support foot; never NaN beyond reach.
  walk.comSamples[0] = OmniWalkZMP::CoM();
  // The height is measured from the support foot, so the foot placed below must be marked as
  // supporting.
  walk.leftSteps[0].support = true;
  walk.leftSteps[0].position = Vector(0.05f, 0);
  walk.comHeight = 0.2;
  // The COM is at x = 0 and the foot at 0.05, on a pendulum of length 0.2: sqrt(0.2 * 0.2 - 0.05 *
  // 0.05) = 0.1936.
  EXPECT_NEAR(walk.getCoM(0).z, std::sqrt(0.04 - 0.0025), 1e-6);
  walk.leftSteps[0].position = Vector(0.3f, 0);
  // A foot 0.3 away is farther than the pendulum is long. The root would be of a negative number,
  // and the height becomes 0.
  EXPECT_EQ(walk.getCoM(0).z, 0);
  walk.pendulumHeight = false;
  EXPECT_FLOAT_EQ(walk.getCoM(0).z, 0.2f);
}

TEST_F(OmniWalkZMPPlan, CommandLimits) {
  AgentModel& model = Singleton<AgentModel>::getInstance();
  struct Case {
    unsigned type;
    bool fastTurn;
    double x, y, turn;
    double stepX, stepY, expectTurn;
  };
  // From a standing start these values show the largest change per step. Forward it is 0.02 for
  // type 0 and 0.01 for types 1 and 3; sideways type 3 still gets 0.02. The turn may change by 12
  // with fast turning, otherwise by 7, or by 3 for type 1.
  const Case cases[] = {
      {0, true, 0.1, 0, 0, 0.02, 0, 0},      {1, true, 0.1, 0, 0, 0.01, 0, 0},
      {3, false, 0.1, 0, 0, 0.01, 0, 0},     {0, false, 0, -0.1, 0, 0, -0.02, 0},
      {0, true, 0.02, 0, 30, 0.02, 0, 12},   {0, false, 0.02, 0, 30, 0.02, 0, 7},
      {0, false, 0, 0, -30, 0, 0, -7},       {1, false, 0, 0, 10, 0, 0, 3},
      {1, false, 0.01, 0, 10, 0.01, 0, 3},   {1, true, 0, 0, 30, 0, 0, 12},
      {3, false, 0, 0.05, 30, 0, 0.02, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << " fast " << c.fastTurn << " x " << c.x << " turn "
                                    << c.turn);
    model.robotType = c.type;
    OmniWalkZMP walk;
    // Repeating the command must not raise the result: the limits count from the last planned
    // step, not from the last call, so a walk commanded once per cycle does not speed up within a
    // step.
    for (int repeat = 0; repeat < 3; ++repeat) {
      walk.setWalkParameter(0.14, c.x, c.y, c.turn, c.fastTurn);
      EXPECT_DOUBLE_EQ(walk.stepX, c.stepX);
      EXPECT_DOUBLE_EQ(walk.stepY, c.stepY);
      EXPECT_DOUBLE_EQ(walk.turn, c.expectTurn);
    }
  }
  model.robotType = 0;

  // The turn limit shrinks with speed: 21 - 50 v below 0.2 m, 21 - 10 above.
  OmniWalkZMP walk;
  walk.lastStepX = 0.25;
  walk.lastTurn = 0;
  walk.setWalkParameter(0.14, 0.25, 0, 30, true);
  // A change of 12 from 0 would be allowed, but the speed limit of 21 - 10 = 11 is lower.
  EXPECT_DOUBLE_EQ(walk.turn, 11);
  walk.lastTurn = 12;
  walk.lastStepX = 0.02;
  walk.setWalkParameter(0.14, 0.02, 0, 30, true);
  // From 12 the turn could reach 24; the speed limit of 21 - 50 * 0.02 = 20 holds it back.
  EXPECT_NEAR(walk.turn, 20, 1e-12);
  walk.lastStepX = 0;
  walk.lastTurn = -19;
  walk.setWalkParameter(0.14, 0.15, 0, -30, true);
  // The limit uses the forward step after its own cut: 0.15 is commanded but only 0.02 is allowed
  // from standing, so 20 remains and not 13.5.
  EXPECT_NEAR(walk.turn, -(21 - 50 * 0.02), 1e-12);

  // Turning more than a degree a step, the forward step stays within 0.0672 m and the backward one within
  // 0.0336 m; straight it does not.
  struct Step {
    double lastX, x, turn, stepX;
  };
  // The last step and turn are set to match the command in all rows but the last, so the change
  // limits stay out of play. A turn of exactly 1 does not yet shorten the step, and 0.06 is below
  // the cap.
  const Step steps[] = {{0.0784, 0.0784, 0, 0.0784},      {0.0784, 0.0784, 1, 0.0784},
                        {0.0784, 0.0784, 17.85, 0.0672},  {0.0784, 0.0784, -5, 0.0672},
                        {-0.056, -0.056, 17.85, -0.0336}, {-0.056, -0.056, 0, -0.056},
                        {0.05, 0.06, 10, 0.06}};
  for (const Step& c : steps) {
    SCOPED_TRACE(testing::Message() << "x " << c.x << " turn " << c.turn);
    walk.lastStepX = c.lastX;
    walk.lastTurn = c.turn;
    walk.setWalkParameter(0.14, c.x, 0, c.turn, true);
    EXPECT_DOUBLE_EQ(walk.stepX, c.stepX);
    // The dribble command must obey the same caps on the forward step.
    walk.setDribbleParameter(0.14, c.x, 0, c.turn, 20, 20);
    EXPECT_DOUBLE_EQ(walk.stepX, c.stepX);
  }

  // Slow-walk mode and caller-given limits.
  walk.lastTurn = 0;
  walk.lastStepX = 0;
  walk.analyticMode = true;
  walk.setWalkParameter(0.14, 0, 0, 30, true);
  // In this mode the turn stops at 8, although fast turning would allow 12.
  EXPECT_DOUBLE_EQ(walk.turn, 8);
  walk.setDribbleParameter(0.14, 0, 0, 30, 8.5779, 13.9411);
  // The last two arguments both bound the turn, and from a last turn of 0 the smaller one decides:
  // 8.5779 here, 13.9411 below.
  EXPECT_DOUBLE_EQ(walk.turn, 8.5779);
  walk.setDribbleParameter(0.14, 0, 0, 30, 20, 13.9411);
  EXPECT_DOUBLE_EQ(walk.turn, 13.9411);
}

TEST_F(OmniWalkZMPPlan, InitRestartsFromStanding) {
  OmniWalkZMP walk;
  walkFor(walk, 40, 0.14, 0.02, 0.01, 5);
  EXPECT_NE(walk.leftSteps[0].position.x, 0);
  // 3.5 has an exact float value, so stepStartTime can be compared for equality.
  Singleton<WorldState>::getInstance().clockTime = 3.5f;
  walk.init();
  EXPECT_EQ(walk.period, 0.8);
  EXPECT_EQ(walk.stepX, 0);
  EXPECT_EQ(walk.stepY, 0);
  EXPECT_EQ(walk.turn, 0);
  EXPECT_TRUE(walk.replan);
  EXPECT_EQ(walk.stepStartTime, 3.5);
  EXPECT_EQ(walk.accumError[0], 0);
  // Both of the first two entries must show a standing robot, because the old walk had left moved
  // feet in them.
  for (int i : {0, 1}) {
    EXPECT_EQ(walk.leftSteps[i].position, Vector(0, 0.055f));
    EXPECT_EQ(walk.rightSteps[i].position, Vector(0, -0.055f));
    EXPECT_TRUE(walk.leftSteps[i].support);
    EXPECT_TRUE(walk.rightSteps[i].support);
  }
  EXPECT_EQ(walk.lastCom.xState.x, 0);
}

TEST_F(OmniWalkZMPPlan, RobotTypesAndOptimisationMode) {
  AgentModel& model = Singleton<AgentModel>::getInstance();
  struct Case {
    unsigned type;
    bool optimise;
    double hipWidth, comHeight, pitchOffset, pitchDivisor, maxStepChange, stepHeight, sampleTime;
  };
  // Types 2 and 9 get the values of type 0. With optimisation parameters some values still follow
  // the type: type 1 keeps its pitch divisor of 3, and type 0 its step change of 0.02 where 0.03
  // was passed.
  const Case cases[] = {
      {0, false, 0.11, 0.2, 1, 2, 0.02, 0.06, 0.002},  {2, false, 0.11, 0.2, 1, 2, 0.02, 0.06, 0.002},
      {1, false, 0.11, 0.22, 7, 3, 0.01, 0.06, 0.002}, {3, false, 0.132, 0.22, 5, 2, 0.01, 0.06, 0.002},
      {9, false, 0.11, 0.2, 1, 2, 0.02, 0.06, 0.002},  {1, true, 0.11, 0.22, 7, 3, 0.03, 0.05, 0.002},
      {0, true, 0.11, 0.2, 1, 4, 0.02, 0.05, 0.002},   {3, true, 0.132, 0.22, 5, 4, 0.03, 0.05, 0.002},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << " optimise " << c.optimise);
    // Set before the walk is built, because the walk picks its constants by type.
    model.robotType = c.type;
    OmniWalkZMP walk;
    if (c.optimise) {
      walk.setOptimizationParams(0.05, 0.002, 4, 4, 0.03);
      // The passed values are checked after init(), which applies them together with those of the
      // robot type.
      walk.init();
      EXPECT_EQ(walk.rollDivisor, 4);
    }
    EXPECT_EQ(walk.hipWidth, c.hipWidth);
    EXPECT_EQ(walk.comHeight, c.comHeight);
    EXPECT_EQ(walk.pitchOffset, c.pitchOffset);
    EXPECT_EQ(walk.pitchDivisor, c.pitchDivisor);
    EXPECT_EQ(walk.maxStepChange, c.maxStepChange);
    EXPECT_EQ(walk.stepHeight, c.stepHeight);
    EXPECT_EQ(walk.sampleTime, c.sampleTime);
    // A foot starts half a hip width from the middle, for type 3 at 0.132 / 2 = 0.066.
    EXPECT_FLOAT_EQ(walk.startLeft.position.y, static_cast<float>(c.hipWidth / 2));
  }
  // A sample time that is no time falls back to 2 ms.
  for (double bad : {0.0, -0.002, std::nan(""), std::numeric_limits<double>::infinity()}) {
    OmniWalkZMP walk;
    walk.setOptimizationParams(0.05, bad, 2, 2, 0.02);
    walk.init();
    EXPECT_EQ(walk.sampleTime, 0.002) << bad;
  }
  model.robotType = 0;
}

TEST_F(OmniWalkZMPPlan, PeriodGuard) {
  struct Case {
    double commanded;
    double period;
  };
  // The period is held between 0.004 and 1.998 s, 2 and 999 samples of 2 ms. NaN leaves the 0.8 of
  // init() in place, and 0.1459 shows that a period is not rounded to whole samples.
  const Case cases[] = {{3, 1.998}, {0, 0.004}, {-1, 0.004}, {std::nan(""), 0.8}, {0.14, 0.14}, {0.1459, 0.1459}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.commanded);
    OmniWalkZMP walk;
    clock = 0;
    walk.setWalkParameter(c.commanded, 0.02, 0, 0, true);
    EXPECT_EQ(walk.period, c.period);
    walkFor(walk, 120, c.commanded, 0.02, 0, 0, [](OmniWalkZMP& w) {
      EXPECT_GE(w.planSamples, 1);
      // The count must stay below kComRecords because the end of the step is stored at index
      // planSamples.
      EXPECT_LT(w.planSamples, OmniWalkZMP::kComRecords);
    });
    EXPECT_TRUE(std::isfinite(walk.comState.xState.x));
  }
  // Written directly, the period is bounded when the next step is planned.
  OmniWalkZMP walk;
  clock = 0;
  walk.period = 50;
  walkFor(walk, 2, 50, 0, 0, 0);
  // Written a second time, since walkFor() sends its period through setWalkParameter(), which has
  // already bounded it.
  walk.period = 50;
  // Far beyond the end of the running step, so the next execute() has to plan.
  Singleton<WorldState>::getInstance().clockTime = 100;
  walk.execute();
  EXPECT_EQ(walk.period, 1.998);
  EXPECT_LT(walk.planSamples, OmniWalkZMP::kComRecords);
  walk.period = std::nan("");
  // The clock has not moved, so a plan has to be requested for the NaN to be looked at. Here it
  // becomes the minimum of 0.004, whereas setWalkParameter() ignores a NaN.
  walk.replan = true;
  walk.execute();
  EXPECT_EQ(walk.period, 0.004);
}

}  // namespace
