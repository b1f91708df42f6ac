// The keeper's guard point and its shot queries, shared by both programs'
// goalkeepers.
#include <algorithm>
#include <string>

#include "agent/TovAgentH.h"
#include "debug/Logger.h"
#include "geometry/Ray.h"
#include "geometry/Singleton.h"
#include "world/GameConditions.h"
#include "world/Player.h"
#include "world/WorldState.h"

namespace agent {

Vector TovAgentH::GoalieSBSPPos(Vector ball) {
  const GameConditions pitch;
  const float half = pitch.length / 2;
  const float radius = 6.5f;
  // Only a thin cap of this circle lies on the pitch, in front of the goal mouth.
  const Vector centre(-half - radius + 0.8f, 0);
  const Vector goal(-half, 0);

  Vector p;
  const float d = (ball - centre).length();
  if (d < radius) {
    // Inside the circle the keeper follows the ball, on the side away from itself.
    const float own = (Singleton<WorldState>::getInstance().getMe()->position.to2d() - centre).length();
    p = d > own ? ball - Vector(0, 0.15f) : ball + Vector(0, 0.15f);
  } else {
    const Ray toGoal(ball, goal - ball);
    Vector first, second;
    switch (toGoal.CircleIntersect(radius, centre, &first, &second)) {
      case 2:
        p = first.x < -half ? second : first;
        break;
      case 1:
        p = first;
        break;
      default:
        p = goal;
        break;
    }
  }
  p.y = std::min(std::max(p.y, -1.2f), 1.2f);
  p.x = std::max(p.x, -half + 0.2f);

  static const std::string colour = "black";
  Logger& log = Singleton<Logger>::getInstance();
  log.LogDrawCircle(10, centre.x, centre.y, radius, colour);
  log.LogDrawCross(10, p.x, p.y, 0.4f, colour);
  return p;
}

bool TovAgentH::opponentShot(float* t) { return Singleton<WorldState>::getInstance().isOpponentShot(t); }

int TovAgentH::shotInterception(float* q) {
  return Singleton<WorldState>::getInstance().getShortestFallShotInterception(q);
}

bool TovAgentH::goalCovered() { return Singleton<WorldState>::getInstance().coveringGoal(); }

}  // namespace agent
