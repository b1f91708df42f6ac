#include "skills/CFreeWalkPlanner.h"

void CFreeWalkPlanner::Update() {
  if (steps.size() < 3) return;
  while (static_cast<double>(GetTotalDuration(2)) <= 1.1) {
    const CFootstep& last = steps[steps.size() - 1];
    const CFootstep& beforeLast = steps[steps.size() - 2];
    const float x = static_cast<float>(0.1 + last.position.x);
    float y = beforeLast.position.y;
    int foot;
    if (last.foot == 0) {
      // Keep the new left foot at least 0.11 m left of the right one.
      if (last.position.y + 0.11 > y) y = static_cast<float>(last.position.y + 0.11);
      foot = 1;
    } else if (last.foot == 1) {
      if (y > last.position.y - 0.11) y = static_cast<float>(last.position.y - 0.11);
      foot = 0;
    } else if (steps[1].foot == 1) {
      foot = 0;
    } else if (steps[1].foot == 0) {
      foot = 1;
    } else {
      // Nothing follows two double-support footsteps: stop rather than spin.
      return;
    }
    Add(CFootstep(Vector3f(x, y, 0), std::make_pair(0.0f, 0.0f), 0.4f, foot));
  }
}
