// The walk engine: its matrix file and design, construction per robot type,
// commands, and the cycle against a small fixture (clock step 0.02 s, joints
// reaching their targets, joint commands read back).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "geometry/Resources.h"
#include "geometry/RotationMatrix.h"
#include "skills/DribblePlanner.h"
#include "skills/FreeWalkPlanner.h"
#include "skills/FrontKickPlanner.h"
#include "support/CartTableRiccati.h"
#include "WalkEngineFixture.h"

namespace {

using walk_engine_test::Command;
using walk_engine_test::step;
using walk_engine_test::WalkEngineTest;

const char* const kFile = "skills/WalkEngine/config/matrices19.txt";
const char* const kMissing = "Can not load file <skills/WalkEngine/config/matrices22.txt> for reading!\n";
const float kCyclePi = 3.1415927f;

// Values of one line of the file, with one unit of their last printed digit
// as tolerance (the digits may be cut or rounded).
struct PrintedValue {
  double value;
  double tolerance;
};

// Splits one comma-separated row into numbers. The line index counts from 0 and must exist, and
// the row must end in a carriage return.
std::vector<PrintedValue> printedRow(std::string_view text, int line) {
  std::size_t start = 0;
  for (int i = 0; i < line; ++i) start = text.find('\n', start) + 1;
  const std::string row(text.substr(start, text.find('\r', start) - start));
  std::vector<PrintedValue> values;
  std::size_t at = 0;
  while (at < row.size()) {
    std::size_t comma = row.find(',', at);
    if (comma == std::string::npos) comma = row.size();
    const std::string field = row.substr(at, comma - at);
    const std::size_t dot = field.find('.');
    // Counts the characters after the point, so fields must be plain decimals: -0.0194 has 4
    // decimals.
    const int decimals = dot == std::string::npos ? 0 : static_cast<int>(field.size() - dot - 1);
    // The small factor lets a difference of exactly one unit pass despite floating-point rounding.
    values.push_back({std::strtod(field.c_str(), nullptr), std::pow(10.0, -decimals) * 1.0001});
    // Steps past the comma, and a comma at the very end of the row adds no further value.
    at = comma + 1;
  }
  return values;
}

TEST_F(WalkEngineTest, MatrixFileAndDesign) {
  const std::string_view text = RESOURCES.at(kFile).content();
  EXPECT_EQ(text.size(), 805u);
  EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
  int lines = 0;
  // Moving on by 2 steps over the line end just found; otherwise the search would find it again
  // forever.
  for (std::size_t p = 0; (p = text.find("\r\n", p)) != std::string_view::npos; p += 2) ++lines;
  EXPECT_EQ(lines, 14);
  EXPECT_EQ(RESOURCES.count("skills/WalkEngine/config/matrices22.txt"), 0u);

  testing::internal::CaptureStderr();
  WalkEngine walk(0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(walk.getName(), "WalkEngine");
  EXPECT_EQ(walk.comHeight, 0.19f);
  EXPECT_EQ(walk.hipWidth, 0.11f);
  // The entries follow from the 0.02 s cycle: 0.02 squared over 2 is 0.0002, and 0.02 cubed over 6
  // is 1.3333e-06.
  EXPECT_FLOAT_EQ(walk.A.Get(0, 2), 0.0002f);
  EXPECT_FLOAT_EQ(walk.B.Get(0, 0), 1.333333333e-06f);
  EXPECT_EQ(walk.C.Get(0, 2), -0.01936799185f);
  EXPECT_EQ(walk.Kp.Get(0, 1), 9118.256879f);
  EXPECT_EQ(walk.Gp.Get(0, 0), -560.315623f);
  EXPECT_EQ(walk.Gp.Get(0, 50), -1.10151f);
  EXPECT_EQ(walk.currentPlanner, walk.planners[WalkEngine::FREE_WALK]);
  EXPECT_EQ(walk.GetPlannerID(), 0);
  EXPECT_FALSE(walk.finished());
  const float periods[5] = {0.2f, 0.3f, 0.3f, 0.4f, 0.18f};
  // Planners 0 and 4 share ID 0, so GetPlannerID cannot tell these two apart.
  const int ids[5] = {0, 1, 2, 3, 0};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(walk.planners[i]->GetPeriod(), periods[i]) << i;
    EXPECT_EQ(walk.planners[i]->GetID(), ids[i]) << i;
    EXPECT_EQ(walk.planners[i]->engine, &walk);
  }
  // The front kick reports 0.4 from GetPeriod although its period field holds 0.3, so the two must
  // not be used for one another.
  EXPECT_EQ(static_cast<FrontKickPlanner*>(walk.planners[3])->period, 0.3f);

  // The gains are those of the cart-table design at 0.02 s and 0.19 m.
  const testing_support::CartTableDesign d = testing_support::solveCartTableDesign(0.02, 0.19, 9.81);
  // Rows count from 0, so these are the 12th and 14th lines of the file.
  const std::vector<PrintedValue> gp = printedRow(text, 11), kp = printedRow(text, 13);
  ASSERT_EQ(gp.size(), 51u);
  ASSERT_EQ(kp.size(), 4u);
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(d.Kp[i], kp[i].value, kp[i].tolerance) << "Kp " << i;
  const std::vector<double> g = d.previewGains(51);
  for (int j = 0; j < 51; ++j) EXPECT_NEAR(g[j], gp[j].value, gp[j].tolerance) << "Gp " << j;
  // The COM height divided by gravity, about 0.019368, with a minus sign.
  EXPECT_NEAR(-0.19 / 9.81, printedRow(text, 9)[2].value, printedRow(text, 9)[2].tolerance);
}

TEST_F(WalkEngineTest, PerRobotType) {
  struct Case {
    unsigned type;
    float comHeight;
    float hipWidth;
    bool loaded;
  };
  // Types 1 and 3 stand at 0.22 and find no matrices; type 3 also has the wider hips.
  for (const Case c : {Case{0, 0.19f, 0.11f, true}, Case{1, 0.22f, 0.11f, false}, Case{2, 0.19f, 0.11f, true},
                       Case{3, 0.22f, 0.132f, false}, Case{4, 0.19f, 0.11f, true}, Case{7, 0.19f, 0.11f, true}}) {
    testing::internal::CaptureStderr();
    WalkEngine walk(c.type);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.loaded ? "" : kMissing) << c.type;
    EXPECT_EQ(walk.comHeight, c.comHeight) << c.type;
    EXPECT_EQ(walk.hipWidth, c.hipWidth) << c.type;
    // A zero matrix is the sign that nothing was loaded, as a loaded A has 1 on its diagonal.
    EXPECT_EQ(walk.A.Get(0, 0), c.loaded ? 1.0f : 0.0f) << c.type;
    // init tries to load again, so the message is expected a second time and needs a capture of
    // its own.
    testing::internal::CaptureStderr();
    walk.init();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.loaded ? "" : kMissing) << c.type;
    // Without matrices the COM stays put, and the walk still runs.
    walk.Start(0);
    for (int k = 0; k < 15; ++k) cycle(walk);
    if (!c.loaded) {
      EXPECT_EQ(walk.nextCom.y.Get(0, 0), 0);
    }
    // Joints 2 to 13 are the legs.
    for (int j = 2; j < 14; ++j) EXPECT_TRUE(std::isfinite(walk.jointTargets[j])) << c.type << " " << j;
  }

  // The goalkeeper keeps his arms down until the walk sets them.
  world().getMe()->unum = 1;
  WalkEngine keeper(0);
  EXPECT_EQ(keeper.jointTargets[14], 0);
  EXPECT_EQ(keeper.jointTargets[15], 0);
  EXPECT_EQ(keeper.jointTargets[16], 0);
  world().getMe()->unum = 2;
  keeper.init();
  EXPECT_EQ(keeper.jointTargets[14], -90);
  EXPECT_EQ(keeper.jointTargets[15], -90);
}

