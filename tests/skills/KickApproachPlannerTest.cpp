// The kick-approach walk's planners: free walk with the shared swing rules,
// walk-kick and walk-to-kick.
#include <gtest/gtest.h>

#include <cmath>

#include "geometry/Singleton.h"
#include "physics/AgentModel.h"
#include "skills/CFreeWalkPlanner.h"
#include "skills/CWalkKickPlanner.h"
#include "skills/CWalkToKickPlanner.h"
#include "skills/OmniWalkPrevCtrl.h"
#include "support/RobotSetup.h"
#include "world/WorldState.h"

namespace {

// Fills footstep queues by hand, lets a planner extend them, and checks the resulting positions,
// feet, durations and swing heights. In these queues index 2 is the footstep being walked, indices
// 0 and 1 are where the feet stood before it, and planned footsteps follow from index 3. Foot 0 is
// the right foot, 1 the left and 2 double support. The planners also read the ball, the robot
// pose, the play mode and the hip joints from singletons, so these must be set before Update or,
// for the kick presets, before construction.
const std::pair<float, float> kStill(0.0f, 0.0f);

// Builds a flat footstep without turn; z and both angles are zero.
CFootstep at(float x, float y, float duration, int foot) {
  return CFootstep(Vector3f(x, y, 0), kStill, duration, foot);
}

class KickApproachPlanner : public testing::Test {
 protected:
  // The singletons keep what an earlier test wrote, so whatever the planners read is put back
  // here. Joints 2 and 3 are the hips, 0.11 m apart about the origin, which makes the walk frame
  // and the field frame share their origin.
  void SetUp() override {
    testing_support::loadRobot(0);
    WorldState& ws = Singleton<WorldState>::getInstance();
    ws.gameState->playMode = 0;
    ws.getMe()->orientation = 0;
    ws.myPosition = Vector(0, 0);
    ws.ballPosition = Vector(0, 0);
    AgentModel& model = Singleton<AgentModel>::getInstance();
    model.getJoint(2)->position = Vector3f(0, 0.055f, 0.4f);
    model.getJoint(3)->position = Vector3f(0, -0.055f, 0.4f);
  }
};

TEST_F(KickApproachPlanner, FreeWalkRefill) {
  CFreeWalkPlanner p(nullptr);
  EXPECT_FLOAT_EQ(p.GetPeriod(), 0.4f);
  EXPECT_FALSE(p.Finished());
  p.SetFinished(true);
  // The free walk has no end: Finished stays false even with the flag set.
  EXPECT_FALSE(p.Finished());

  // After a step end: right support at (0, -0.06), left foot at (-0.1, 0.05).
  p.Add(at(0, -0.06f, 0, 0));
  p.Add(at(-0.1f, 0.05f, 0, 1));
  p.Add(at(0, -0.06f, 0.4f, 0));
  p.Update();
  // From index 2 on 0.4 s is queued; one more footstep gives 0.8 s and a second 1.2 s, which is
  // past the 1.1 s limit, so the refill stops at five.
  ASSERT_EQ(p.GetNumberOfSteps(), 5u);
  EXPECT_EQ(p.GetFootstep(3).foot, 1);
  // A new footstep lands 0.1 m ahead of the one before it, on the other side: left at 0.1, right
  // at 0.2.
  EXPECT_FLOAT_EQ(p.GetFootstep(3).position.x, 0.1f);
  EXPECT_FLOAT_EQ(p.GetFootstep(3).position.y, 0.05f);
  EXPECT_EQ(p.GetFootstep(4).foot, 0);
  EXPECT_FLOAT_EQ(p.GetFootstep(4).position.x, 0.2f);
  EXPECT_FLOAT_EQ(p.GetFootstep(4).position.y, -0.06f);
  EXPECT_FLOAT_EQ(p.GetFootstep(4).duration, 0.4f);
  EXPECT_FLOAT_EQ(p.GetTotalDuration(2), 1.2f);

  // The new left foot is pushed out to 0.11 m from the right one.
  p.Clear();
  p.Add(at(0, -0.055f, 0, 0));
  p.Add(at(0, -0.02f, 0, 1));
  p.Add(at(0, -0.055f, 0.4f, 0));
  p.Update();
  // The left foot was 0.035 m from the right one. The sum is formed in double and narrowed
  // afterwards, as the comparison is exact and a float sum could differ in the last bit.
  EXPECT_EQ(p.GetFootstep(3).position.y, static_cast<float>(-0.055f + 0.11));

  // After a start: one footstep, since 0.3 + 0.4 + 0.4 exceeds 1.1 in float.
  p.Clear();
  p.Add(at(0, -0.055f, 0, 0));
  p.Add(at(0, 0.055f, 0, 1));
  p.Add(at(0, 0, 0.3f, 2));
  p.Add(at(0, -0.055f, 0.4f, 0));
  p.Update();
  EXPECT_EQ(p.GetNumberOfSteps(), 5u);
  EXPECT_EQ(p.GetLast().foot, 1);

  // Ending in two double-support footsteps: nothing can follow; it returns.
  p.Clear();
  p.Add(at(0, -0.055f, 0, 0));
  p.Add(at(0, 0, 0.1f, 2));
  p.Add(at(0, 0, 0.1f, 2));
  p.Update();
  // Just 0.1 s is queued from index 2, so the time limit alone would ask for more footsteps;
  // without a supporting foot there is no side to continue on.
  EXPECT_EQ(p.GetNumberOfSteps(), 3u);
  // Too short a queue is left alone.
  p.Clear();
  p.Add(at(0, 0, 0.1f, 0));
  p.Update();
  EXPECT_EQ(p.GetNumberOfSteps(), 1u);
}

TEST_F(KickApproachPlanner, SwingCurves) {
  CFreeWalkPlanner p(nullptr);
  p.Add(at(0, 0.05f, 0, 1));
  p.Add(at(-0.1f, 0.05f, 0, 1));
  p.Add(at(0, -0.06f, 0.4f, 0));
  p.Add(at(0.1f, 0.05f, 0.4f, 1));
  // While the right foot supports in footstep 2, the left one swings from footstep 1 to footstep
  // 3. Times past the end of the footstep hold the end point.
  EXPECT_EQ(p.GetSwingPosition(0), Vector3f(-0.1f, 0.05f, 0));
  EXPECT_EQ(p.GetSwingPosition(0.4f), Vector3f(0.1f, 0.05f, 0));
  EXPECT_EQ(p.GetSwingPosition(1), Vector3f(0.1f, 0.05f, 0));
  const Vector3f mid = p.GetSwingPosition(0.2f);
  // Halfway through the 0.4 s the foot is at its 0.035 m height and midway between x = -0.1 and
  // 0.1.
  EXPECT_NEAR(mid.z, 0.035f, 1e-6);
  EXPECT_NEAR(mid.x, 0, 1e-6);
  // From a double-support footstep the swing starts at footstep 0.
  p.GetFootstep(1).foot = 2;
  EXPECT_EQ(p.GetSwingPosition(0), Vector3f(0, 0.05f, 0));

  // Trailing foot in the final footstep.
  CFreeWalkPlanner last(nullptr);
  last.Add(at(0, 0.05f, 0, 1));
  last.Add(at(-0.1f, 0.05f, 0, 1));
  last.Add(at(0, -0.06f, 0.4f, 0));
  // With nothing queued after footstep 2 the foot has no place to land. It rests through the first
  // part, is at half height at 0.29 s and at the full 0.07 m at 0.38 s, which is 95% of the
  // duration.
  EXPECT_EQ(last.GetLastSwing(0.19f), Vector3f(-0.1f, 0.05f, 0));
  EXPECT_NEAR(last.GetLastSwing(0.38f).z, 0.07f, 1e-6);
  EXPECT_NEAR(last.GetLastSwing(0.29f).z, 0.035f, 1e-6);

  // The walk-kick planner swings lower and lifts per preset.
  CWalkKickPlanner kick(nullptr);
  kick.steps = last.steps;
  kick.Add(at(0.1f, 0.05f, 0.4f, 1));
  EXPECT_NEAR(kick.GetSwingPosition(0.2f).z, 0.025f, 1e-6);
  // Taking the added footstep off makes index 2 the final one again, which is the situation
  // GetLastSwing is for.
  kick.Remove(3);
  kick.SetKick(CWalkKickPlanner::KICK_0);
  EXPECT_EQ(kick.GetLastSwing(0.1f), Vector3f(-0.1f, 0.05f, 0));
  EXPECT_NEAR(kick.GetLastSwing(0.38f).z, 0.07f, 1e-6);
  EXPECT_NEAR(kick.GetLastSwing(0.38f).x, -0.1f, 1e-6);
  kick.SetKick(CWalkKickPlanner::KICK_2);
  EXPECT_NEAR(kick.GetLastSwing(0.38f).z, 0.04f, 1e-6);
  // Preset 2 also carries the foot forward from x = -0.1 to 0, level with the support foot, where
  // preset 0 lifts it on the spot.
  EXPECT_NEAR(kick.GetLastSwing(0.38f).x, 0, 1e-6);
}

TEST_F(KickApproachPlanner, WalkKickPresets) {
  WorldState& ws = Singleton<WorldState>::getInstance();
  // 0 and 13 stand for the modes that get the short timing, the other four for those with the long
  // one.
  for (int mode : {0, 1, 3, 5, 9, 13}) {
    ws.gameState->playMode = mode;
    CWalkKickPlanner p(nullptr);
    const bool restart = mode == 1 || mode == 3 || mode == 5 || mode == 9;
    EXPECT_FLOAT_EQ(p.kickPresets[0].finalDuration, restart ? 0.5f : 0.3f) << mode;
    EXPECT_FLOAT_EQ(p.kickPresets[0].period, restart ? 0.4f : 0.2f) << mode;
    // Chosen once: a later play mode does not matter.
    ws.gameState->playMode = restart ? 0 : 1;
    p.SetKick(CWalkKickPlanner::KICK_0);
    EXPECT_FLOAT_EQ(p.GetPeriod(), restart ? 0.4f : 0.2f);
  }
  // The last pass of the loop leaves play mode 1, so this planner is built with the long timing of
  // preset 0.
  CWalkKickPlanner p(nullptr);
  p.SetKick(CWalkKickPlanner::KICK_2);
  EXPECT_EQ(p.kickType, 2);
  EXPECT_FLOAT_EQ(p.kickParams.kickDistance, 0.26059926f);
  EXPECT_FLOAT_EQ(p.kickParams.maxStep, 0.15f);
  // A kick number outside the presets is ignored and the earlier choice stays.
  p.SetKick(static_cast<CWalkKickPlanner::eKick>(4));
  EXPECT_EQ(p.kickType, 2);
  p.SetKick(CWalkKickPlanner::KICK_1);
  EXPECT_FLOAT_EQ(p.GetPeriod(), 0.3f);
  EXPECT_FLOAT_EQ(p.kickParams.kickAngle, 2.7976851f);
}

TEST_F(KickApproachPlanner, WalkKickPlansOntoTheKickPoint) {
  WorldState& ws = Singleton<WorldState>::getInstance();
  CWalkKickPlanner p(nullptr);
  p.SetKick(CWalkKickPlanner::KICK_3);
  p.SetTarget(5, 0);

  // Kicking case (the right foot supports now): the left foot ends on K,
  // here the ball itself (kick distance 0).
  ws.ballPosition = Vector(0.5f, 0);
  p.Add(at(0, -0.055f, 0, 0));
  p.Add(at(0, 0.055f, 0, 1));
  p.Add(at(0, -0.055f, 0.4f, 0));
  // -1 means that no kicking foot has been chosen. With the right foot supporting, planning goes
  // ahead although firstUpdate is false.
  p.kickFoot = -1;
  p.firstUpdate = false;
  p.Update();
  ASSERT_EQ(p.GetNumberOfSteps(), 3u + 5u);  // n = round(0.503 / 0.15) = 3: i = 2..6
  EXPECT_NEAR(p.GetLast().position.x, 0.5f, 1e-6);
  EXPECT_NEAR(p.GetLast().position.y, 0, 1e-6);
  EXPECT_EQ(p.GetLast().foot, 1);
  // The last footstep takes the final duration of the preset, those before it the ordinary period.
  EXPECT_FLOAT_EQ(p.GetLast().duration, 0.5f);
  EXPECT_FLOAT_EQ(p.GetFootstep(3).duration, 0.4f);
  for (unsigned i = 3; i < p.GetNumberOfSteps(); ++i) EXPECT_NE(p.GetFootstep(i).foot, p.GetFootstep(i - 1).foot);
  EXPECT_FALSE(p.firstUpdate);
  EXPECT_EQ(p.kickFoot, -1);
  // The query answers with the right foot but does not store it, so kickFoot remains -1.
  EXPECT_EQ(p.GetBestFoot2Kick(), 0);
  EXPECT_EQ(p.kickFoot, -1);

  // Support case with the base foot 0.05 m behind K.
  ws.ballPosition = Vector(0.05f, -0.055f);  // field y is negated in the walk frame
  p.Clear();
  p.Add(at(0, 0.055f, 0, 1));
  p.Add(at(0, -0.055f, 0, 0));
  p.Add(at(0, 0.055f, 0.4f, 1));
  // With the left foot supporting, footsteps are planned just on the first update; the part below
  // with the flag off shows the difference.
  p.firstUpdate = true;
  p.Update();
  ASSERT_EQ(p.GetNumberOfSteps(), 7u);
  for (int i = 1; i <= 4; ++i) {
    const CFootstep& f = p.GetFootstep(2 + i);
    // The 0.05 m to K are split over four footsteps of 0.0125 m. The sides alternate from the
    // right foot, so the fourth puts the left foot on K.
    EXPECT_NEAR(f.position.x, 0.0125f * i, 1e-6) << i;
    EXPECT_FLOAT_EQ(f.position.y, f.foot == 1 ? 0.055f : -0.055f) << i;
    EXPECT_EQ(f.foot, i % 2 == 1 ? 0 : 1) << i;
  }
  // Without the first update: nothing, and the current footstep is final.
  p.Remove(3, 6);
  p.firstUpdate = false;
  p.Update();
  ASSERT_EQ(p.GetNumberOfSteps(), 3u);
  EXPECT_FLOAT_EQ(p.GetCurrent().duration, 0.5f);

  // Preset 2 fixes the right foot as the kicking foot.
  p.SetKick(CWalkKickPlanner::KICK_2);
  p.Update();
  EXPECT_EQ(p.kickFoot, 0);
  EXPECT_EQ(p.GetBestFoot2Kick(), 0);
  EXPECT_FLOAT_EQ(p.GetLast().angles.first, 0);
  // Once a foot is stored GetBestFoot2Kick returns it, while the 7mKick variant still answers 0.
  p.kickFoot = 1;
  EXPECT_EQ(p.GetBestFoot2Kick(), 1);
  EXPECT_EQ(p.GetBestFoot2Kick7mKick(), 0);
}

TEST_F(KickApproachPlanner, WalkKickDegenerateGeometryStaysFinite) {
  WorldState& ws = Singleton<WorldState>::getInstance();
  CWalkKickPlanner p(nullptr);
  p.SetKick(CWalkKickPlanner::KICK_3);
  p.SetTarget(5, 0);
  // K exactly on the base foot (zero D): one footstep, no offset, finite.
  ws.ballPosition = Vector(0, 0);
  p.Add(at(0, 0, 0, 0));
  p.Add(at(0, 0, 0, 1));
  p.Add(at(0, 0, 0.4f, 0));
  p.Update();
  ASSERT_EQ(p.GetNumberOfSteps(), 4u);
  EXPECT_EQ(p.GetLast().position, Vector3f(0, 0, 0));
  // A ball that is nowhere plans nothing.
  ws.ballPosition = Vector(std::nanf(""), 0);
  // Drops the planned footstep so that the next updates start from three again and any addition
  // shows in the count.
  p.Remove(3);
  p.Update();
  EXPECT_EQ(p.GetNumberOfSteps(), 3u);
  ws.ballPosition = Vector(1e30f, 0);
  p.Update();
  EXPECT_EQ(p.GetNumberOfSteps(), 3u);
  // A rejected ball must not leave NaN or infinity in the footsteps already queued.
  for (const CFootstep& f : p.steps) EXPECT_TRUE(std::isfinite(f.position.x) && std::isfinite(f.position.y));
  ws.ballPosition = Vector(0, 0);
}

TEST_F(KickApproachPlanner, WalkKickRelativePositionFollowsHeading) {
  WorldState& ws = Singleton<WorldState>::getInstance();
  AgentModel& model = Singleton<AgentModel>::getInstance();
  // The hips are centred on (1, 2), which is the field point that the ball and target offsets are
  // taken from.
  model.getJoint(2)->position = Vector3f(1, 2.055f, 0.4f);
  model.getJoint(3)->position = Vector3f(1, 1.945f, 0.4f);
  ws.getMe()->orientation = 90;
  ws.ballPosition = Vector(1, 3);  // 1 m along +y of the field from the hips
  CWalkKickPlanner p(nullptr);
  p.SetTarget(1, 5);
  p.Add(at(0.1f, 0.055f, 0, 1));
  p.Add(at(0.1f, -0.055f, 0, 0));
  Vector l, r, t, b;
  p.ComputeRelativePosition(l, r, t, b);
  EXPECT_NEAR(l.y, 0.055f, 1e-6);
  EXPECT_NEAR(r.y, -0.055f, 1e-6);
  EXPECT_NEAR(l.x, 0, 1e-6);
  // (0, 1) negated to (0, -1), then turned by 90 degrees: (1, 0), minus the feet's midpoint.
  EXPECT_NEAR(b.x, 1 - 0.1f, 1e-5);
  EXPECT_NEAR(b.y, 0, 1e-5);
  // The target is 3 m from the hips in the same direction as the ball, so it gets the same turn
  // and the same 0.1 m shift.
  EXPECT_NEAR(t.x, 3 - 0.1f, 1e-5);
}

TEST_F(KickApproachPlanner, WalkKickAborted) {
  WorldState& ws = Singleton<WorldState>::getInstance();
  CWalkKickPlanner p(nullptr);
  struct Case {
    float approach, kick, moved;
    bool aborted;
  };
  // 0.51 and 0.49 m bracket a limit of 0.5 m on ball movement. For the angle, differences of 71
  // and 80 degrees abort and 10 does not; 179 against -179 counts as 2 degrees, so the difference
  // has to be wrapped.
  const Case cases[] = {{0, 0, 0.51f, true},   {0, 0, 0.49f, false},   {100, 20, 0, true},
                        {179, -179, 0, false}, {-179, 179, 0, false}, {30, 20, 0, false},
                        {90, -90, 0, true},    {20, 91, 0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.approach << " vs " << c.kick << " moved " << c.moved);
    ws.ballPosition = Vector(2, 1);
    // Standing 1 m behind the ball along the approach angle makes the direction from robot to ball
    // equal that angle; the target is set the same way for the kick direction.
    ws.myPosition = ws.ballPosition - Vector(1, c.approach, POLAR);
    p.target = ws.ballPosition + Vector(3, c.kick, POLAR);
    p.ballAtStart = ws.ballPosition + Vector(c.moved, 0);
    EXPECT_EQ(p.Aborted(), c.aborted);
  }
}

TEST_F(KickApproachPlanner, WalkToKickQueuesWhatItIsGiven) {
  // The planner is taken from a real walk because transitionPrepAndHalfStep also writes the walk's
  // lastStep.
  OmniWalkPrevCtrl walk;
  CWalkToKickPlanner& p = *walk.walkToKickPlanner;
  EXPECT_EQ(p.period, 0);
  p.period = 0.58f;
  // The third component is a turn, not a height: it goes into both angles and the position is
  // stored with z = 0. Update adds nothing, so the queue holds what was passed in.
  p.transitionPrep(Vector3f(0.1f, -0.05f, 0.3f), 0);
  ASSERT_EQ(p.GetNumberOfSteps(), 1u);
  EXPECT_EQ(p.GetLast().position, Vector3f(0.1f, -0.05f, 0));
  EXPECT_EQ(p.GetLast().angles, std::make_pair(0.3f, 0.3f));
  EXPECT_FLOAT_EQ(p.GetLast().duration, 0.58f);
  EXPECT_EQ(p.GetLast().foot, 0);
  p.Update();
  EXPECT_EQ(p.GetNumberOfSteps(), 1u);

  p.Clear();
  p.period = 0.5f;
  // Queues two footsteps: the given foot for 0.7 s, longer than the 0.5 s period, then the other
  // foot 0.08 m to its right with zero duration.
  p.transitionPrepAndHalfStep(Vector3f(0.2f, 0.05f, 0), 0.1f, 1);
  ASSERT_EQ(p.GetNumberOfSteps(), 2u);
  EXPECT_EQ(p.GetFootstep(0).foot, 1);
  EXPECT_FLOAT_EQ(p.GetFootstep(0).duration, 0.7f);
  EXPECT_EQ(p.GetFootstep(1).foot, 0);
  EXPECT_EQ(p.GetFootstep(1).position, Vector3f(0.2f, -0.03f, 0));
  EXPECT_EQ(p.GetFootstep(1).duration, 0);
  EXPECT_EQ(walk.lastStep, 2);
  EXPECT_FLOAT_EQ(p.GetPeriod(), 0.5f);
}

}  // namespace
