#ifndef TESTS_SUPPORT_OWNPLAYERPLACEMENT_H
#define TESTS_SUPPORT_OWNPLAYERPLACEMENT_H

#include <optional>

#include "geometry/Vector.h"

class WorldState;

namespace testing_support {

// How a test's own player stands. The decision tests were written against two
// scenes: the walks' standing torso at 0.45 m with no head and no confidence set,
// and the ball-play scenes' torso at 0.4 m with the head 0.5 m up. Their expected
// values depend on which, so the choice is explicit.
struct OwnPose {
  float torsoHeight = 0.45f;
  std::optional<float> headHeight;  // head placed above the torso when set
  bool confident = false;           // player record's confidence set to 1
};

// The ball-play scenes' pose.
inline OwnPose ballPlayPose(bool confident) { return OwnPose{0.4f, 0.5f, confident}; }

// Puts the own player at `at` (metres) facing `orientation` (degrees), in both the
// player record and the world's own position.
void placeMe(WorldState& ws, Vector at, float orientation, const OwnPose& how = OwnPose());

}  // namespace testing_support

#endif
