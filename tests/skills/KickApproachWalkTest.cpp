// The kick-approach walk: matrix file and design, commands, the cycle against
// a small fixture (clock step 0.02 s, joints reaching their targets, joint
// commands read back), and the COM preview control alone.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "geometry/Resources.h"
#include "geometry/RotationMatrix.h"
#include "geometry/Singleton.h"
#include "physics/AgentModel.h"
#include "skills/CFootstepPlanner.h"
#include "skills/CFreeWalkPlanner.h"
#include "skills/CWalkKickPlanner.h"
#include "skills/CWalkToKickPlanner.h"
#include "skills/OmniWalkPrevCtrl.h"
#include "support/JointCommand.h"
#include "support/CartTableRiccati.h"
#include "support/RobotSetup.h"
#include "world/WorldState.h"

namespace {

using Command = JointCommand;

// Runs the whole walk in a closed loop without a simulator. A cycle executes the walk, parses the
// joint commands it sent and then moves the model's joints to their targets, so the next cycle
// starts from joints that have arrived. Tests call init, choose a planner, call Start and then
// step the 0.02 s clock, watching stepTime, stepCount, the COM state and the footstep queue. The
// world state and agent model are singletons shared by the tests, so the fixture resets them
// beforehand and empties the command text afterwards.
class KickApproachWalk : public testing::Test {
 protected:
  // Besides resetting the singletons this maps effector names to joint numbers, which the parser
  // needs to turn command text back into joints.
  void SetUp() override {
    testing_support::loadRobot(0);
    WorldState& ws = Singleton<WorldState>::getInstance();
    ws.deltaTime = 0.02f;
    ws.gameState->playMode = 0;
    ws.getMe()->inclinationFront = 0;
    ws.getMe()->inclinationSide = 0;
    ws.getMe()->orientation = 0;
    ws.ballPosition = Vector(0, 0);
    ws.myPosition = Vector(0, 0);
    AgentModel& model = Singleton<AgentModel>::getInstance();
    for (int j = 0; j < model.getNumberOfJoints(); ++j) {
      model.setHingeJointAngle(j, 0);
      effectorIds[model.getJoint(j)->getEffector()] = j;
    }
  }
  // Text that is still buffered would show up as extra commands in the next test.
  void TearDown() override { testing_support::takeCycleText(); }

  // Returns the commands of one cycle. The joints are moved after the walk has run, so a test that
  // wants a joint error must set the angle just before calling this.
  std::vector<Command> cycle(OmniWalkPrevCtrl& walk) {
    walk.execute();
    std::vector<Command> out = JointCommand::parseAll(testing_support::takeCycleText(), effectorIds);
    AgentModel& model = Singleton<AgentModel>::getInstance();
    // Joints 0 and 1 are left where they are; the walk commands 2 to 17.
    for (int j = 2; j < 18; ++j) model.setHingeJointAngle(j, walk.jointTargets[j]);
    return out;
  }

  // The leg targets the cycle must give for feet L and R (walk frame).
  void expectLegs(OmniWalkPrevCtrl& walk, Vector3f L, Vector3f R, bool corrected) {
    // The legs are solved relative to the COM, which is taken at a height of 0.19 m, so a foot at
    // z = 0 comes out 0.19 m below it.
    const Vector3f P(walk.currentCom.x.Get(0, 0), walk.currentCom.y.Get(0, 0), 0.19f);
    Vector3f l = L - P, r = R - P, o(0, 0, 0);
    if (corrected) {
      // Works out as -2 degrees. The foot positions are turned by it and the same pitch is passed
      // on as orientation, so the two have to be changed together.
      const float pitch = (0 / 1.5f - 2.0f) * 3.1415927f / 180;
      l = GetRotationMatrixY(pitch) * l;
      r = GetRotationMatrixY(pitch) * r;
      o.x = pitch;
    }
    const std::vector<float> left = walk.LegInvKin(1, l, o);
    const std::vector<float> right = walk.LegInvKin(0, r, o);
    for (int i = 0; i < 6; ++i) {
      // Left-leg joints are the even numbers from 2, right-leg joints the odd ones from 3, in the
      // order LegInvKin returns them.
      EXPECT_NEAR(walk.jointTargets[2 + 2 * i], left[i], 1e-3) << "left " << i;
      EXPECT_NEAR(walk.jointTargets[3 + 2 * i], right[i], 1e-3) << "right " << i;
    }
  }

