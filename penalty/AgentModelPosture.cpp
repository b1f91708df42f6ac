// The penalty build's posture classification: from the two torso
// inclinations alone.
#include <cmath>

#include "geometry/Singleton.h"
#include "physics/AgentModel.h"
#include "world/Player.h"
#include "world/WorldState.h"

// The first matching test wins, so the front inclination is judged before the side one: g = 50
// with h = 85 gives FALLING_FORWARD, not LYING_ON_RIGHT. If nothing matches, as with g = 20 and h
// = 60, the last branch keeps the previous state.
void AgentModel::classifyPosture() {
  WorldState& ws = Singleton<WorldState>::getInstance();
  const float g = ws.me ? ws.me->inclinationFront : 0.0f;
  const float h = ws.me ? ws.me->inclinationSide : 0.0f;

  // Both flags come from ranges of the Posture codes, so reordering that enum would change them.
  auto set = [this](unsigned int state) {
    agentState = state;
    falling = state >= FALLING_FORWARD && state <= FALLING_RIGHT;
    fallen = state >= LYING_ON_BACK && state <= LYING_ON_RIGHT;
  };
  if (std::fabs(g) < 40 && std::fabs(h) < 40)
    set(UPRIGHT);
  else if (g > 80)
    set(LYING_ON_FRONT);
  else if (g < -80)
    set(LYING_ON_BACK);
  else if (g < -40)
    set(FALLING_BACKWARD);
  else if (g > 40)
    set(FALLING_FORWARD);
  else if (h < -80)
    set(LYING_ON_LEFT);
  else if (h > 80)
    set(LYING_ON_RIGHT);
  else if (h > 40 && std::fabs(g) < 10)
    set(FALLING_RIGHT);
  else if (h < -40 && std::fabs(g) < 10)
    set(FALLING_LEFT);
  else
    set(agentState);
}
