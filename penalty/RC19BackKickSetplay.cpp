// The penalty build's back kick-off: receivers one metre wider, a shorter pass.
#include "strategy/RC19BackKickSetplay.h"

#include "agent/TovAgentH.h"
#include "geometry/Singleton.h"
#include "skills/Behavior.h"
#include "skills/NeuralRun.h"
#include "skills/NeuralSprint.h"
#include "skills/NeuralSprintRot.h"
#include "strategy/KickOffRunScheme.h"
#include "strategy/Strategy.h"
#include "world/WorldState.h"

namespace agent {

RC19BackKickSetplay::RC19BackKickSetplay() : passTarget(7.0f, 1.8f) {
  for (Vector& target : receiverTargets) target = passTarget;
  addParticipant(6, -0.6f, -0.2f, -16);
  addParticipant(8, -0.5f, 5, 0);
  addParticipant(9, -1, 6, 0);
  addParticipant(10, -3.5f, 7, 0);
  addParticipant(11, -4.5f, -8, 0);
  addParticipant(7, -6, -3.8f, 0);
}

namespace {

// Receivers set off as soon as the ball is seen past x = 0.5.
bool ballForward() { return Singleton<WorldState>::getInstance().ballSeenPosition.x > 0.5f; }

}  // namespace

bool RC19BackKickSetplay::execute(TovAgentH& agent) {
  static Vector SecondTarget(0, 0);
  static int initTimeState1 = 0;
  Singleton<Strategy>::getInstance();
  Behavior* current = agent.currentBehavior;
  const bool running = current != nullptr && (current == static_cast<Behavior*>(agent.neuralRun) ||
                                               current == static_cast<Behavior*>(agent.neuralSprint));
  // The run never counts as started here: a sprint or run still going is
  // halted first.
  if (!started && running) {
    current->setVar("stop", 1);
    if (!current->finished()) return true;
  }
  const int u = Singleton<WorldState>::getInstance().unum;
  if (u >= 8 && u <= 11 && current != nullptr && !current->finished() &&
      current != static_cast<Behavior*>(agent.neuralSprintRot) && current != static_cast<Behavior*>(agent.neuralRun))
    return true;
  return KickOffRunScheme::execute(agent, *this, started, passTarget, ballForward,
                                   KickOffRunScheme::RunMemory{SecondTarget, initTimeState1}, false);
}

}  // namespace agent