TEST_F(WalkEngineTest, Commands) {
  WalkEngine walk(0);
  // Before a start there is nothing to take over.
  EXPECT_EQ(walk.GetLastFoot(), 2);
  // Without a footstep to hand over, the request is ignored and the free walk stays current.
  walk.ChangePlanner(WalkEngine::RUN);
  EXPECT_EQ(walk.currentPlanner, walk.planners[WalkEngine::FREE_WALK]);

  walk.Start(0);
  EXPECT_EQ(walk.GetLastFoot(), 2);
  EXPECT_EQ(walk.stepTime, 0);
  // There are five planners, 0 to 4, so 5 and -1 are the nearest invalid values; both leave the
  // current planner in place.
  walk.ChangePlanner(static_cast<WalkEngine::EPlanner>(5));
  walk.ChangePlanner(static_cast<WalkEngine::EPlanner>(-1));
  EXPECT_EQ(walk.currentPlanner, walk.planners[WalkEngine::FREE_WALK]);
  walk.ChangePlanner(WalkEngine::RUN);
  EXPECT_EQ(walk.currentPlanner, walk.planners[WalkEngine::RUN]);
  EXPECT_EQ(walk.GetPlannerID(), 0);

  // Forwarded to the current planner.
  auto& run = *static_cast<FreeWalkPlanner*>(walk.planners[WalkEngine::RUN]);
  walk.ChangeVelocity(0.16f, 0.5f, 0, 0);
  EXPECT_EQ(run.period, 0.16f);
  EXPECT_FLOAT_EQ(run.targetVelocity.x, 0.5f);
  // For this planner the fourth value is the period.
  std::vector<float> p = {0.1f, 0, 0, 0.2f};
  walk.ChangeParams(p);
  EXPECT_EQ(run.period, 0.2f);

  walk.ChangePlanner(WalkEngine::DRIBBLE);
  EXPECT_EQ(walk.GetPlannerID(), 1);
  EXPECT_FALSE(walk.finished());
}

