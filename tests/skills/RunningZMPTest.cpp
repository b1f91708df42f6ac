// The running walk: the direct COM solver, the first plan, the command
// limits, the landing limits and the period guard.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "geometry/Singleton.h"
#include "physics/AgentModel.h"
#include "skills/RunningZMP.h"
#include "support/RobotSetup.h"
#include "world/WorldState.h"

namespace {

// Puts the shared world and model into a fixed state for each test: a 0.02 s cycle, the clock at 3
// and every joint at 0. Cycle text is taken both before and after, so that what one test leaves
// queued does not end up in the checks of another.
class RunningWalk : public testing::Test {
 protected:
  void SetUp() override {
    testing_support::loadRobot(0);
    world().deltaTime = 0.02f;
    world().clockTime = 3;
    AgentModel& model = Singleton<AgentModel>::getInstance();
    for (int j = 0; j < model.getNumberOfJoints(); ++j) model.setHingeJointAngle(j, 0);
    testing_support::takeCycleText();
  }
  void TearDown() override { testing_support::takeCycleText(); }
  static WorldState& world() { return Singleton<WorldState>::getInstance(); }

  // One cycle; all commands finite.
  static void cycle(RunningZMP& w) {
    // The clock moves only after the execute, so the first call plans at the time SetUp left.
    w.execute();
    world().clockTime += 0.02f;
    const std::string text = testing_support::takeCycleText();
    EXPECT_EQ(text.find("nan"), std::string::npos) << text;
    EXPECT_EQ(text.find("inf"), std::string::npos) << text;
  }
};

TEST_F(RunningWalk, SolverRowsHold) {
  RunningZMP w;
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> height(0.17, 0.22), acc(-5, 5), zmp(-0.1, 0.1);
  // Sizes 1 and 2 cover the ends of the system: with one unknown, the first row is also the last,
  // and its left neighbour is the start value.
  for (int n : {1, 2, 3, 57, 1200}) {
    std::vector<double> a(n), p(n), x;
    const double dt = 0.002, start = 0.03;
    for (int i = 0; i < n; ++i) {
      // The acceleration stays within 5 of zero, so the divisor keeps its sign (4.8 to 14.8) and
      // each coefficient is negative. The diagonal 1 - 2a then outweighs its two neighbours.
      // Height 0.2 with no acceleration gives about -5102.
      a[i] = -height(rng) / (dt * dt * (acc(rng) + 9.8));
      p[i] = zmp(rng);
    }
    w.solveAxis(a, p, start, x);
    ASSERT_EQ(x.size(), static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
      const double before = i == 0 ? start : x[i - 1];
      // The last row has no right neighbour. It takes the value after the end as equal to x[n -
      // 1], which turns 1 - 2a into 1 - a.
      const double lhs = i == n - 1 ? a[i] * before + (1 - a[i]) * x[i]
                                    : a[i] * before + (1 - 2 * a[i]) * x[i] + a[i] * x[i + 1];
      EXPECT_NEAR(lhs, p[i], 1e-9) << n << " row " << i;
    }
  }

  // Through the full solver: the records hold the solution as floats.
  std::vector<RunningZMP::HeightTrajectory> heights(100);
  std::vector<RunningZMP::ZMP2> ref(100);
  for (int i = 0; i < 100; ++i) {
    heights[i].height = 0.19;
    ref[i].position = Vector(0.05f, -0.02f);
  }
  const RunningZMP::CoM* com = w.fastDynamicSolverWithSlideWindow(Vector(0.01f, 0), ref.data(), 100, 0.002, heights);
  // A constant height is expected to give the same coefficient in each row. The reference and
  // start values are float literals widened to double, as in the call above, because the
  // comparison below is exact.
  std::vector<double> a(100, -0.19 / (0.002 * 0.002 * 9.8)), px(100, 0.05f), py(100, -0.02f), x, y;
  w.solveAxis(a, px, 0.01f, x);
  w.solveAxis(a, py, 0, y);
  for (int i = 0; i < 100; ++i) {
    EXPECT_EQ(com[i].xState.x, static_cast<float>(x[i])) << i;
    EXPECT_EQ(com[i].yState.x, static_cast<float>(y[i])) << i;
  }
  EXPECT_GT(com[99].xState.x, com[0].xState.x);  // toward the reference
  // Records behind the 100 solved ones are expected to read as zero.
  EXPECT_EQ(com[100].xState.x, 0);
  EXPECT_EQ(com[1099].yState.x, 0);
}

TEST_F(RunningWalk, FirstCycleIsDoubleSupport) {
  RunningZMP w;
  EXPECT_EQ(w.getName(), "SKILL_RUNNING_ZMP");
  EXPECT_TRUE(w.replan);
  w.execute();
  EXPECT_FALSE(w.replan);
  EXPECT_EQ(w.stepStartTime, 3);
  EXPECT_EQ(w.samplesPerStep, 400);
  const Vector3f c = w.getCoM(0);
  EXPECT_FLOAT_EQ(c.z, 0.175f);
  // First step's ZMP under the point between the feet.
  int count = 0;
  // 1200 samples of 0.002 s make 2.4 s, which is three steps of 400 samples.
  const RunningZMP::ZMP2* zmp = w.zmpGenerator2(3, 0.002, 0, count);
  EXPECT_EQ(count, 1200);
  EXPECT_EQ(zmp[0].position, Vector(0, 0));
  EXPECT_EQ(zmp[399].position, Vector(0, 0));
  EXPECT_EQ(zmp[400].position, w.leftSteps[1].position);  // then the left foot carries
  // Feet 0.175 below the COM, no turn.
  const std::vector<float> left = w.legInvKin(1, Vector3f(0, 0.055f, 0) - c, Vector3f());
  const std::vector<float> right = w.legInvKin(0, Vector3f(0, -0.055f, 0) - c, Vector3f());
  for (int i = 0; i < 6; ++i) {
    EXPECT_NEAR(w.legTargets[2 * i], left[i], 1e-4) << i;
    EXPECT_NEAR(w.legTargets[2 * i + 1], right[i], 1e-4) << i;
  }
  EXPECT_NEAR(c.x, 0, 1e-3);
  EXPECT_NEAR(c.y, 0, 1e-3);
  // The arms hold their posture.
  const std::string text = testing_support::takeCycleText();
  EXPECT_NEAR(testing_support::sentSpeed(text, "lae1"), -16.139545f, 1e-4);
  EXPECT_NEAR(testing_support::sentSpeed(text, "lae2"), 0.25f * 5, 1e-4);
}

TEST_F(RunningWalk, CommandsMoveByStepLimits) {
  RunningZMP w;
  w.execute();
  for (int step = 1; step <= 12; ++step) {
    // Repeated calls within one step must not add up. Each is limited against the last planned
    // values, so five calls move stepX by 0.02 once.
    for (int k = 0; k < 5; ++k) w.setWalkParameter(0.8, 0.2, 0, 40, false);
    const double v = w.stepX;
    EXPECT_NEAR(v, std::min(0.2, 0.02 * step), 1e-12) << step;
    // The turn limit shrinks with speed. At step 3, stepX is 0.06 and the limit 14, so the turn is
    // 14 although three changes of 7 would allow 21.
    const double turnLimit = v < 0.2 ? 17 - 50 * v : 7;
    EXPECT_NEAR(w.turn, std::min(7.0 * step, turnLimit), 1e-9) << step;
    // The step ends: the next plan takes the command.
    world().clockTime += 0.8f;
    w.execute();
    EXPECT_EQ(w.lastStepX, w.stepX);
    EXPECT_EQ(w.lastTurn, w.turn);
  }
  EXPECT_EQ(w.turn, 7);
  w.setWalkParameter(0.8, 0.2, 0, -40, true);
  // With the last argument true, the turn may change by 12 in one step instead of 7.
  EXPECT_EQ(w.turn, -5);  // 7 - 12, within 21 - 10
}

TEST_F(RunningWalk, LandingLimitsAndTurn) {
  RunningZMP w;
  RunningZMP::Foot2 left = w.setFoot(Vector(0, 0.055f), true, false, 0, 0);
  RunningZMP::Foot2 right = w.setFoot(Vector(0, -0.055f), false, true, 0, 0);
  w.footGenerator2(0, -0.3, 0, 6, 0.5, left, right);
  for (int i = 1; i <= 6; ++i) {
    const float d = w.leftSteps[i].position.y - w.rightSteps[i].position.y;
    EXPECT_GE(d, 0.08f - 1e-6f) << i;
    EXPECT_LE(d, 0.2f + 1e-6f) << i;
  }
  w.footGenerator2(0, 0.3, 0, 6, 0.5, left, right);
  EXPECT_NEAR(w.leftSteps[1].position.y - w.rightSteps[1].position.y, 0.2f, 1e-6f);
  // The command is stored as given; only the landing positions are limited.
  EXPECT_EQ(w.lastStepY, 0.3);
  EXPECT_EQ(w.leftSteps[0].support, true);  // start feet restored

  // A positive turn: opening on left support, closing on right support.
  w.setWalkParameter(0.8, 0, 0, 7, false);
  w.execute();  // standing plan
  // A whole step period passes, so the next execute makes a new plan instead of continuing the old
  // one.
  world().clockTime += 0.8f;
  w.execute();  // right foot swings: closing, both legs back toward 0
  ASSERT_TRUE(w.rightSteps[0].support != w.leftSteps[0].support);
  const bool leftSupports = w.leftSteps[0].support;
  const float start = w.supportYaw.getLinearPosition(0).x;
  EXPECT_EQ(start, leftSupports ? 0.0f : -7.0f);
  // Footsteps are not turned.
  EXPECT_EQ(w.leftSteps[2].angle, 0);
}

TEST_F(RunningWalk, PeriodGuard) {
  for (double p : {3.0, 0.1, std::numeric_limits<double>::quiet_NaN(), 2.5, 0.3}) {
    RunningZMP w;
    w.setWalkParameter(p, 0.1, 0.05, 10, false);
    EXPECT_GE(w.period, 0.3) << p;
    EXPECT_LE(w.period, 2.5) << p;
    // 200 cycles cover 4 s, longer than the longest allowed period of 2.5 s, so replanning is
    // reached for each input.
    for (int k = 0; k < 200; ++k) {
      w.setWalkParameter(p, 0.1, 0.05, 10, false);
      cycle(w);
      for (int i = 0; i < 12; ++i) ASSERT_TRUE(std::isfinite(w.legTargets[i])) << p << " " << k;
    }
    EXPECT_LE(w.samplesPerStep, RunningZMP::kComRecords);
    const Vector3f c = w.getCoM(1e9);  // any time reads the plan's own records
    EXPECT_TRUE(std::isfinite(c.x) && std::isfinite(c.z));
  }
  RunningZMP w;
  // Indices just outside 0 to 21 give 0.
  EXPECT_EQ(w.predictEffector(22, 0, 10), 0);
  EXPECT_EQ(w.predictEffector(-1, 0, 10), 0);
  EXPECT_FLOAT_EQ(static_cast<float>(w.predictEffector(5, 0, 4)), 1.0f);
  EXPECT_EQ(w.GetPosition(), Vector(0, 0));
}

}  // namespace
