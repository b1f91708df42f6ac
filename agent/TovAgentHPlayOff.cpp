// The handler of the opponent's restarts and goals.
#include "agent/TovAgentH.h"
#include "agent/VariantTuning.h"
#include "geometry/Singleton.h"
#include "physics/AgentModel.h"
#include "skills/NeuralRun.h"
#include "skills/NeuralSprint.h"
#include "world/GameState.h"
#include "world/Player.h"
#include "world/WorldState.h"

namespace agent {

void TovAgentH::BehavePlayOff() {
  WorldState& ws = Singleton<WorldState>::getInstance();
  ws.setplayRunning = false;
  // A true result means the goal reposition owns this cycle, so nothing below may pick another
  // behaviour.
  if (repositionAfterGoal(true)) return;

  if (busyDoingBehavior()) return;

  AgentModel& body = Singleton<AgentModel>::getInstance();
  // States are compared by their order: above GETTING_UP is falling or lying, from LYING_ON_BACK
  // on is lying. For 0.8 s after a get-up the state is ignored.
  if (body.agentState > AgentModel::GETTING_UP && ws.clockTime - ws.lastGetupEndTime > 0.8f) {
    if (body.agentState >= AgentModel::LYING_ON_BACK) {
      Getup();
      return;
    }
    // A sprint keeps going through a falling state; only a lying state interrupts it.
    if (currentBehavior != static_cast<Behavior*>(neuralSprint)) {
      falling();
      return;
    }
  }

  if (checkIfWeShouldStopSprinting() && neuralSprint != nullptr) neuralSprint->setVar("stop", 1);

  Behavior* run = neuralRun;
  if (currentBehavior == run && run != nullptr && !run->finished()) {
    const Vector target(run->getVar("x", 0), run->getVar("y", 0));
    // The run is asked to stop, not replaced, so the choice below waits until it reports finished.
    if (static_cast<double>(target.getDistanceTo(ws.getMe()->position.to2d())) < variantTuning().playOffRunStopDistance) run->setVar("stop", 1);
  }

  if (currentBehavior == nullptr || currentBehavior->finished()) {
    if (isGoalkeeper())
      BehaveGoalie();
    else
      BehaveNormalPlayer();
  }
}

}  // namespace agent
