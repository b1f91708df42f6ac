// Synthesised perceptions of known head poses through the real parser, world update and
// self-localiser.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "agent/MessageParser.h"
#include "geometry/Singleton.h"
#include "support/RobotSetup.h"
#include "support/SyntheticScene.h"
#include "world/Field.h"
#include "world/LocalizerV2.h"
#include "world/WorldState.h"

namespace {

struct SceneCase {
  const char* what;
  const char* side;
  HeadPose prime;  // a pose with landmarks localised first (its commit is the "last pose")
  HeadPose pose;
  bool expectGuess;  // fewer than two landmarks in view
  int flags;         // corner flags in view (-1: any), which picks the landmark pair
};

class LocalizerScenes : public ::testing::TestWithParam<SceneCase> {
 protected:
  static void SetUpTestSuite() { testing_support::loadRobot(0); }
  void SetUp() override { Singleton<LocalizerV2>::getInstance().testHook = nullptr; }

  void feed(const HeadPose& pose, const std::string& side) {
    time += 0.06f;
    parser.parseMessage(scene.message(pose, time, side));
  }

  WorldState& ws = Singleton<WorldState>::getInstance();
  LocalizerV2& loc = Singleton<LocalizerV2>::getInstance();
  Field& field = Singleton<Field>::getInstance();
  MessageParser parser;
  SyntheticScene scene{7};
  float time = 100;
};

void PrintTo(const SceneCase& c, std::ostream* os) { *os << c.what; }

float angleDiff(float a, float b) {
  float d = std::fmod(a - b + 540.0f, 360.0f) - 180.0f;
  return std::fabs(d);
}

TEST_P(LocalizerScenes, RecoversThePose) {
  const SceneCase& c = GetParam();
  // The side is taken from the first message's game state: prime twice so that the second
  // one sees named landmarks whatever came before.
  feed(c.prime, c.side);
  feed(c.prime, "");
  ASSERT_EQ(loc.state, LocalizerV2::SUCCESS) << "prime";
  feed(c.pose, "");
  EXPECT_EQ(field.seen_landmarks.size() < 2, c.expectGuess);
  if (c.flags >= 0) { EXPECT_EQ(static_cast<int>(field.seen_corner_flags.size()), c.flags); }
  if (c.expectGuess && c.flags < 0) { EXPECT_TRUE(field.seen_landmarks.empty()); }
  ASSERT_EQ(loc.state, LocalizerV2::SUCCESS);
  EXPECT_TRUE(loc.is_up_to_date);
  // Published frame: the pitch frame with y negated.
  const Vector3f p = loc.head_position;
  EXPECT_LT(std::hypot(p.x - c.pose.position.x, -p.y - c.pose.position.y), 0.05f)
      << p.x << " " << -p.y << " want " << c.pose.position.x << " " << c.pose.position.y;
  EXPECT_NEAR(p.z, c.pose.position.z, 0.05f);
  const float heading = std::atan2(-loc.head_to_field.get(4), loc.head_to_field.get(0)) * 180 / M_PI;
  EXPECT_LT(angleDiff(heading, c.pose.yaw), 1.0f) << heading;
  EXPECT_EQ(ws.me->lastUpdateCycle, ws.cycle);
  EXPECT_NEAR(ws.me->position.x, p.x, 1e-5);
  EXPECT_NEAR(ws.me->position.y, p.y, 1e-5);
}

const HeadPose kCentre{Vector3f(0, 0, 0.55f), 0, 20, 2};
const HeadPose kSideView{Vector3f(0, -4, 0.55f), 0, 15, -2};

INSTANTIATE_TEST_SUITE_P(
    Poses, LocalizerScenes,
    ::testing::Values(
        SceneCase{"FlagPair", "left", kCentre, {Vector3f(-2, 1, 0.55f), 5, 20, 3}, false, 2},
        SceneCase{"FlagAndPosts", "left", kCentre, {Vector3f(10, -5, 0.52f), 60, 25, -3}, false, 1},
        SceneCase{"PostPair", "left", kCentre, {Vector3f(12, 0.5f, 0.55f), 2, 25, 1}, false, 0},
        SceneCase{"OneLandmark", "left", kCentre, {Vector3f(-5, 3, 0.55f), 90, 20, 2}, true, 1},
        SceneCase{"NoLandmarkNearLastPose", "left", kSideView, {Vector3f(0.1f, -4.05f, 0.55f), -90, 20, 1}, true, -1},
        SceneCase{"FlagPairRight", "right", kCentre, {Vector3f(-2, 1, 0.55f), 5, 20, 3}, false, 2},
        SceneCase{"PostPairRight", "right", kCentre, {Vector3f(-12, -0.5f, 0.55f), 178, 25, 1}, false, 0},
        SceneCase{"OneLandmarkRight", "right", kCentre, {Vector3f(-5, 3, 0.55f), 90, 20, 2}, true, 1},
        SceneCase{"NoLandmarkRight", "right", kSideView, {Vector3f(0.1f, -4.05f, 0.55f), -90, 20, 1}, true, -1}),
    [](const ::testing::TestParamInfo<SceneCase>& info) { return std::string(info.param.what); });

}  // namespace
