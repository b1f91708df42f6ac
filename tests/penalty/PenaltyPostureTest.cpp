// The penalty build's posture classification: inclinations only.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "geometry/Matrix4D.h"
#include "geometry/Singleton.h"
#include "physics/AgentModel.h"
#include "world/Player.h"
#include "world/WorldState.h"

namespace {

AgentModel& model() { return Singleton<AgentModel>::getInstance(); }
WorldState& world() { return Singleton<WorldState>::getInstance(); }

// Sets the inclinations, the accelerometer and the previous state, then looks at the state and
// flags that update() derives. Model and world are shared singletons, so TearDown stands the
// player upright again for whatever runs next.
class PenaltyPosture : public testing::Test {
 protected:
  void SetUp() override {
    model().initialize("nao0.xml", 0);
    model().agentState = 0;
    model().setAccRate(Vector3f(0, 0, 9.81f));
    world().headToField = Matrix4D();
    world().me->position = Vector3f(0, 0, 0);
    lean(0, 0);
  }
  void TearDown() override { lean(0, 0); }
  static void lean(float f, float s) {
    world().me->inclinationFront = f;
    world().me->inclinationSide = s;
  }
};

// In these rows states 2 to 5 go with falling, 6 to 8 with fallen, and 0 and 1 with neither. The
// "before" column matters where no rule applies: (40, 0) keeps 3, (15, 60) keeps 4 and (30, 45)
// keeps 1.
TEST_F(PenaltyPosture, Table) {
  // Ordered comparisons with NaN are false, so no threshold is met and the previous state 7 stays.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float f, s;
    Vector3f acc;
    unsigned before, state;
    bool falling, fallen, sidePos;
  };
  const Vector3f up(0, 0, 9.81f);
  const Case cases[] = {
      {40, 0, up, 3, 3, true, false, false},                            // no rule at exactly 40
      {85, 0, up, 0, 7, false, true, false},                            // fallen on the front...
      {85, 90, up, 0, 7, false, true, true},                            // ...whatever the side
      {15, 60, up, 4, 4, true, false, true},                            // band: unchanged
      {50, 0, Vector3f(0.2f, 9.7f, 0.3f), 0, 2, true, false, false},    // teamagent: on the back
      {50, 0, Vector3f(0.2f, -9.7f, 0.3f), 0, 2, true, false, false},   // teamagent: on the front
      {15, 60, Vector3f(-9.7f, 0, 0), 0, 0, false, false, true},        // band: accelerometer ignored
      {20, -20, Vector3f(9.7f, 0, 0), 8, 0, false, false, false},       // upright whatever it reads
      {-85, 0, up, 0, 6, false, true, false},
      {0, -85, up, 0, 8, false, true, false},
      {5, 45, up, 0, 5, true, false, false},
      {5, -45, up, 0, 4, true, false, false},
      {30, 45, up, 1, 1, false, false, false},
      {nan, nan, up, 7, 7, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "f=" << c.f << " s=" << c.s << " before=" << c.before);
    // Set again for each row, because update() works from the previous state and would otherwise
    // carry one row's result into the next.
    model().agentState = c.before;
    model().setAccRate(c.acc);
    lean(c.f, c.s);
    model().update();
    EXPECT_EQ(model().agentState, c.state);
    EXPECT_EQ(model().falling, c.falling);
    EXPECT_EQ(model().fallen, c.fallen);
    // The sidePos column is the leaningRight flag: true at side inclinations of 60 and 90, still
    // false at 45.
    EXPECT_EQ(model().leaningRight, c.sidePos);
  }
  // Not-a-number inclinations clear every inclination flag.
  EXPECT_FALSE(model().leaningFront || model().leaningBack || model().leaningLeft || model().leaningRight ||
               model().backGroundDown || model().cGroundDown);
}

}  // namespace
