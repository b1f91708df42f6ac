#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tools/runner/BallTravel.h"

namespace {

struct Step {
  float elapsed;
  bool seen;
  float x, y;
};

struct Case {
  const char* name;
  std::vector<Step> steps;
  float travel;
};

TEST(BallTravel, CountsFromTheLastSightingWhileSettlingOrTheFirstAfter) {
  const Case cases[] = {
      {"seen while settling, then kicked", {{0.2f, true, 0, 0}, {0.9f, true, 1, 0}, {2.0f, true, 3, 4}}, std::hypot(2.0f, 4.0f)},
      {"never seen: no travel", {{0.5f, false, 0, 0}, {2.0f, false, 5, 0}}, 0},
      // The belief jumps to the placed ball at its first sighting: not a kick.
      {"first seen after settling", {{0.5f, false, -3, 0}, {1.5f, true, 2, 0}, {2.0f, true, 2.1f, 0}}, 0.1f},
      {"unseen cycles keep the start", {{0.5f, true, 1, 1}, {1.2f, false, 1, 1}, {1.6f, true, 1, 3}}, 2},
      {"nothing counted while settling", {{0.3f, true, 0, 0}, {0.8f, true, 4, 0}}, 0},
      // The server applied the trainer's placement late: the ball seen on the centre spot, then 5 m away.
      {"placed after settling", {{0.5f, true, 0, 0}, {1.2f, true, 0, 0}, {1.26f, true, -5, 0}, {3.0f, true, -1, 0}}, 4},
      {"a fast kick still counts", {{0.5f, true, 0, 0}, {1.2f, true, 0, 0}, {1.26f, true, 0.5f, 0}, {1.32f, true, 1, 0}}, 1},
      {"a ball seen again after a long look away counts", {{0.5f, true, 0, 0}, {1.2f, false, 0, 0}, {2.0f, true, 5, 0}}, 5},
  };
  for (const Case& c : cases) {
    BallTravel travel;
    for (const Step& s : c.steps) travel.observe(s.elapsed, s.seen, s.x, s.y);
    EXPECT_NEAR(travel.distance(), c.travel, 1e-5f) << c.name;
  }
}

}  // namespace