// With nothing left to walk, the engine still commands the legs each cycle, at speed 0, and leaves
// the arms, the clock and the joint targets untouched.
TEST_F(WalkEngineTest, FinishedOrEmptyQueueSendsTwelveZeroSpeeds) {
  WalkEngine walk(0);
  auto& dribble = *walk.planners[WalkEngine::DRIBBLE];
  // Four footsteps with which the dribble planner already counts as finished, so this covers the
  // finished case with a queue that is not empty.
  setQueue(dribble, {step(0, 0, 0.2f, 0), step(0, 0, 0.2f, 1), step(0, 0, 0.2f, 0), step(0, 0, 0.2f, 1)});
  walk.currentPlanner = &dribble;
  ASSERT_TRUE(walk.finished());
  // Kept to show that the stop does not overwrite the targets of the last pose.
  const float before = walk.jointTargets[4];
  std::vector<Command> sent = cycle(walk);
  ASSERT_EQ(sent.size(), 12u);
  for (int i = 0; i < 12; ++i) {
    EXPECT_EQ(sent[i].joint, 2 + i);
    EXPECT_EQ(sent[i].speed, 0);
  }
  EXPECT_EQ(walk.stepTime, 0);
  EXPECT_EQ(walk.jointTargets[4], before);

  // The front-kick planner starts nothing: the engine stands still.
  walk.currentPlanner = walk.planners[WalkEngine::FRONT_KICK];
  walk.Start(0);
  sent = cycle(walk);
  EXPECT_EQ(sent.size(), 12u);
  EXPECT_EQ(walk.GetLastFoot(), 2);
  walk.ChangePlanner(WalkEngine::FREE_WALK);  // nothing to take over
  EXPECT_EQ(walk.currentPlanner, walk.planners[WalkEngine::FRONT_KICK]);
}

TEST_F(WalkEngineTest, FootstepEndsAtItsDuration) {
  WalkEngine walk(0);
  walk.Start(0);
  FootstepPlanner& q = *walk.currentPlanner;
  // Points into the planner's queue, so it is used only before the cycles below move that queue
  // on.
  const Footstep* both = &q.GetCurrent();
  ASSERT_EQ(both->foot, 2);
  ASSERT_FLOAT_EQ(both->duration, 0.2f);
  // Read now, because this footstep becomes the current one later and must arrive there unchanged.
  const float afterBoth = q.GetNext().position.y;
  // Ten cycles of 0.02 s add up to the full 0.2 s, and the footstep still counts as running at
  // exactly its end.
  for (int k = 0; k < 10; ++k) {
    cycle(walk);
    EXPECT_EQ(q.GetCurrent().foot, 2) << k;
  }
  EXPECT_NEAR(walk.stepTime, 0.2f, 1e-6f);
  // The eleventh cycle moves on to the next footstep and already counts its own 0.02 s there, so
  // the clock does not restart at 0.
  cycle(walk);
  EXPECT_EQ(q.GetCurrent().foot, 0);
  EXPECT_EQ(q.GetCurrent().position.y, afterBoth);
  EXPECT_NEAR(walk.stepTime, 0.02f, 1e-6f);
  EXPECT_EQ(q.GetNumberOfSteps(), 13u);  // refilled
}

