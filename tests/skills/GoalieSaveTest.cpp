/*
 * Drives the goalie save skill with a constant network output and a ball whose predicted path is a
 * straight line, so crossing point, mirroring and end step can be worked out by hand. Each test
 * sets the path and the sightings first, then calls init(), which derives the crossing estimate
 * from them, and then steps the skill through cycles. Path, network output and world state are
 * shared globals, so the fixture resets the output and the world values it relies on before each
 * test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "geometry/Singleton.h"
#include "physics/AgentModel.h"
#include "physics/Joint.h"
#include "physics/JointControl.h"
#include "skills/SkillsFixture.h"
#include "skills/goalieSave.h"
#include "world/NewBallEstimator.h"
#include "world/WorldState.h"

namespace {

float saveOut[20];
float* fixedSave(const float*) { return saveOut; }

// Ball predictions: a straight path from `from`, `step` per prediction.
Vector3f pathFrom, pathStep;
float predicted[3];
// The first input is the prediction index k, and the answer is from + k * step. x and y are given
// relative to the player's own position, while z stays absolute. The result lives in one static
// array, so the next call overwrites it.
float* straightPath(const float* in) {
  const int k = static_cast<int>(in[0]);
  const Vector3f own = Singleton<WorldState>::getInstance().getMe()->position;
  const Vector3f p = pathFrom + pathStep * static_cast<float>(k);
  predicted[0] = p.x - own.x;
  predicted[1] = p.y - own.y;
  predicted[2] = p.z;
  return predicted;
}

class GoalieSaveTest : public skills_test::SkillsTest {
 protected:
  void SetUp() override {
    SkillsTest::SetUp();
    for (float& v : saveOut) v = 0;
    WorldState& ws = world();
    ws.getMe()->position = Vector3f(-14, 0, 0.45f);
    ws.getMe()->orientation = 0;
    // Identity matrices make head and field coordinates the same, so positions can be compared
    // without any transformation.
    ws.headToField = Matrix4D();
    ws.fieldToHead = Matrix4D();
    ws.ball->position = Vector3f(-5, 2, 0.04f);
    ws.ballTruePosition = Vector3f(0, 0, 0);
    NewBallEstimator& be = ws.newBallEstimator;
    be.observations.clear();
    for (int n = 3; n <= 10; ++n) be.setNetwork(n, &straightPath);
  }
  // The estimator belongs to the shared world state and would otherwise keep pointing at this
  // file's path function after the test.
  void TearDown() override {
    for (int n = 3; n <= 10; ++n) world().newBallEstimator.setNetwork(n, nullptr);
  }
  // The order matters: the first entry becomes observation 0, the most recent one.
  static void sightings(std::initializer_list<Vector3f> newestFirst) {
    NewBallEstimator& be = world().newBallEstimator;
    be.observations.clear();
    for (const Vector3f& p : newestFirst) be.observations.push_back(p);
  }
  // One call is one 0.02 s step. A cycle counts as a vision cycle when lastVisionTime equals the
  // current clock, so both must be set before execute(). The text produced is taken and dropped so
  // that it does not pile up.
  void cycle(goalieSave& g, bool vision) {
    clock += 0.02f;
    world().clockTime = clock;
    if (vision) world().lastVisionTime = clock;
    g.execute();
    testing_support::takeCycleText();
  }
  float clock = 50;
};

TEST_F(GoalieSaveTest, CrossingOfAStraightShotWithTheKeepersLine) {
  // From (-5, 2) toward the goal, 0.5 m and -0.1 m per prediction.
  pathFrom = Vector3f(-5, 2, 0.04f);
  pathStep = Vector3f(-0.5f, -0.1f, 0);
  // Older sightings lie one step further back on the same line: (-5, 2) minus (-0.5, -0.1) is
  // (-4.5, 2.1).
  sightings({Vector3f(-5, 2, 0.04f), Vector3f(-4.5f, 2.1f, 0.04f), Vector3f(-4, 2.2f, 0.04f)});
  goalieSave g(&fixedSave);
  g.init();
  // The keeper's line is x = -14: reached after 18 predictions, at y = 0.2.
  EXPECT_NEAR(g.ballEst.x, -14, 1e-3f);
  EXPECT_NEAR(g.ballEst.y, 0.2f, 1e-3f);
  EXPECT_EQ(g.crossCycles, 51);  // 18 predictions of 3 cycles, the last one whole: 3 * 18 - 3 * 1
  // The crossing at y = 0.2 is positive, so the save is not mirrored.
  EXPECT_FALSE(g.mirrored);
  EXPECT_NEAR(g.ballEstStep.x, -0.5f, 1e-3f);
}

TEST_F(GoalieSaveTest, FewSightingsBeyondTheLineStopAtTheFirstStep) {
  // This x is already past the keeper's line at -14, so no whole prediction is counted and only
  // the fractional part remains. With ballEst.x at -14 the expected count would be round(-3 * 14 /
  // 14.5) = round(-2.9) = -3.
  sightings({Vector3f(-14.5f, 0.5f, 0.1f)});
  goalieSave g(&fixedSave);
  g.init();
  // Q is the sighting itself, P stays (0, 0, 0); the estimate is finite.
  EXPECT_EQ(g.crossCycles, static_cast<int>(std::roundf(-3.0f * ((g.ballEst.x - 0) / -14.5f))));
  for (float v : {g.ballEst.x, g.ballEst.y, g.ballEst.z}) EXPECT_TRUE(std::isfinite(v));
}

// Each case is chosen to bring a slope or a difference in x or y to zero, or to leave the estimate
// without input. Only finiteness is checked, since no particular crossing is meaningful here.
TEST_F(GoalieSaveTest, DegenerateGeometriesStayFinite) {
  struct Case {
    const char* what;
    Vector3f from, step;
    float heading;
    std::initializer_list<Vector3f> seen;
  };
  const Case cases[] = {
      {"ball along y = const", Vector3f(-5, 1, 0), Vector3f(-0.5f, 0, 0), 0, {Vector3f(-5, 1, 0)}},
      {"path parallel to the line", Vector3f(-5, 1, 0), Vector3f(0, 0.5f, 0), 0, {Vector3f(-5, 1, 0)}},
      {"same x twice", Vector3f(-14.2f, 1, 0), Vector3f(0, -0.5f, 0), 0, {Vector3f(-14.2f, 1, 0)}},
      {"keeper turned 90 degrees", Vector3f(-5, 1, 0), Vector3f(-0.5f, -0.2f, 0), 90, {Vector3f(-5, 1, 0)}},
      {"no sighting at all", Vector3f(-5, 1, 0), Vector3f(-0.5f, 0, 0), 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pathFrom = c.from;
    pathStep = c.step;
    NewBallEstimator& be = world().newBallEstimator;
    be.observations.clear();
    for (const Vector3f& p : c.seen) be.observations.push_back(p);
    // Adds two older sightings by walking back along the path: from (-5, 1) with step -0.5 in x
    // they are (-4.5, 1) and (-4, 1). The empty case is left empty on purpose, hence the second
    // condition.
    for (int k = 1; k < 3 && !be.observations.empty(); ++k) be.observations.push_back(c.from - c.step * k);
    world().getMe()->orientation = c.heading;
    goalieSave g(&fixedSave);
    g.init();
    // Vision arrives on cycles 0, 3 and 6, so the skill is exercised both with and without fresh
    // sightings.
    for (int k = 0; k < 9; ++k) cycle(g, k % 3 == 0);
    JointControl& jc = Singleton<JointControl>::getInstance();
    for (int j = 2; j <= 21; ++j) EXPECT_TRUE(std::isfinite(jc.targets[j])) << j;
    EXPECT_TRUE(std::isfinite(g.ballEst.x) && std::isfinite(g.ballEst.y)) << g.ballEst.x << " " << g.ballEst.y;
  }
}

TEST_F(GoalieSaveTest, MirroredWhenTheCrossingIsNotOnTheLeft) {
  pathFrom = Vector3f(-5, 0, 0.04f);
  pathStep = Vector3f(-0.5f, 0, 0);
  sightings({Vector3f(-5, 0, 0.04f), Vector3f(-4.5f, 0, 0.04f), Vector3f(-4, 0, 0.04f)});
  goalieSave g(&fixedSave);
  g.init();
  // A crossing at exactly y = 0 falls on the mirrored side, so only a positive y leaves the save
  // unmirrored.
  EXPECT_EQ(g.ballEst.y, 0.0f);
  EXPECT_TRUE(g.mirrored);
  // An output asking joint 4 (lleg2, -25..45) for +30 lands on joint 5 as -30.
  std::vector<float> out(20, 0.0f);
  const Joint* j4 = Singleton<AgentModel>::getInstance().getJoint(4);
  // Inverts the mapping from the network range -10..10 to the joint range: (30 + 25) / 70 * 20 -
  // 10 is about 5.71. Index 2 belongs to joint 4 because the outputs start at joint 2.
  out[2] = (30 - j4->getMin()) / (j4->getMax() - j4->getMin()) * 20 - 10;
  g.execute_L(out);
  EXPECT_NEAR(Singleton<JointControl>::getInstance().targets[5], -30, 1e-4f);
  // The unmirrored variant writes the same output to joint 4 with its sign kept.
  g.execute_R(out);
  EXPECT_NEAR(Singleton<JointControl>::getInstance().targets[4], 30, 1e-4f);
  // Inputs outside the source range are clamped: unclamped, 20 would map to 30 / 20 * 70 - 25 = 80
  // instead of 45.
  EXPECT_EQ(normalizeValue2(20, -10, 10, -25, 45), 45.0f);
  EXPECT_EQ(normalizeValue2(-20, -10, 10, -25, 45), -25.0f);
}

TEST_F(GoalieSaveTest, EndsNeverBeforeStepSevenAndAtTheFirstVisionAfter80) {
  pathFrom = Vector3f(-5, 2, 0.04f);
  pathStep = Vector3f(-0.5f, -0.1f, 0);
  sightings({Vector3f(-5, 2, 0.04f), Vector3f(-4.5f, 2.1f, 0.04f), Vector3f(-4, 2.2f, 0.04f)});
  goalieSave g(&fixedSave);
  g.init();
  EXPECT_EQ(static_cast<int>(g.observe().size()), 109);
  int k = 0;
  while (!g.finished() && k < 200) {
    // Three cycles per vision frame, so step 78 is still too early and step 80 has no vision. The
    // limit of 200 keeps a skill that never ends from hanging the test.
    cycle(g, k % 3 == 0);
    ++k;
  }
  // Vision at steps 0, 3, ..., 81: the first above 80.
  EXPECT_EQ(g.step, 81);

  // A ball that changes course by more than 0.1 m between vision frames ends it.
  goalieSave h(&fixedSave);
  h.init();
  // A reference into the world state, so each change below is what the skill reads on its next
  // cycle.
  Vector3f& seen = world().ballSeenPosition;
  seen = Vector3f(-5, 2, 0.04f);
  for (int s = 0; s < 30 && !h.finished(); ++s) {
    if (s % 3 == 0) seen = seen + Vector3f(-0.3f, 0, 0);
    // On top of the regular -0.3 this makes a net move of +0.2, which is 0.5 m away from where the
    // steady course would have put the ball.
    if (s == 27) seen = seen + Vector3f(0.5f, 0, 0);
    cycle(h, s % 3 == 0);
    if (h.step <= 6) { EXPECT_FALSE(h.finished()); }
  }
  EXPECT_TRUE(h.finished());
  EXPECT_EQ(h.step, 27);
}

}  // namespace
