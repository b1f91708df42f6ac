// The penalty build's posture classification: from the two torso
// inclinations alone.
#include <cmath>

#include "geometry/Singleton.h"
#include "physics/AgentModel.h"
#include "world/Player.h"
#include "world/WorldState.h"

void AgentModel::classifyPosture() {
  WorldState& ws = Singleton<WorldState>::getInstance();
  const float g = ws.me ? ws.me->inclinationFront : 0.0f;
  const float h = ws.me ? ws.me->inclinationSide : 0.0f;

  auto set = [this](unsigned int state) {
    agentState = state;
    falling = state >= 2 && state <= 5;
    fallen = state >= 6 && state <= 9;
  };
  if (std::fabs(g) < 40 && std::fabs(h) < 40)
    set(0);
  else if (g > 80)
    set(7);
  else if (g < -80)
    set(6);
  else if (g < -40)
    set(3);
  else if (g > 40)
    set(2);
  else if (h < -80)
    set(8);
  else if (h > 80)
    set(9);
  else if (h > 40 && std::fabs(g) < 10)
    set(5);
  else if (h < -40 && std::fabs(g) < 10)
    set(4);
  else
    set(agentState);
}