TEST_F(WalkEngineTest, FootstepsOfAnyDurationEnd) {
  WalkEngine walk(0);
  walk.Start(0);
  // 0.25 is no multiple of 0.02: after 12 cycles the clock shows 0.24 and after 13 it shows 0.26,
  // so an end test on equality would never fire.
  std::vector<float> p = {0, 0, 0, 0.25f};
  walk.ChangeParams(p);
  int ends = 0, longEnds = 0;
  float lastDuration = walk.currentPlanner->GetCurrent().duration;
  for (int k = 0; k < 150; ++k) {
    const float before = walk.stepTime;
    cycle(walk);
    // The clock only falls when a new footstep begins.
    if (walk.stepTime < before) {
      ++ends;
      // Footsteps of another length can occur as well, so only those lasting 0.25 s are compared.
      if (std::fabs(lastDuration - 0.25f) < 1e-6f) {
        ++longEnds;
        // Ended in the first cycle past its end.
        EXPECT_NEAR(before, 0.26f, 1e-5f);
      }
    }
    // Read after the cycle, so that it belongs to the footstep which the next cycle may end.
    lastDuration = walk.currentPlanner->GetCurrent().duration;
  }
  EXPECT_GE(longEnds, 5);
  EXPECT_GE(ends, 8);
}

TEST_F(WalkEngineTest, LeanArmsAndFeet) {
  WalkEngine walk(0);
  walk.Start(0);
  struct Case {
    float front;
    float side;
    float pitchDeg;
    float rollDeg;
  };
  // Leaning 15 to the front takes two thirds of that, 10, off the resting pitch of -3. Leaning -6
  // to the side is answered with a roll of 4.
  for (const Case c : {Case{0, 0, -3, 0}, Case{15, -6, -13, 4}}) {
    world().getMe()->inclinationFront = c.front;
    world().getMe()->inclinationSide = c.side;
    // Starting again returns the walk to its opening footstep with both feet down, so the two
    // cases do not affect each other.
    walk.Start(0);
    cycle(walk);
    EXPECT_EQ(walk.jointTargets[14], -90);
    EXPECT_EQ(walk.jointTargets[15], -90);
    // The arms turn against the body's roll.
    EXPECT_NEAR(walk.jointTargets[16], -c.rollDeg, 1e-5f);
    EXPECT_NEAR(walk.jointTargets[17], -c.rollDeg, 1e-5f);

    // Both feet carry: each on its last footstep, no yaw.
    const float pitch = c.pitchDeg * kCyclePi / 180, roll = c.rollDeg * kCyclePi / 180;
    const Vector3f com(walk.currentCom.x.Get(0, 0), walk.currentCom.y.Get(0, 0), 0.19f);
    const RotationMatrix ry = GetRotationMatrixY(pitch), rx = GetRotationMatrixX(roll);
    // Each foot is half the hip width of 0.11 from the middle. The offset from the COM is turned
    // by roll first and then by pitch; the other order gives another point when both are nonzero.
    const Vector3f l = ry * (rx * (Vector3f(0, 0.055f, 0) - com));
    const Vector3f r = ry * (rx * (Vector3f(0, -0.055f, 0) - com));
    const std::vector<float> left = walk.LegInvKin(1, l, Vector3f(pitch, roll, 0));
    const std::vector<float> right = walk.LegInvKin(0, r, Vector3f(pitch, roll, 0));
    for (int i = 0; i < 6; ++i) {
      // Even joint numbers belong to the left leg and odd ones to the right, hence the steps of 2.
      EXPECT_NEAR(walk.jointTargets[2 + 2 * i], left[i], 1e-3) << c.front << " left " << i;
      EXPECT_NEAR(walk.jointTargets[3 + 2 * i], right[i], 1e-3) << c.front << " right " << i;
    }
  }
}

