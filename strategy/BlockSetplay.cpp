/*
 * Assigns nearby opponents to players 7 to 9 and makes each follow its own. getBeamPos() sorts the
 * opponents from left to right and stores the chosen one in blockTarget, which execute() then
 * reads afresh each time, so the walk target moves with the opponent. It never finishes by itself.
 */
#include "strategy/BlockSetplay.h"

#include <cmath>
#include <cstdlib>

#include "agent/TovAgentH.h"
#include "geometry/Circle.h"
#include "geometry/Singleton.h"
#include "physics/AgentModel.h"
#include "skills/Behavior.h"
#include "world/WorldState.h"

namespace agent {

BlockSetplay::BlockSetplay() {
  addParticipant(7, -1, -1.2f, 0);
  addParticipant(8, -1, -0.4f, 0);
  addParticipant(9, -1, 0.4f, 0);
  addParticipant(10, -1, 1.2f, 0);
}

bool BlockSetplay::finished() { return false; }

void BlockSetplay::reset() {
  passerStage = 0;
  kickerStage = 0;
  receiverStage = 0;
  secondReceiverStage = 0;
  supportStage = 0;
}

float BlockSetplay::priority() { return 1; }

void BlockSetplay::updateBeamPos() { reset(); }

Vector3f BlockSetplay::getBeamPos(int unum) {
  updateBeamPos();
  WorldState& ws = Singleton<WorldState>::getInstance();
  Player* candidates[3];
  int count = 0;
  for (int n = 1; n <= 3; ++n) {
    Player* p = ws.getOpponentPlayer(n);
    if (p == nullptr || !(p->position.x < 5) || !(std::fabs(p->position.y) < 5)) continue;
    // Stable insertion, the leftmost (largest y) first; equal fifths of a metre keep list order.
    const int key = static_cast<int>(5 * p->position.y);
    // Opponents 1, 2, 3 at y = 1, -0.5, 2 have keys 5, -2, 10 and end up as 3, 1, 2. The cast
    // truncates towards zero, so y from -0.19 to 0.19 shares key 0.
    int at = count;
    while (at > 0 && static_cast<int>(5 * candidates[at - 1]->position.y) < key) {
      candidates[at] = candidates[at - 1];
      --at;
    }
    candidates[at] = p;
    ++count;
  }
  // Player 7 takes the first candidate, 8 the second and 9 the third. Without a match, blockTarget
  // keeps its earlier value and the registered beam position is used.
  const int k = unum - 7;
  if (k >= 0 && k < count) {
    blockTarget = candidates[k];
    return Vector3f(-1, blockTarget->position.y, 0);
  }
  const int i = indexOf(unum);
  return i < 0 ? Vector3f(0, 0, 0) : beamPositions[i];
}

bool BlockSetplay::execute(TovAgentH& agent) {
  const unsigned state = Singleton<AgentModel>::getInstance().agentState;
  // The range test relies on the lying states being consecutive enumerators.
  if (state >= AgentModel::LYING_ON_BACK && state <= AgentModel::LYING_ON_RIGHT) {
    agent.Getup();
    return true;
  }
  if (agent.currentBehavior != nullptr && !agent.currentBehavior->finished()) return true;
  const Vector target =
      blockTarget != nullptr ? Vector(blockTarget->position.x - 1, blockTarget->position.y) : Vector(0, 0);
  agent.goToStrategicPoint(target, 0, false, false, false, Circle(Vector(0, 0), 0));
  return true;
}

}  // namespace agent
