// The walk engine's five footstep planners, each on its own queue.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "skills/DribblePlanner.h"
#include "skills/FreeWalkPlanner.h"
#include "skills/FrontKickPlanner.h"
#include "skills/OmniDribblePlanner.h"
#include "skills/RunPlanner.h"
#include "WalkEngineFixture.h"

namespace {

using walk_engine_test::step;
using walk_engine_test::WalkEngineTest;

// Checks the footstep planners that one WalkEngine owns. Each test fills a queue by Init, by hand
// or by switching planners, then reads back the planned footsteps or the foot poses interpolated
// between them. In the queue, index 1 is the previous footstep, 2 the current support and 3 the
// next one. The swing foot therefore travels from 1 to 3 while 2 carries the body. The planners
// read the ball from the shared WorldState, so a test places it before the call that plans.
const float kPlannerPi = 3.1415927f;

// Holds one type 0 engine and a typed reference to each planner in it, so tests can set planner
// fields directly and still switch through the engine.
class WalkEnginePlanners : public WalkEngineTest {
 protected:
  // Must stay above the references: members are initialised in declaration order, and those below
  // bind to objects reached through engine.planners. Googletest constructs the fixture before
  // SetUp, so the engine exists before loadRobot(0) runs.
  WalkEngine engine{0};
  // The casts are unchecked, so every index must name the planner class it is cast to; a mismatch
  // would be undefined behaviour rather than a failed test.
  FreeWalkPlanner& free = *static_cast<FreeWalkPlanner*>(engine.planners[WalkEngine::FREE_WALK]);
  DribblePlanner& dribble = *static_cast<DribblePlanner*>(engine.planners[WalkEngine::DRIBBLE]);
  OmniDribblePlanner& omni = *static_cast<OmniDribblePlanner*>(engine.planners[WalkEngine::OMNI_DRIBBLE]);
  FrontKickPlanner& kick = *static_cast<FrontKickPlanner*>(engine.planners[WalkEngine::FRONT_KICK]);
  RunPlanner& run = *static_cast<RunPlanner*>(engine.planners[WalkEngine::RUN]);

