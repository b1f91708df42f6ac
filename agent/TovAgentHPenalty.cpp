// The penalty taker: dribble toward a point beside the goal centre, kick
// once the ball is close enough, get up after a fall.
#include <cmath>
#include <cstdio>

#include "agent/AgentBehaviorGroups.h"
#include "agent/TovAgentH.h"
#include "geometry/Singleton.h"
#include "physics/AgentModel.h"
#include "skills/Behavior.h"
#include "skills/NeuralSprint.h"
#include "skills/OmniDirectionalKick.h"
#include "world/Ball.h"
#include "world/Player.h"
#include "world/WorldState.h"

namespace agent {

void TovAgentH::behavePenalty() {
  WorldState& ws = Singleton<WorldState>::getInstance();
  if (ws.gameTime <= 0) return;

  Behavior* c = currentBehavior;
  if (c != nullptr) {
    const bool getup = isGetUp(*this, c);
    const bool motion = getup || c == new5mKickRightHighQMDMid || c == zeroPosition || c == zeroZMPWalk ||
                        c == superKickLeft64 || c == new5mKickRight2ZMP ||
                        c == static_cast<Behavior*>(omniDirectionalKick);
    if (motion && !c->finished()) return;
    if (getup) {
      // Stand before going for the ball again.
      currentBehavior = zeroZMPWalk;
      if (zeroZMPWalk != nullptr) zeroZMPWalk->init();
    }
  }

  const AgentModel& body = Singleton<AgentModel>::getInstance();
  const Player* me = ws.getMe();
  const bool down = body.fallen || std::fabs(me->inclinationSide) > 50;
  // Right after a get-up the localisation has not settled; its tilt is not trusted yet.
  const bool settling = ws.clockTime - ws.lastGetupEndTime < 1.5f && me->confidence < 0.99f;
  if (down && !settling) {
    std::fprintf(stderr, "Getup %d\n", ws.cycle);
    Getup();
    return;
  }

  // A sprint that the approach started ends only when told to; without the field player's stop test it
  // circles its first target for the rest of the game.
  if (neuralSprint != nullptr && currentBehavior == static_cast<Behavior*>(neuralSprint) &&
      checkIfWeShouldStopSprinting())
    neuralSprint->setVar("stop", 1);

  if (currentBehavior != nullptr && !currentBehavior->finished()) return;

  const Vector target = ws.getFrontCenterGoal().to2d() + Vector(0, 1);
  const Vector ball = ws.ball->position.to2d();
  if (ball.x < 10) {
    moveBalltoTarg(target, 0.5f, false, false, 0.02f);
  } else {
    Vector along = target - ball;
    along.normalize();
    passMediumKick(ball + along * 12);
  }
}

}  // namespace agent