TEST_F(WalkEngineTest, SwingFootAndSpeeds) {
  WalkEngine walk(0);
  walk.Start(0);
  walk.ChangeVelocity(0.2f, 0.3f, 0, 0.2f);
  // Commands go out for joints 2..17, legs first.
  std::vector<Command> sent = cycle(walk);
  // Left leg, right leg, then the arms, also one side after the other.
  const int order[16] = {2, 4, 6, 8, 10, 12, 3, 5, 7, 9, 11, 13, 14, 16, 15, 17};
  ASSERT_EQ(sent.size(), 16u);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(sent[i].joint, order[i]);

  // Walk into single support on the right foot and check the swing foot.
  for (int k = 0; k < 15; ++k) cycle(walk);
  FootstepPlanner& q = *walk.currentPlanner;
  ASSERT_EQ(q.GetCurrent().foot, 0);
  // Taken before the cycle, because the engine places the feet for the time at which the cycle
  // starts and moves the clock afterwards.
  const float t = walk.stepTime;
  const Vector3f supportAt = q.GetSupportPosition(t, 2), swingAt = q.GetSwingPosition(t);
  const float supportYaw = q.GetSupportOrientation(t, 2), swingYaw = q.GetSwingOrientation(t);
  cycle(walk);
  const float pitch = -3 * kCyclePi / 180;
  // Unlike the feet, the COM is read after the cycle, when it holds the value that the pose was
  // built from.
  const Vector3f com(walk.currentCom.x.Get(0, 0), walk.currentCom.y.Get(0, 0), 0.19f);
  const std::vector<float> left =
      walk.LegInvKin(1, GetRotationMatrixY(pitch) * (swingAt - com), Vector3f(pitch, 0, swingYaw));
  const std::vector<float> right =
      walk.LegInvKin(0, GetRotationMatrixY(pitch) * (supportAt - com), Vector3f(pitch, 0, supportYaw));
  for (int i = 0; i < 6; ++i) {
    EXPECT_NEAR(walk.jointTargets[2 + 2 * i], left[i], 1e-3) << "left " << i;
    EXPECT_NEAR(walk.jointTargets[3 + 2 * i], right[i], 1e-3) << "right " << i;
  }
  // The COM moves toward the support foot.
  EXPECT_LT(walk.nextCom.y.Get(0, 0), 0);

  // Speeds: 8 degrees below the target gives 2, 100 degrees the limit.
  EXPECT_FLOAT_EQ(walk.PredictEffector(5, 10, 18), 2);
  EXPECT_EQ(walk.PredictEffector(5, 0, 100), 16.139545f);
  EXPECT_EQ(walk.PredictEffector(5, 100, 0), -16.139545f);
  // Each call stores the present angle it was given, here the 100 of the call before.
  EXPECT_EQ(walk.jointAngles[5], 100);
  // Without elapsed time a remaining error gives the full speed limit, and no error gives 0
  // instead of a division by zero.
  world().deltaTime = 0;
  EXPECT_EQ(walk.PredictEffector(5, 1, 2), 16.139545f);
  EXPECT_EQ(walk.PredictEffector(5, 2, 2), 0);
  EXPECT_EQ(walk.PredictEffector(30, 2, 2), 0);  // no such joint: stored nowhere
  // Has to be restored before the pose is sent, or the 8 degree errors below would all give the
  // limit.
  world().deltaTime = 0.02f;
  AgentModel& model = Singleton<AgentModel>::getInstance();
  // Every joint is put 8 degrees below its target, so the speed of 2 worked out above is expected
  // for all of them.
  for (int j = 2; j < 18; ++j) model.setHingeJointAngle(j, walk.jointTargets[j] - 8);
  walk.UpdatePose();
  sent.clear();
  const std::string text = testing_support::takeCycleText();
  for (int j = 2; j < 18; ++j)
    EXPECT_NEAR(testing_support::sentSpeed(text, model.getJoint(j)->getEffector()), 2, 1e-4) << j;
}

TEST_F(WalkEngineTest, LongWalkStaysFinite) {
  // Turning, sideways and forward, then every planner in turn.
  WalkEngine walk(0);
  walk.Start(0);
  walk.ChangeVelocity(0.16f, 0.4f, 0.2f, 0.3f);
  // Gives the dribble planners a ball 0.6 ahead of the hips.
  world().ballPosition = hips() + Vector(0.6f, 0);
  const WalkEngine::EPlanner order[] = {WalkEngine::RUN, WalkEngine::OMNI_DRIBBLE, WalkEngine::FREE_WALK,
                                        WalkEngine::DRIBBLE, WalkEngine::FREE_WALK, WalkEngine::FRONT_KICK};
  int next = 0;
  for (int k = 0; k < 900; ++k) {
    // Changes planner at cycles 149, 299 and so on up to 899, which uses all six entries; the last
    // one has just a single cycle to run.
    if (k % 150 == 149 && next < 6) {
      // A finished walk is started again first, so that the next planner has footsteps to take
      // over.
      if (walk.finished()) walk.Start(0);
      walk.ChangePlanner(order[next++]);
      std::vector<float> target = {2, 1};
      // Goes to whichever planner is current after the change.
      walk.ChangeParams(target);
    }
    // Stops at the first speed that is not finite, since later cycles would most likely repeat the
    // failure.
    for (const Command& c : cycle(walk)) ASSERT_TRUE(std::isfinite(c.speed)) << k << " " << c.joint;
    EXPECT_TRUE(std::isfinite(walk.nextCom.x.Get(0, 0))) << k;
  }
}

}  // namespace