  // The engine's step end.
  static void stepEnd(FootstepPlanner& p) {
    // Dropping footstep 0 moves every index down by one, so the old next footstep becomes the
    // current one. Update has to come second because it judges pending commands and the look-ahead
    // on the shifted queue.
    p.Remove();
    p.Update();
  }
};

// From standing, two zero-length footsteps record where the feet are, a double support follows,
// then the feet alternate. The eleven footsteps of 0.2 s from index 2 on give 2.2 s of look-ahead.
TEST_F(WalkEnginePlanners, FreeWalkStart) {
  ASSERT_TRUE(free.Init(1));
  ASSERT_EQ(free.GetNumberOfSteps(), 13u);
  // 0 is the right foot at y -0.055, 1 the left foot at y 0.055, and 2 both feet at the midpoint,
  // so the feet stand 0.11 m apart.
  const int feet[13] = {0, 1, 2, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1};
  for (unsigned i = 0; i < 13; ++i) {
    const Footstep& f = free.GetFootstep(i);
    EXPECT_EQ(f.foot, feet[i]) << i;
    EXPECT_EQ(f.orientation, 0) << i;
    EXPECT_EQ(f.position.x, 0) << i;
    EXPECT_FLOAT_EQ(f.position.y, f.foot == 2 ? 0.0f : (f.foot == 1 ? 0.055f : -0.055f)) << i;
    EXPECT_FLOAT_EQ(f.duration, i < 2 ? 0.0f : 0.2f) << i;
    EXPECT_EQ(f.tag, -1);
  }
  EXPECT_FALSE(free.Finished());
  EXPECT_EQ(free.GetID(), 0);
  EXPECT_EQ(free.GetVelocity(Vector(1, 1), Vector(2, 2)), Vector3f(0, 0, 0));

  // A negative turn lets the right foot swing first.
  free.velocity.z = -10;
  // A second Init replaces the old queue instead of appending to it, otherwise index 0 would still
  // hold the right foot.
  free.Init(0);
  EXPECT_EQ(free.GetFootstep(0).foot, 1);
  EXPECT_EQ(free.GetFootstep(3).foot, 1);
  // A command before the start is not applied.
  free.velocity.z = 0;
  // The arguments are period, forward, sideways, turn. ChangeParams takes the same values with the
  // period last.
  free.ChangeVelocity(0.2f, 0.5f, 0, 0);
  free.Init(0);
  // Init clears the pending flag without copying the target, so the walk starts with the speed
  // already in velocity.
  EXPECT_FALSE(free.velocityChanged);
  EXPECT_EQ(free.velocity.x, 0);
}

// A new command stays in targetVelocity until Update finds a footstep at which it may be applied.
TEST_F(WalkEnginePlanners, FreeWalkForwardRateLimit) {
  free.Init(0);
  free.ChangeVelocity(0.2f, 1.0f, 0, 0);
  EXPECT_EQ(free.targetVelocity, Vector3f(1.0f, 0, 0));
  stepEnd(free);  // previous footstep carried by both feet: waits
  EXPECT_TRUE(free.velocityChanged);
  EXPECT_EQ(free.velocity.x, 0);
  // The queue began 0, 1, 2, 0, 1. After one step end the previous footstep was the double support
  // (2); after this one it is a single right support, so the command is accepted.
  stepEnd(free);
  EXPECT_FALSE(free.velocityChanged);
  // Going from 0 to the requested 1.0 is cut to two thirds in one change. Over 0.2 s that moves
  // each new footstep 0.133 m forward.
  EXPECT_FLOAT_EQ(free.velocity.x, 0.6666667f);
  // The new footsteps are planned with it.
  EXPECT_FLOAT_EQ(free.GetFootstep(3).position.x - free.GetFootstep(2).position.x, 0.6666667f * 0.2f);
  // The limit applies to speeding up; going from 0.667 to 0 takes effect in a single step end.
  free.ChangeVelocity(0.2f, 0, 0, 0);
  stepEnd(free);
  EXPECT_EQ(free.velocity.x, 0);

  // Per robot type: gains scale the command.
  WalkEngine type3(3);
  // Keeps whatever init writes to stderr for this robot type out of the test log; the captured
  // text is dropped.
  testing::internal::CaptureStderr();
  type3.init();
  testing::internal::GetCapturedStderr();
  auto& p3 = *static_cast<FreeWalkPlanner*>(type3.planners[0]);
  // Commanding 1.0 on both axes makes the stored target equal to the gains themselves, 1.4 forward
  // and 0.7 sideways.
  p3.ChangeVelocity(0.2f, 1.0f, 1.0f, 0);
  EXPECT_FLOAT_EQ(p3.targetVelocity.x, 1.4f);
  EXPECT_FLOAT_EQ(p3.targetVelocity.y, 0.7f);
  // Type 4 takes type 0's row.
  WalkEngine type4(4);
  auto& p4 = *static_cast<FreeWalkPlanner*>(type4.planners[0]);
  EXPECT_EQ(p4.params()[FreeWalkPlanner::GAIN_X], 1.0f);
  EXPECT_EQ(p4.params()[FreeWalkPlanner::MIN_FOOT_SPREAD], 0.11f);
  // The type is changed after construction, and params() must still return a row with a forward
  // gain of 1.0.
  type4.robotType = 9;
  EXPECT_EQ(p4.params()[FreeWalkPlanner::GAIN_X], 1.0f);
}

// Reversing the sideways speed depends on which foot supports. Once it is accepted, the swing foot
// is sent back to where it came from instead of on to its old target.
TEST_F(WalkEnginePlanners, FreeWalkSidewaysReversalWaitsAndBringsTheFootBack) {
  free.velocity.y = 0.1f;
  free.Init(0);
  stepEnd(free);
  stepEnd(free);
  ASSERT_EQ(free.GetCurrent().foot, 1);
  // Order is forward, sideways, turn, period: sideways speed goes from 0.1 to -0.1.
  std::vector<float> p = {0, -0.1f, 0, 0.2f};
  free.ChangeParams(p);
  stepEnd(free);  // current footstep still the left one? then wait
  if (free.GetCurrent().foot == 1) stepEnd(free);
  ASSERT_EQ(free.GetCurrent().foot, 0);
  // It waited while the left foot supported and passed now.
  EXPECT_FALSE(free.velocityChanged);
  EXPECT_FLOAT_EQ(free.velocity.y, -0.1f);
  // Index 1 is where the swinging left foot left the ground and index 3 is where it lands. Equal
  // positions mean the swing ends where it began.
  const Footstep& copy = free.GetFootstep(3);
  const Footstep& previous = free.GetFootstep(1);
  EXPECT_EQ(copy.position, previous.position);
  EXPECT_EQ(copy.foot, previous.foot);
}

// Both loops start at index 4, after the starting footsteps, so they look at footsteps planned
// from the velocity set here.
TEST_F(WalkEnginePlanners, FreeWalkTurnAndSpread) {
  for (float turn : {20.0f, -20.0f}) {
    free.velocity = Vector3f(0, 0, turn);
    free.Init(0);
    for (unsigned i = 4; i < free.GetNumberOfSteps(); ++i) {
      const Footstep& f = free.GetFootstep(i);
      // The foot on the side of the turn takes half the turn and the other stays at 0: for 20 the
      // left foot gets 10, for -20 the right foot gets -10.
      const bool turning = (turn > 0) == (f.foot == 1);
      EXPECT_EQ(f.orientation, turning ? turn / 2 : 0) << turn << " " << i;
    }
  }
  // Sideways speed never brings the feet closer than 0.11 m.
  for (float vy : {-0.5f, 0.5f}) {
    free.velocity = Vector3f(0, vy, 0);
    free.Init(0);
    for (unsigned i = 4; i < free.GetNumberOfSteps(); ++i) {
      const Footstep& f = free.GetFootstep(i);
      const Footstep& before = free.GetFootstep(i - 1);
      // Left y minus right y, whichever foot comes later in the queue, so crossing feet would show
      // up as a negative spread.
      const float spread = f.foot == 1 ? f.position.y - before.position.y : before.position.y - f.position.y;
      // At 0.5 m/s a 0.2 s footstep shifts by 0.1 m, which would leave 0.01 m of the usual 0.11 m
      // if the spread were not enforced. The small margin allows for float rounding.
      EXPECT_GE(spread, 0.11f - 1e-6f) << i;
    }
  }
}

TEST_F(WalkEnginePlanners, FreeWalkSwingAndYaw) {
  setQueue(free, {step(0, -0.055f, 0.2f, 0), step(0.1f, 0.055f, 0.2f, 1, 10), step(0.2f, -0.055f, 0.2f, 0, 4),
                  step(0.3f, 0.055f, 0.2f, 1, 12)});
  // The left foot swings from index 1 (x 0.1) to index 3 (x 0.3) while index 2 supports for 0.2 s.
  // Halfway it is at x 0.2 and at its 0.04 m peak.
  EXPECT_EQ(free.GetSwingPosition(0), Vector3f(0.1f, 0.055f, 0));
  const Vector3f end = free.GetSwingPosition(0.2f);
  EXPECT_FLOAT_EQ(end.x, 0.3f);
  EXPECT_FLOAT_EQ(end.z, 0);
  const Vector3f mid = free.GetSwingPosition(0.1f);
  EXPECT_FLOAT_EQ(mid.x, 0.2f);
  EXPECT_FLOAT_EQ(mid.z, 0.04f);
  // From a double-support previous footstep the swing starts at footstep 0.
  free.GetFootstep(1).foot = 2;
  EXPECT_EQ(free.GetSwingPosition(0), Vector3f(0, -0.055f, 0));

  // Yaw from 4 toward 12 degrees; right foot supports.
  free.velocity.z = 8;
  // Halfway through the footstep the yaw is 4 + (12 - 4) / 2 = 8 degrees. The support foot gets it
  // with the opposite sign to the swing foot, and the result is in radians.
  EXPECT_FLOAT_EQ(free.GetSupportOrientation(0.1f, 2), -8 * kPlannerPi / 180);
  EXPECT_FLOAT_EQ(free.GetSwingOrientation(0.1f), 8 * kPlannerPi / 180);
  free.velocity.z = -8;
  EXPECT_FLOAT_EQ(free.GetSupportOrientation(0.1f, 2), 8 * kPlannerPi / 180);
  free.GetFootstep(2).foot = 1;
  // The sign depends on both the supporting foot and the direction of the turn. With both swapped
  // it is negative again, and at time 0 the size is still the starting 4 degrees.
  EXPECT_FLOAT_EQ(free.GetSupportOrientation(0, 2), -4 * kPlannerPi / 180);
  EXPECT_FLOAT_EQ(free.GetSwingOrientation(0), 4 * kPlannerPi / 180);
}

// Commands are checked as a whole before anything is stored, so a refused one must leave target,
// period and flag as they were.
TEST_F(WalkEnginePlanners, FreeWalkParamsAndRefusedCommands) {
  std::vector<float> p = {0.2f, 0, 0, 0.25f};
  free.ChangeParams(p);
  EXPECT_EQ(free.targetVelocity, Vector3f(0.2f, 0, 0));
  EXPECT_EQ(free.period, 0.25f);
  EXPECT_TRUE(free.velocityChanged);

  // Cleared by hand so that a refused command which still raised the flag would be noticed.
  free.velocityChanged = false;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Empty, one value short, NaN as sideways speed, and an infinite period. The valid 0.5 forward
  // speed in the last three must not slip through either.
  std::vector<std::vector<float>> refused = {{}, {0.5f, 0.1f, 0}, {0.5f, nan, 0, 0.2f}, {0.5f, 0, 0, INFINITY}};
  for (auto& r : refused) {
    free.ChangeParams(r);
    EXPECT_FALSE(free.velocityChanged);
    EXPECT_EQ(free.targetVelocity, Vector3f(0.2f, 0, 0));
    EXPECT_EQ(free.period, 0.25f);
  }
  // The same test guards ChangeVelocity: NaN arrives here as the period, and the next call has an
  // infinite turn.
  free.ChangeVelocity(nan, 1, 0, 0);
  free.ChangeVelocity(0.2f, 1, 0, INFINITY);
  EXPECT_FALSE(free.velocityChanged);
  // Too short a period is not taken; the speeds are.
  free.ChangeVelocity(0.01f, 0.3f, 0, 0);
  EXPECT_TRUE(free.velocityChanged);
  EXPECT_EQ(free.period, 0.25f);
  EXPECT_FLOAT_EQ(free.targetVelocity.x, 0.3f);
  // 0.02 s equals the clock step set in the fixture and is accepted, while 0.01 s above was not.
  free.ChangeVelocity(0.02f, 0.3f, 0, 0);
  EXPECT_EQ(free.period, 0.02f);
  // The shortest period still fills the look-ahead and ends.
  free.Init(0);
  // At 0.02 s per footstep this takes more than 100 footsteps, so the refill must go by summed
  // duration and not by a fixed count.
  EXPECT_GT(free.GetTotalDuration(2), 2.1f);
}

TEST_F(WalkEnginePlanners, RefillEndsWhenNoFootCanFollow) {
  // Taken over from a queue that ends and starts on double support.
  setQueue(engine.planners[WalkEngine::DRIBBLE][0],
           {step(0, 0, 0, 0), step(0, 0, 0.2f, 2), step(0, 0, 0.2f, 2), step(0, 0, 0.2f, 2)});
  // Set directly so that the takeover below copies the dribble queue prepared here.
  engine.currentPlanner = &dribble;
  // With double support at the end of the queue there is no last foot to alternate from. The
  // refill has to give up although the look-ahead is still short, or it would loop without adding
  // anything.
  engine.ChangePlanner(WalkEngine::FREE_WALK);
  EXPECT_EQ(engine.currentPlanner, &free);
  EXPECT_EQ(free.GetNumberOfSteps(), 4u);
  free.Update();
  EXPECT_EQ(free.GetNumberOfSteps(), 4u);
  // The run planner receives the same four footsteps and must stop in the same way.
  engine.ChangePlanner(WalkEngine::RUN);
  EXPECT_EQ(run.GetNumberOfSteps(), 4u);
}

// The run shares ID 0 with the free walk but has its own period, its own starting speed and a
// support foot that drops late in the footstep.
TEST_F(WalkEnginePlanners, RunPlanner) {
  EXPECT_EQ(run.GetID(), 0);
  EXPECT_EQ(run.GetPeriod(), 0.18f);
  run.Init(0);
  // New footsteps advance 0.25 m/s x 0.18 s.
  for (unsigned i = 4; i < run.GetNumberOfSteps(); ++i)
    EXPECT_NEAR(run.GetFootstep(i).position.x - run.GetFootstep(i - 1).position.x, 0.045f, 1e-6f) << i;
  // No drop around double support.
  const Vector3f p = run.GetCurrent().position;
  // The current footstep is still the double support from Init, so even this late time leaves the
  // position unchanged.
  EXPECT_EQ(run.GetSupportPosition(0.14f, 2), p);
  stepEnd(run);
  EXPECT_EQ(run.GetSupportPosition(0.14f, 2), run.GetCurrent().position);  // previous is both
  stepEnd(run);
  // Two step ends have moved the double support to index 0, so the previous and current footsteps
  // are now single supports and the drop may appear.
  ASSERT_NE(run.GetCurrent().foot, 2);
  const Vector3f q = run.GetCurrent().position;
  EXPECT_EQ(run.GetSupportPosition(0.1f, 2), q);
  // At 0.1 s of the 0.18 s footstep nothing has moved yet; by 0.14 s the support point is 0.07 m
  // further back and 0.09 m lower, with y unchanged.
  const Vector3f dropped = run.GetSupportPosition(0.14f, 2);
  EXPECT_FLOAT_EQ(dropped.x, q.x - 0.07f);
  EXPECT_FLOAT_EQ(dropped.z, -0.09f);
  EXPECT_FLOAT_EQ(dropped.y, q.y);

  // Forward speed-up cut to gainX, not two thirds of it.
  run.ChangeVelocity(0.18f, 1.5f, 0, 0);
  stepEnd(run);
  // From the 0.25 m/s starting speed this is a rise of 1.0, where the free walk allows 0.667 from
  // rest.
  EXPECT_FLOAT_EQ(run.velocity.x, 1.25f);
}

// A command may reach a planner before it is the current one. The two walks treat such a pending
// command differently when they take over.
TEST_F(WalkEnginePlanners, RunTakeoverAppliesThePendingCommand) {
  engine.Start(0);
  stepEnd(free);
  stepEnd(free);
  run.ChangeVelocity(0.18f, 0.5f, 0, 0);
  engine.ChangePlanner(WalkEngine::RUN);
  EXPECT_FALSE(run.velocityChanged);
  EXPECT_FLOAT_EQ(run.velocity.x, 0.5f);
  // The free walk and the run both report 0, so this ID does not tell which of the two is active.
  EXPECT_EQ(engine.GetPlannerID(), 0);
  // The free walk drops a pending command on takeover.
  free.ChangeVelocity(0.2f, 0.5f, 0, 0);
  engine.ChangePlanner(WalkEngine::FREE_WALK);
  EXPECT_FALSE(free.velocityChanged);
  EXPECT_EQ(free.velocity.x, 0);
}

TEST_F(WalkEnginePlanners, DribbleSequence) {
  // Last footstep: right foot at (0, -0.055); the ball 0.5 m ahead of the left foot.
  setQueue(free, {step(0, 0.055f, 0.2f, 1), step(0, -0.055f, 0.2f, 0), step(0, 0.055f, 0.2f, 1),
                  step(0, -0.055f, 0.2f, 0)});
  // Must come before the switch, because the dribble plans from the ball position during the
  // takeover. ballAt measures from the hips and flips the sideways sign for the field.
  ballAt(0.5f, 0);
  engine.ChangePlanner(WalkEngine::DRIBBLE);
  // The four footsteps taken over plus three planned ones: approach, kicking foot, and a closing
  // step.
  ASSERT_EQ(dribble.GetNumberOfSteps(), 7u);
  EXPECT_TRUE(dribble.planned);
  // The last footstep taken over is stretched from 0.2 to 0.6 s, since the approach foot swings
  // while it supports.
  EXPECT_FLOAT_EQ(dribble.GetFootstep(3).duration, 0.6f);
  const Footstep& approach = dribble.GetFootstep(4);
  EXPECT_EQ(approach.foot, 1);
  // The approach foot lands 0.15 m short of the ball: 0.5 - 0.15 = 0.35. The next two footsteps
  // each add 0.2 m, giving 0.55 and 0.75.
  EXPECT_NEAR(approach.position.x, 0.35f, 1e-5f);
  EXPECT_FLOAT_EQ(approach.position.y, 0.095f);
  EXPECT_FLOAT_EQ(approach.duration, 2.0f);
  EXPECT_EQ(dribble.GetFootstep(5).foot, 0);
  EXPECT_NEAR(dribble.GetFootstep(5).position.x, 0.55f, 1e-5f);
  // Keeps the 0.11 m foot spacing from the approach foot: 0.095 - 0.11 = -0.015.
  EXPECT_NEAR(dribble.GetFootstep(5).position.y, -0.015f, 1e-6f);
  EXPECT_FLOAT_EQ(dribble.GetFootstep(5).duration, 0.3f);
  EXPECT_NEAR(dribble.GetFootstep(6).position.x, 0.75f, 1e-5f);
  EXPECT_FLOAT_EQ(dribble.GetFootstep(6).position.y, 0.095f);

  // Planned once; commands do not re-arm it.
  dribble.Update();
  std::vector<float> any = {1, 2, 3, 4};
  dribble.ChangeParams(any);
  dribble.ChangeVelocity(0.3f, 1, 1, 1);
  dribble.Update();
  EXPECT_EQ(dribble.GetNumberOfSteps(), 7u);
  EXPECT_EQ(dribble.GetID(), 1);

  // After two removals the approach footstep is at index 2, so D is its 2.0 s and the right foot
  // is the one swinging.
  dribble.Remove();
  dribble.Remove();
  EXPECT_FALSE(dribble.Finished());
  ASSERT_EQ(dribble.GetNumberOfSteps(), 5u);
  // Support dip and kicking swing while five footsteps remain.
  const float D = dribble.GetCurrent().duration;
  const Vector3f s = dribble.GetCurrent().position;
  // The dip is 0.022 m deep in the middle. At 15% of the time it is 15% of that (0.0033), and with
  // 10% left it is 10% (0.0022).
  EXPECT_NEAR(dribble.GetSupportPosition(0.15f * D, 2).z, -0.0033f, 1e-6f);
  EXPECT_NEAR(dribble.GetSupportPosition(0.5f * D, 2).z, -0.022f, 1e-7f);
  EXPECT_NEAR(dribble.GetSupportPosition(0.9f * D, 2).z, -0.0022f, 1e-6f);
  const Vector3f B = dribble.GetSwingPosition(0.5f * D);
  // The foot passes far beyond its landing place and comes back: 0.35 + 0.8 = 1.15 at half time,
  // then 0.55 at the end.
  EXPECT_FLOAT_EQ(B.x, s.x + 0.8f);
  EXPECT_FLOAT_EQ(B.z, 0.15f);
  EXPECT_FLOAT_EQ(B.y, s.y - 0.075f);  // left support: the right foot passes on its right
  EXPECT_EQ(dribble.GetSwingPosition(D), dribble.GetNext().position);
  dribble.Remove();
  // The kick belongs to the state with exactly five footsteps left; one removal later the planner
  // reports the end.
  EXPECT_TRUE(dribble.Finished());
  // Four footsteps: the ordinary swing with its 0.05 m rise.
  EXPECT_EQ(dribble.GetSupportPosition(0.5f * D, 2).z, 0);
}

TEST_F(WalkEnginePlanners, DribbleAfterDoubleSupportAndFromStart) {
  setQueue(free, {step(0, -0.055f, 0, 0), step(0, 0.055f, 0, 1), step(0, 0, 0.2f, 2), step(0, 0, 0.2f, 2)});
  engine.ChangePlanner(WalkEngine::DRIBBLE);
  // No foot can follow the two double supports, so nothing is appended, yet durations are still
  // written. The 2.0 s goes to the third footstep from the end: index 4 of 7 in the ordinary
  // sequence, index 1 of 4 here.
  ASSERT_EQ(dribble.GetNumberOfSteps(), 4u);
  EXPECT_FLOAT_EQ(dribble.GetFootstep(3).duration, 0.6f);
  EXPECT_FLOAT_EQ(dribble.GetFootstep(1).duration, 2.0f);

  // Init plans inside and once more at the next update.
  engine.currentPlanner = &dribble;
  // The takeover above may have used up the planning, so the flag is reset before testing the
  // start.
  dribble.planned = false;
  engine.Start(0);
  const unsigned n = dribble.GetNumberOfSteps();
  EXPECT_EQ(n, 7u);
  // The start gives four footsteps plus three planned ones. With the flag left false, the next
  // Update appends three more, making ten.
  EXPECT_FALSE(dribble.planned);
  dribble.Update();
  EXPECT_EQ(dribble.GetNumberOfSteps(), 10u);
}

TEST_F(WalkEnginePlanners, FrontKickSequence) {
  // Last footstep: left foot at (0, 0.055); the ball 0.4 m ahead of the right foot.
  setQueue(free, {step(0, -0.055f, 0.2f, 0), step(0, 0.055f, 0.2f, 1), step(0, -0.055f, 0.2f, 0),
                  step(0, 0.055f, 0.2f, 1)});
  ballAt(0.4f, 0);
  engine.ChangePlanner(WalkEngine::FRONT_KICK);
  ASSERT_EQ(kick.GetNumberOfSteps(), 7u);
  EXPECT_FLOAT_EQ(kick.GetFootstep(3).duration, 0.4f);
  // The three planned footsteps share one place for the right foot, 0.4 - 0.182 = 0.218 forward,
  // and differ only in how long they last.
  for (unsigned i = 4; i < 7; ++i) {
    const Footstep& f = kick.GetFootstep(i);
    EXPECT_EQ(f.foot, 0);
    EXPECT_NEAR(f.position.x, 0.218f, 1e-5f);
    EXPECT_FLOAT_EQ(f.position.y, -0.035f);
    EXPECT_FLOAT_EQ(f.duration, i == 4 ? 0.2f : 0.4f);
  }
  // GetPeriod does not return the period field, so the two values must be checked separately.
  EXPECT_EQ(kick.GetPeriod(), 0.4f);
  EXPECT_EQ(kick.period, 0.3f);
  std::vector<float> none;
  kick.ChangeParams(none);
  EXPECT_EQ(kick.GetNumberOfSteps(), 7u);

  // Switching to itself keeps its footsteps.
  engine.ChangePlanner(WalkEngine::FRONT_KICK);
  EXPECT_FLOAT_EQ(kick.GetFootstep(3).position.y, 0.055f);
  EXPECT_EQ(kick.GetFootstep(2).foot, 0);

  // Six footsteps: the swing yaw turns to 26; five: support held at 26, swing frozen.
  setQueue(kick, {step(0, 0, 0.2f, 0), step(0, 0.055f, 0.2f, 1), step(0, -0.055f, 0.2f, 0),
                  step(0.1f, 0.055f, 0.2f, 1), step(0.2f, 0.055f, 0.2f, 1), step(0.2f, 0.055f, 0.2f, 1)});
  // The swing lasts 0.2 s, so this reads its end, where the full 26 degrees are reached.
  EXPECT_FLOAT_EQ(kick.GetSwingOrientation(0.2f), 26 * kPlannerPi / 180);
  EXPECT_FLOAT_EQ(kick.GetSwingPosition(0.1f).z, 0.035f);
  kick.Remove();
  // 26 x pi / 180 = 0.4537856. With five footsteps left the angle is there from time 0 and is not
  // ramped up again.
  EXPECT_FLOAT_EQ(kick.GetSupportOrientation(0.0f, 2), 0.4537856f);  // left supports
  EXPECT_FLOAT_EQ(kick.GetSupportOrientation(0.13f, 2), 0.4537856f);
  EXPECT_EQ(kick.GetSwingPosition(0.1f), kick.GetPrevious().position);
  // A negative turn mirrors the kick, so the held angle changes sign.
  kick.velocity.z = -1;
  EXPECT_FLOAT_EQ(kick.GetSupportOrientation(0.1f, 2), -0.4537856f);
  kick.Remove();
  EXPECT_TRUE(kick.Finished());
  EXPECT_EQ(kick.GetSwingPosition(0.1f), kick.GetPrevious().position);
  // Init plans nothing.
  kick.Clear();
  EXPECT_TRUE(kick.Init(0));
  EXPECT_TRUE(kick.IsEmpty());
}

TEST_F(WalkEnginePlanners, OmniDribbleClasses) {
  EXPECT_EQ(omni.sideOffset, 0.15f);
  EXPECT_EQ(omni.backOffset, 0.15f);
  EXPECT_EQ(omni.kickYaw, 0);
  EXPECT_EQ(omni.GetID(), 2);

  struct Case {
    float direction;
    float snapped;
    Vector3f lift;
    Vector3f push;
    float side;
    float back;
  };
  // Each case uses a direction off the class centre where possible, so the snapping is tested too:
  // 16 becomes 30, -50 becomes -45, 70 becomes 60 and -120 is held at -90.
  const Case cases[] = {
      {0, 0, Vector3f(-0.3f, 0, 0.15f), Vector3f(0.45f, 0, 0.05f), 0.15f, 0.15f},
      {16, 30, Vector3f(-0.17f, -0.04f, 0.04f), Vector3f(0.18f, 0.015f, 0.01f), 0.1f, 0.19f},
      {-50, -45, Vector3f(-0.15f, 0.15f, 0.06f), Vector3f(0.18f, -0.025f, 0.04f), 0.1f, 0.2f},
      {70, 60, Vector3f(-0.05f, -0.15f, 0.06f), Vector3f(0.13f, 0.025f, 0.02f), 0.1f, 0.2f},
      {-120, -90, Vector3f(0.2f, 0.3f, 0.07f), Vector3f(0.1f, -0.1f, 0.01f), 0.07f, 0.22f},
  };
  for (const Case& c : cases) {
    omni.targetDirection = Vector(std::cos(c.direction * kPlannerPi / 180), std::sin(c.direction * kPlannerPi / 180));
    omni.ComputeParameters();
    EXPECT_NEAR(omni.targetDirection.getDirection(), c.snapped, 1e-4f) << c.direction;
    EXPECT_EQ(omni.liftOffset, c.lift) << c.direction;
    EXPECT_EQ(omni.pushOffset, c.push) << c.direction;
    EXPECT_EQ(omni.sideOffset, c.side);
    EXPECT_EQ(omni.backOffset, c.back);
    // Recomputes the expected yaw, which peaks at 45 degrees for a 45 degree kick. For 30, o is
    // -30 and the yaw is 45 x exp(-225 / 360), about 24; for 0 the two terms cancel.
    const float o = std::max(-90.0f, std::min(90.0f, -c.snapped));
    float yaw = 45 * (std::exp(-(o + 45) * (o + 45) / 360) - std::exp(-(o - 45) * (o - 45) / 360));
    // For negative directions the second term dominates and the result is below zero; turning the
    // sign gives both sides a positive yaw.
    if (c.snapped < 0) yaw = -yaw;
    EXPECT_NEAR(omni.kickYaw, yaw, 1e-3f) << c.direction;
  }
}

TEST_F(WalkEnginePlanners, OmniDribbleSequence) {
  // Straight ahead of the ball: class 0, the right foot kicks.
  setQueue(free, {step(0, -0.055f, 0.2f, 0), step(0, 0.055f, 0.2f, 1), step(0, -0.055f, 0.2f, 0),
                  step(0, 0.055f, 0.2f, 1)});
  world().ballPosition = Vector(1, 0);
  engine.ChangePlanner(WalkEngine::OMNI_DRIBBLE);
  EXPECT_EQ(omni.GetNumberOfSteps(), 4u);  // no planning on takeover
  EXPECT_FALSE(omni.planned);
  std::vector<float> target = {3, 0};
  // The target is a field position, and the kick direction runs from the ball to it: (3, 0) - (1,
  // 0) points to 0 degrees. Planning waits for this call because the class decides the offsets.
  omni.ChangeParams(target);
  EXPECT_EQ(omni.kickYaw, 0);
  ASSERT_EQ(omni.GetNumberOfSteps(), 7u);
  EXPECT_FLOAT_EQ(omni.GetFootstep(3).duration, 0.3f);
  EXPECT_EQ(omni.GetFootstep(4).foot, 0);  // right approach after a left footstep
  EXPECT_FLOAT_EQ(omni.GetFootstep(4).position.y, 0.055f - 0.15f);
  EXPECT_FLOAT_EQ(omni.GetFootstep(4).duration, 0.5f);
  // A second target appends nothing.
  std::vector<float> again = {3, 3};
  omni.ChangeParams(again);
  EXPECT_EQ(omni.GetNumberOfSteps(), 7u);
  // The direction is still updated: from (1, 0) to (3, 3) is about 56 degrees, which snaps to 60.
  // The footsteps already planned stay.
  EXPECT_NEAR(omni.targetDirection.getDirection(), 60, 1e-4f);
  // A target needs two coordinates; a shorter vector leaves the direction alone.
  std::vector<float> shortParams = {1};
  omni.ChangeParams(shortParams);
  EXPECT_NEAR(omni.targetDirection.getDirection(), 60, 1e-4f);

  // Last footstep on the right foot and a target to the right: one step in
  // place, then the right approach.
  setQueue(free, {step(0, 0.055f, 0.2f, 1), step(0, -0.055f, 0.2f, 0), step(0, 0.055f, 0.2f, 1),
                  step(0, -0.055f, 0.2f, 0)});
  // Points the engine back at the free walk, so the takeover copies the new queue; switching from
  // a planner to itself keeps its old footsteps.
  engine.currentPlanner = &free;
  world().ballPosition = Vector(0, 0);
  engine.ChangePlanner(WalkEngine::OMNI_DRIBBLE);
  std::vector<float> right = {1, -1};
  omni.ChangeParams(right);
  // Four taken over, one left step in place and three planned. The extra step keeps the feet
  // alternating before the right foot approaches.
  ASSERT_EQ(omni.GetNumberOfSteps(), 8u);
  EXPECT_EQ(omni.GetFootstep(4).foot, 1);
  EXPECT_FLOAT_EQ(omni.GetFootstep(4).duration, 0.4f);
  EXPECT_EQ(omni.GetFootstep(5).foot, 0);
  // A -45 degree kick has a side offset of 0.1, so the right foot lands at 0.055 - 0.1 = -0.045.
  EXPECT_FLOAT_EQ(omni.GetFootstep(5).position.y, 0.055f - omni.sideOffset);
  EXPECT_NEAR(omni.targetDirection.getDirection(), -45, 1e-4f);
}

// The swing runs from P up to a lift point A, forward to a push point B, then down to N. Offsets
// are set by hand so the path can be followed with simple numbers.
TEST_F(WalkEnginePlanners, OmniDribbleKickingSwing) {
  omni.liftOffset = Vector3f(-0.3f, 0, 0.15f);
  omni.pushOffset = Vector3f(0.45f, 0, 0.05f);
  omni.sideOffset = 0.1f;
  omni.kickYaw = 20;
  setQueue(omni, {step(0, 0, 0.2f, 0), step(0, -0.055f, 0.2f, 0), step(0.1f, 0.055f, 1.0f, 1, 2),
                  step(0.3f, -0.055f, 0.3f, 0, 6), step(0.5f, 0.055f, 0.3f, 1)});
  // P = (0, -0.055), C = (0.1, 0.055), N = (0.3, -0.055); left supports.
  EXPECT_FLOAT_EQ(omni.GetSwingPosition(0.1f).z, 0.025f);
  // A lies at x 0.1 - 0.3 = -0.2 and B at 0.1 + 0.45 = 0.55, so the middle is 0.175. The heights
  // 0.15 and 0.05 average to 0.1.
  const Vector3f a = omni.GetSwingPosition(0.45f);  // halfway A to B
  EXPECT_FLOAT_EQ(a.x, 0.1f + 0.075f);
  EXPECT_FLOAT_EQ(a.y, 0.055f - 0.05f);
  EXPECT_FLOAT_EQ(a.z, 0.1f);
  EXPECT_FLOAT_EQ(omni.GetSwingPosition(0.8f).z, 0.05f);
  EXPECT_EQ(omni.GetSwingPosition(1.0f), Vector3f(0.3f, -0.055f, 0));
  EXPECT_FLOAT_EQ(omni.GetSwingOrientation(0.2f), -2 * kPlannerPi / 180);
  EXPECT_FLOAT_EQ(omni.GetSwingOrientation(0.5f), -20 * kPlannerPi / 180);
  // Halfway between the kick yaw of 20 and the 6 degrees of the landing footstep. Left support
  // makes the sign negative.
  EXPECT_FLOAT_EQ(omni.GetSwingOrientation(0.85f), -13 * kPlannerPi / 180);
  EXPECT_NEAR(omni.GetSupportPosition(0.5f, 2).z, -0.022f, 1e-7f);
}

}  // namespace