  std::map<std::string, int> effectorIds;
};

// Parses one row, counted from zero, into doubles. The row must exist and end in a carriage
// return.
std::vector<double> fileRow(std::string_view text, int line) {
  std::size_t start = 0;
  for (int i = 0; i < line; ++i) start = text.find('\n', start) + 1;
  const std::string row(text.substr(start, text.find('\r', start) - start));
  std::vector<double> values;
  const char* p = row.c_str();
  while (*p) {
    char* end;
    values.push_back(std::strtod(p, &end));
    // Steps over one separator, which also moves on past a character that is not part of a number,
    // so the loop ends for any row.
    p = *end ? end + 1 : end;
  }
  return values;
}

TEST_F(KickApproachWalk, MatrixFileAndDesign) {
  const std::string_view text = RESOURCES.at("skills/OmniWalk/matrices.txt").content();
  EXPECT_EQ(text.size(), 806u);
  EXPECT_EQ(text.substr(text.size() - 2), "\r\n");

  OmniWalkPrevCtrl walk;
  walk.init();
  // These follow from the 0.02 s step: 0.02 squared over 2 is 0.0002, and 0.02 cubed over 6 is
  // 1.3333e-6.
  EXPECT_FLOAT_EQ(walk.A.Get(0, 2), 0.0002f);
  EXPECT_FLOAT_EQ(walk.A.Get(1, 2), 0.02f);
  EXPECT_FLOAT_EQ(walk.B.Get(0, 0), 1.333333333e-06f);
  EXPECT_FLOAT_EQ(walk.B.Get(2, 0), 0.02f);
  // This is -0.22 / 9.81, the COM height over gravity, which turns COM acceleration into a ZMP
  // offset.
  EXPECT_FLOAT_EQ(walk.C.Get(0, 2), -0.02242609582f);
  EXPECT_FLOAT_EQ(walk.Gp.Get(0, 0), -545.366086f);
  EXPECT_FLOAT_EQ(walk.Gp.Get(0, 50), -1.717606841f);
  EXPECT_FLOAT_EQ(walk.Kp.Get(0, 3), 51.5574053f);
  EXPECT_FLOAT_EQ(walk.Kp.Get(0, 0), 545.366086f);
  EXPECT_EQ(walk.jointTargets[14], -90);
  EXPECT_EQ(walk.jointTargets[15], -90);
  EXPECT_EQ(walk.jointTargets[16], 15);
  EXPECT_EQ(walk.jointTargets[17], -15);
  EXPECT_EQ(walk.currentPlanner, static_cast<CFootstepPlanner*>(walk.freeWalkPlanner));
  EXPECT_FALSE(walk.finished());

  // The file's gains are those of the cart-table design at 0.02 s and 0.22 m.
  const testing_support::CartTableDesign d = testing_support::solveCartTableDesign(0.02, 0.22, 9.81);
  // The rows are read again as doubles because the comparison allows a relative error of just
  // 1e-9, which float values could not meet.
  const std::vector<double> gp = fileRow(text, 11), kp = fileRow(text, 13);
  ASSERT_EQ(gp.size(), 51u);
  ASSERT_EQ(kp.size(), 4u);
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(d.Kp[i], kp[i], 1e-9 * std::fabs(kp[i])) << "Kp " << i;
  const std::vector<double> g = d.previewGains(51);
  for (int j = 0; j < 51; ++j) EXPECT_NEAR(g[j], gp[j], 1e-9 * std::fabs(gp[j])) << "Gp " << j;
}

TEST_F(KickApproachWalk, MatrixReaderErrors) {
  OmniWalkPrevCtrl walk;
  walk.init();
  ResourceMap files;
  // Replaces the file table with an empty one; the failed load below must leave the gains of the
  // earlier init in place.
  walk.matrixFiles = &files;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(walk.load("skills/OmniWalk/matrices.txt"));
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Can not load file <skills/OmniWalk/matrices.txt> for reading!\n");
  EXPECT_FLOAT_EQ(walk.Kp.Get(0, 3), 51.5574053f);

  // Short rows keep what they do not hold; the reader stops at the end.
  static const char shortText[] = "A\r\n7,6\r\nB\r\n5\r\n";
  files["short"] = ResourceData{shortText, sizeof shortText};
  // A failed load is not rolled back: values read before the text ran out are in effect and the
  // rest keep their old contents.
  EXPECT_FALSE(walk.load("short"));
  EXPECT_EQ(walk.A.Get(0, 0), 7);
  EXPECT_EQ(walk.A.Get(0, 1), 6);
  EXPECT_FLOAT_EQ(walk.A.Get(0, 2), 0.0002f);
  EXPECT_EQ(walk.B.Get(0, 0), 5);
  EXPECT_FLOAT_EQ(walk.Gp.Get(0, 50), -1.717606841f);

  // A fresh walk without the file keeps zero matrices and a COM at rest.
  OmniWalkPrevCtrl bare;
  // init loads the matrices, so the table has to be replaced before it is called.
  bare.matrixFiles = &files;
  testing::internal::CaptureStderr();
  bare.init();
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(bare.Kp.Get(0, 0), 0);
  bare.Start(0);
  // 30 cycles last 0.6 s and so run past the 0.3 s opening into a step; with zero gains the COM
  // must still not move.
  for (int k = 0; k < 30; ++k) cycle(bare);
  EXPECT_EQ(bare.nextCom.x.Get(0, 0), 0);
  EXPECT_EQ(bare.nextCom.y.Get(0, 0), 0);
}

TEST_F(KickApproachWalk, Commands) {
  WorldState& ws = Singleton<WorldState>::getInstance();
  OmniWalkPrevCtrl walk;
  walk.init();
  struct Case {
    int planner;
    CFootstepPlanner* expected;
    int kickType;
  };
  // Planner numbers 1 to 4 select kick types 0 to 3. The order matters: the free walk comes last
  // and expects the type 3 left by the row before it.
  const Case cases[] = {{1, walk.walkKickPlanner, 0}, {2, walk.walkKickPlanner, 1}, {3, walk.walkKickPlanner, 2},
                        {4, walk.walkKickPlanner, 3}, {0, walk.freeWalkPlanner, 3}};
  for (const Case& c : cases) {
    walk.SetPlanner(static_cast<OmniWalkPrevCtrl::ePlanner>(c.planner));
    EXPECT_EQ(walk.currentPlanner, c.expected) << c.planner;
    EXPECT_EQ(walk.walkKickPlanner->kickType, c.kickType) << c.planner;
    EXPECT_FALSE(walk.walkToKickMode);
  }
  // 7: same planner, emptied, no longer finished.
  walk.SetPlanner(OmniWalkPrevCtrl::WALK_KICK_0);
  walk.Start(0);
  // Sets the flag and has a filled queue, so that the command below has both to clear.
  walk.currentPlanner->SetFinished(true);
  walk.SetPlanner(static_cast<OmniWalkPrevCtrl::ePlanner>(7));
  EXPECT_EQ(walk.currentPlanner, static_cast<CFootstepPlanner*>(walk.walkKickPlanner));
  EXPECT_TRUE(walk.currentPlanner->IsEmpty());
  EXPECT_FALSE(walk.finished());
  // 5 then 1: the walk-to-kick mode stays until init.
  walk.SetPlanner(OmniWalkPrevCtrl::WALK_TO_KICK);
  EXPECT_TRUE(walk.walkToKickMode);
  walk.SetPlanner(OmniWalkPrevCtrl::WALK_KICK_0);
  EXPECT_TRUE(walk.walkToKickMode);
  walk.init();
  EXPECT_FALSE(walk.walkToKickMode);

  // Opening double support: 0.6 s at own kick-off unless walking to a kick.
  ws.gameState->playMode = 1;
  walk.SetPlanner(OmniWalkPrevCtrl::FREE_WALK);
  walk.Start(0);
  // Start(0) queues both feet with zero duration, then the double support, then the first step on
  // the right foot.
  const float durations[4] = {0, 0, 0.6f, 0.4f};
  const int feet[4] = {0, 1, 2, 0};
  ASSERT_GE(walk.currentPlanner->GetNumberOfSteps(), 4u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(walk.currentPlanner->GetFootstep(i).duration, durations[i]) << i;
    EXPECT_EQ(walk.currentPlanner->GetFootstep(i).foot, feet[i]) << i;
  }
  // The previous support is the foot opposite to the one the walk starts on.
  EXPECT_EQ(walk.GetPrevSupport(), 1);
  EXPECT_EQ(walk.GetLFoot(), Vector3f(0, 0.055f, 0));
  EXPECT_EQ(walk.GetRFoot(), Vector3f(0, -0.055f, 0));
  walk.Start(1);
  EXPECT_EQ(walk.currentPlanner->GetFootstep(0).foot, 1);
  EXPECT_EQ(walk.currentPlanner->GetFootstep(3).foot, 1);
  EXPECT_EQ(walk.GetPrevSupport(), 0);
  walk.walkToKickPlanner->period = 0.5f;
  walk.SetPlanner(OmniWalkPrevCtrl::WALK_TO_KICK);
  walk.Start(0);
  // The walk-to-kick planner adds nothing by itself, so the opening and one footstep of its own
  // period are all there is. The play mode is still 1, yet the opening lasts 0.3 s.
  ASSERT_EQ(walk.currentPlanner->GetNumberOfSteps(), 4u);
  EXPECT_FLOAT_EQ(walk.currentPlanner->GetFootstep(2).duration, 0.3f);
  EXPECT_FLOAT_EQ(walk.currentPlanner->GetFootstep(3).duration, 0.5f);
  ws.gameState->playMode = 0;

  // Only the walk-kick planner can abort the walk.
  ws.ballPosition = Vector(3, 0);
  // The ball now counts as moved by 3 m, far past the abort limit; the free walk ignores this and
  // the walk-kick planner does not.
  walk.walkKickPlanner->ballAtStart = Vector(0, 0);
  EXPECT_FALSE(walk.Aborted());
  walk.SetPlanner(OmniWalkPrevCtrl::WALK_KICK_2);
  EXPECT_TRUE(walk.Aborted());
  // The target is given before Start, since Start already runs the planner's first update.
  walk.SetTarget(Vector(4, 1));
  walk.Start(0);
  EXPECT_EQ(walk.walkKickPlanner->target, Vector(4, 1));
  EXPECT_EQ(walk.walkKickPlanner->kickFoot, 0);  // preset 2 fixed it at the first update
  EXPECT_FALSE(walk.walkKickPlanner->firstUpdate);

  // No foot to start on: nothing queued, and the cycle sends zeros.
  walk.Start(2);
  EXPECT_TRUE(walk.currentPlanner->IsEmpty());
  const std::vector<Command> zeros = cycle(walk);
  // The 16 commands are sent even without a footstep to walk.
  ASSERT_EQ(zeros.size(), 16u);
  for (const Command& c : zeros) EXPECT_EQ(c.speed, 0);
  EXPECT_EQ(walk.GetPrevSupport(), 2);
  EXPECT_FALSE(walk.finished());
}

TEST_F(KickApproachWalk, ChangeStartsFromTheMeasuredFeet) {
  // In the world state's field frame the robot's left is -y.
  AgentModel& model = Singleton<AgentModel>::getInstance();
  // Hips and feet are given in field coordinates: joints 2 and 10 belong to the left leg, 3 and 11
  // to the right.
  model.getJoint(2)->position = Vector3f(1, -0.055f, 0.4f);
  model.getJoint(3)->position = Vector3f(1, 0.055f, 0.4f);
  model.getJoint(10)->position = Vector3f(1.02f, -0.05f, 0.05f);
  model.getJoint(11)->position = Vector3f(0.98f, 0.06f, 0.05f);
  for (int j : {2, 3, 10, 11}) model.getJoint(j)->velocity = Vector3f(0, 0, 0);
  OmniWalkPrevCtrl walk;
  walk.init();
  // The COM state is handed over instead of starting from rest. Rows 0, 1 and 2 of a COM vector
  // are position, velocity and acceleration, and Change puts it into the current and the next
  // state alike.
  walk.SetPosition(Vector(0.01f, 0.02f));
  walk.SetVelocity(Vector(0.1f, 0.2f));
  walk.SetAceleration(Vector(1, 2));
  walk.SetPrevSupport(0);
  walk.Change();
  EXPECT_EQ(walk.currentCom.x.Get(0, 0), 0.01f);
  EXPECT_EQ(walk.currentCom.y.Get(1, 0), 0.2f);
  EXPECT_EQ(walk.nextCom.x.Get(2, 0), 1.0f);
  ASSERT_GE(walk.currentPlanner->GetNumberOfSteps(), 3u);
  // Feet about their midpoint, in the walk frame.
  EXPECT_NEAR(walk.currentPlanner->GetFootstep(1).position.y, 0.055f, 1e-6);
  // The feet's midpoint is at x = 1, so the left foot at 1.02 becomes 0.02 and the right one at
  // 0.98 becomes -0.02.
  EXPECT_NEAR(walk.currentPlanner->GetFootstep(1).position.x, 0.02f, 1e-6);
  const CFootstep& right = walk.currentPlanner->GetFootstep(0);
  EXPECT_EQ(right.foot, 0);
  EXPECT_NEAR(right.position.x, -0.02f, 1e-6);
  EXPECT_NEAR(right.position.y, -0.055f, 1e-6);
  EXPECT_EQ(right.position.z, 0);

  // 4 is neither foot, so Change has no side to start from and leaves the queue empty.
  walk.SetPrevSupport(4);
  walk.Change();
  EXPECT_TRUE(walk.currentPlanner->IsEmpty());
}

TEST_F(KickApproachWalk, StandingStartAndStepEnd) {
  OmniWalkPrevCtrl walk;
  walk.init();
  walk.Start(0);
  // 15 cycles of 0.02 s fill the 0.3 s opening, during which the ZMP reference and both feet stay
  // where they are.
  for (int k = 0; k < 15; ++k) {
    EXPECT_EQ(walk.currentPlanner->GetZMP(walk.stepTime, 2), Vector3f(0, 0, 0)) << k;
    cycle(walk);
    expectLegs(walk, Vector3f(0, 0.055f, 0), Vector3f(0, -0.055f, 0), true);
    EXPECT_NEAR(walk.stepTime, 0.02f * (k + 1), 1e-5);
  }
  // The step time has reached 0.3 s, but the step end is handled at the start of the next cycle,
  // so the count is still 0.
  EXPECT_EQ(walk.stepCount, 0);
  // At 0.3 s the opening is dropped and the frame moves to the COM.
  // The COM already leans toward the first support foot (the right, -y).
  EXPECT_LT(walk.nextCom.y.Get(0, 0), -0.005f);
  // Read before the cycle that changes frames: the move shifts the position to zero but has to
  // carry velocity and acceleration over unchanged, or the COM would jerk at a step end.
  const float vx = walk.nextCom.x.Get(1, 0), ax = walk.nextCom.x.Get(2, 0);
  const float vy = walk.nextCom.y.Get(1, 0);
  const unsigned before = walk.currentPlanner->GetNumberOfSteps();
  cycle(walk);
  EXPECT_EQ(walk.stepCount, 1);
  // The clock restarts with the new footstep and has already advanced by one cycle.
  EXPECT_NEAR(walk.stepTime, 0.02f, 1e-7);
  EXPECT_EQ(walk.currentCom.x.Get(0, 0), 0);
  EXPECT_EQ(walk.currentCom.y.Get(0, 0), 0);
  EXPECT_EQ(walk.currentCom.x.Get(1, 0), vx);
  EXPECT_EQ(walk.currentCom.x.Get(2, 0), ax);
  EXPECT_EQ(walk.currentCom.y.Get(1, 0), vy);
  EXPECT_EQ(walk.currentPlanner->GetCurrent().foot, 0);
  // One footstep is dropped from the front, and the planner may append others in the same cycle.
  EXPECT_GE(walk.currentPlanner->GetNumberOfSteps(), before - 1);
  // The COM went toward the first support foot (right: -y) before the step.
  EXPECT_LT(walk.currentPlanner->GetCurrent().position.y, 0);
  EXPECT_FALSE(walk.finished());

  // Free walking goes on stepping: every 0.4 s a step end.
  int ends = 0;
  for (int k = 0; k < 100; ++k) {
    const int count = walk.stepCount;
    cycle(walk);
    if (walk.stepCount != count) ++ends;
  }
  // 100 cycles are 2 s, which is five footsteps of 0.4 s.
  EXPECT_EQ(ends, 5);
}

TEST_F(KickApproachWalk, ShortenedLastStep) {
  for (float duration : {0.9f, 0.92f}) {
    SCOPED_TRACE(duration);
    OmniWalkPrevCtrl walk;
    walk.init();
    walk.walkToKickPlanner->period = 0.5f;
    walk.SetPlanner(OmniWalkPrevCtrl::WALK_TO_KICK);
    walk.Start(0);
    walk.walkToKickPlanner->transitionPrep(Vector3f(0.1f, 0.05f, 0), 1);
    // The opening is the current footstep; it is made long so that the cut stands out from its
    // normal 0.3 s.
    walk.currentPlanner->GetCurrent().duration = duration;
    // With lastStep at 0 the very first step end counts as the last one.
    walk.lastStep = 0;
    // The footstep ends 0.2 s before its set duration, 0.9 becoming 0.70 and 0.92 becoming 0.72.
    const float end = duration == 0.9f ? 0.70f : 0.72f;
    const unsigned size = walk.currentPlanner->GetNumberOfSteps();
    while (!walk.finished() && walk.stepTime < 2) cycle(walk);
    // The clock runs on by one cycle after the end is noticed. The step is counted, but the queue
    // keeps its length because nothing is dropped from the front.
    EXPECT_NEAR(walk.stepTime, end + 0.02f, 1e-4);
    EXPECT_EQ(walk.currentPlanner->GetNumberOfSteps(), size);
    EXPECT_EQ(walk.stepCount, 1);
  }
}

TEST_F(KickApproachWalk, WalkToKickOnTheRunningClock) {
  OmniWalkPrevCtrl walk;
  walk.init();
  walk.walkToKickPlanner->period = 0.58f;
  walk.SetPlanner(OmniWalkPrevCtrl::WALK_TO_KICK);
  walk.Start(0);
  // Added after Start, so it follows the opening and the first 0.58 s footstep and becomes the
  // final one.
  walk.walkToKickPlanner->transitionPrep(Vector3f(0.1f, 0.05f, 0.2f), 1);
  std::vector<float> ends;
  int k = 0;
  for (; k < 60 && !walk.finished(); ++k) {
    // Taken before the cycle, since the step end is decided on the time at its start.
    const float t = walk.stepTime;
    const int count = walk.stepCount;
    cycle(walk);
    if (walk.stepCount != count) ends.push_back(t);
  }
  ASSERT_EQ(ends.size(), 2u);
  EXPECT_NEAR(ends[0], 0.3f, 1e-4);
  EXPECT_NEAR(ends[1], 0.58f, 1e-4);
  // Finished in the first cycle of the final footstep.
  EXPECT_TRUE(walk.finished());
  // The clock was not restarted at the second step end. 0.6 s is already beyond 95% of the final
  // 0.58 s footstep (0.551 s), which is why it counts as finished at once.
  EXPECT_NEAR(walk.stepTime, 0.6f, 1e-4);
  // Footsteps compare by identity, so this says that the current footstep is the last object in
  // the queue.
  EXPECT_EQ(walk.currentPlanner->GetCurrent(), walk.currentPlanner->GetLast());
}

TEST_F(KickApproachWalk, FinalFootstepFinishesAt95Percent) {
  OmniWalkPrevCtrl walk;
  walk.init();
  walk.walkToKickPlanner->period = 0.4f;
  walk.SetPlanner(OmniWalkPrevCtrl::WALK_TO_KICK);
  walk.Start(0);  // after the opening only the 0.4 s footstep is left: the final one
  while (walk.stepCount == 0) cycle(walk);
  EXPECT_FALSE(walk.finished());
  while (!walk.finished()) {
    // 0.38 s is 95% of 0.4 s; the small margin absorbs rounding from adding up 0.02.
    EXPECT_LT(walk.stepTime, 0.38f - 1e-4);
    cycle(walk);
  }
  EXPECT_NEAR(walk.stepTime, 0.38f, 1e-4);
  // It goes on stepping when executed further.
  for (int k = 0; k < 20; ++k) ASSERT_EQ(cycle(walk).size(), 16u);
}

TEST_F(KickApproachWalk, WalkKickApproachReachesTheBall) {
  WorldState& ws = Singleton<WorldState>::getInstance();
  AgentModel& model = Singleton<AgentModel>::getInstance();
  // The hips follow the field frame, in which the robot's left is at negative y, so the ball at y
  // = -0.01 lies slightly to the left.
  model.getJoint(2)->position = Vector3f(0, -0.055f, 0.4f);
  model.getJoint(3)->position = Vector3f(0, 0.055f, 0.4f);
  // The kick point of preset 0 lies near the left foot: a short approach.
  ws.ballPosition = Vector(0.185f, -0.01f);
  // The ball is held in two places in the world state; both get the same point.
  ws.ball->finalPosition = Vector3f(0.185f, -0.01f, 0);
  OmniWalkPrevCtrl walk;
  walk.init();
  walk.SetTarget(Vector(5, -0.01f));
  walk.SetPlanner(OmniWalkPrevCtrl::WALK_KICK_0);
  walk.Start(0);
  int k = 0;
  // 200 cycles allow 4 s; a walk that does not finish fails below instead of looping for ever.
  for (; k < 200 && !walk.finished(); ++k) {
    const std::vector<Command> cmds = cycle(walk);
    ASSERT_EQ(cmds.size(), 16u);
    for (const Command& c : cmds) ASSERT_TRUE(std::isfinite(c.speed));
    for (int j = 2; j < 14; ++j) ASSERT_TRUE(std::isfinite(walk.jointTargets[j]));
  }
  EXPECT_TRUE(walk.finished());
  EXPECT_FALSE(walk.Aborted());
}

TEST_F(KickApproachWalk, CommandsPerCycle) {
  WorldState& ws = Singleton<WorldState>::getInstance();
  OmniWalkPrevCtrl walk;
  walk.init();
  walk.Start(1);
  // Commands go out as left leg, right leg, then joints 14 and 16 followed by 15 and 17.
  const int order[16] = {2, 4, 6, 8, 10, 12, 3, 5, 7, 9, 11, 13, 14, 16, 15, 17};
  for (int k = 0; k < 60; ++k) {
    const std::vector<Command> cmds = cycle(walk);
    ASSERT_EQ(cmds.size(), 16u);
    for (int i = 0; i < 16; ++i) {
      EXPECT_EQ(cmds[i].joint, order[i]);
      EXPECT_LE(std::fabs(walk.jointSpeeds[order[i]]), 16.139545f);
    }
  }
  // The arms go to their init targets.
  Singleton<AgentModel>::getInstance().setHingeJointAngle(16, 11);
  cycle(walk);
  EXPECT_FLOAT_EQ(walk.jointSpeeds[16], 1.0f);
  EXPECT_EQ(walk.jointAngles[16], 11);
  // The error is now 215, so the speed is cut to the limit.
  Singleton<AgentModel>::getInstance().setHingeJointAngle(16, -200);
  cycle(walk);
  EXPECT_EQ(walk.jointSpeeds[16], 16.139545f);

  // Zero, NaN and negative clock steps must not put NaN or an unlimited value into a command: a
  // joint gets zero or the full speed.
  for (float dt : {0.0f, std::nanf(""), -1.0f}) {
    ws.deltaTime = dt;
    // Displaced again in each pass because cycle moves the joint to its target at the end. The
    // speed has to stay positive, toward the target, even for a negative clock step.
    Singleton<AgentModel>::getInstance().setHingeJointAngle(16, -200);
    cycle(walk);
    for (int j : order) {
      const float s = walk.jointSpeeds[j];
      EXPECT_TRUE(s == 0 || std::fabs(s) == 16.139545f) << j << " " << s;
    }
    EXPECT_EQ(walk.jointSpeeds[16], 16.139545f);
  }
  ws.deltaTime = 0.02f;
}

TEST_F(KickApproachWalk, LegInverseKinematicsMirror) {
  OmniWalkPrevCtrl walk;
  // The fixed seed makes a failing sample repeatable.
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> x(-0.05f, 0.05f), y(0.03f, 0.09f), z(-0.21f, -0.16f), a(-0.25f, 0.25f);
  for (int n = 0; n < 200; ++n) {
    const Vector3f p(x(rng), y(rng), z(rng)), o(a(rng), a(rng), a(rng));
    const std::vector<float> l = walk.LegInvKin(1, p, o);
    // Mirrors the foot across the x-z plane: y changes sign, and so do the second and third
    // orientation components.
    const std::vector<float> r = walk.LegInvKin(0, Vector3f(p.x, -p.y, p.z), Vector3f(o.x, -o.y, -o.z));
    ASSERT_EQ(l.size(), 6u);
    // Mirrored legs share the angles 0, 2, 3 and 4, while 1 and 5 change sign.
    for (int i : {0, 2, 3, 4}) EXPECT_NEAR(l[i], r[i], 0.02f) << n << " " << i;
    for (int i : {1, 5}) EXPECT_NEAR(l[i], -r[i], 0.02f) << n << " " << i;
  }
  const std::vector<float> stand = walk.LegInvKin(1, Vector3f(0, 0.055f, -0.2f), Vector3f(0, 0, 0));
  EXPECT_NEAR(stand[2], 22.33f, 0.01f);
  EXPECT_NEAR(stand[3], -49.46f, 0.01f);
}

// A planner whose reference steps from 0 to 0.05 m at t = 1 s on both axes.
class StepReference : public CFootstepPlanner {
 public:
  StepReference() : CFootstepPlanner(nullptr) {}
  void Update() override {}
  // The index is ignored, so the reference depends on time alone.
  Vector3f GetZMP(float t, int) override { return t >= stepAt ? Vector3f(0.05f, 0.05f, 0) : Vector3f(0, 0, 0); }
  bool Finished() override { return false; }
  Vector3f GetSwingPosition(float) override { return Vector3f(); }
  float GetPeriod() override { return 0.4f; }
  float stepAt = 1;
};

TEST_F(KickApproachWalk, PreviewControlTracksAStep) {
  OmniWalkPrevCtrl walk;
  walk.init();
  StepReference reference;
  // Set after init, which selects the free-walk planner on a new walk.
  walk.currentPlanner = &reference;
  for (int k = 0; k <= 150; ++k) {
    const float t = 0.02f * k;
    walk.ComputeCOM(t, false);
    const float x = walk.currentCom.x.Get(0, 0);
    // The ZMP follows from the COM as position plus the C entry times acceleration, the same
    // output the control steers.
    const float zmp = x - 0.02242609582f * walk.currentCom.x.Get(2, 0);
    // At k = 45 the time is 0.9 s and the reference is still zero. The 51 preview gains look about
    // 1 s ahead, so the COM must already be on its way.
    if (k == 45) {
      EXPECT_GT(x, 0.001f) << "no preview";
    }
    // The ZMP may take 0.2 s after the step to settle; the COM, checked below, gets a full second.
    if (t >= 1.2f - 1e-4f) {
      EXPECT_NEAR(zmp, 0.05f, 0.002f) << t;
    }
    if (t >= 2.0f - 1e-4f) {
      EXPECT_NEAR(x, 0.05f, 0.001f) << t;
    }
    // Both axes have the same reference, so a difference would mean that they are not controlled
    // alike.
    EXPECT_NEAR(walk.currentCom.y.Get(0, 0), x, 1e-6);
  }
  // A zero reference keeps the COM at rest.
  walk.init();
  reference.stepAt = 1e9f;
  for (int k = 0; k < 100; ++k) walk.ComputeCOM(0.02f * k, false);
  EXPECT_EQ(walk.nextCom.x.Get(0, 0), 0);
  EXPECT_EQ(walk.nextCom.y.Get(1, 0), 0);
  EXPECT_EQ(walk.errorSumX, 0);
  // The reference is declared after the walk and so destroyed before it; the walk must not be left
  // pointing at it.
  walk.currentPlanner = walk.freeWalkPlanner;
}

}  // namespace
