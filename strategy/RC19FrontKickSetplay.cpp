/*
 * Plays a kick-off in which number 6 kicks to passTarget while 8 to 11 run to points spread around
 * it and the nearest passes on. execute() handles one cycle for the agent's own number and keeps
 * its progress in the object: passerStage for 6, supportStage for the receivers. updateBeamPos()
 * puts both stages back to 0, so asking for a beam position restarts the play.
 */
#include "strategy/RC19FrontKickSetplay.h"

#include <cmath>

#include "agent/TovAgentH.h"
#include "geometry/Singleton.h"
#include "physics/AgentModel.h"
#include "skills/Behavior.h"
#include "skills/NeuralSprint.h"
#include "strategy/KickOffRunScheme.h"
#include "strategy/Strategy.h"
#include "world/Ball.h"
#include "world/Player.h"
#include "world/WorldState.h"

namespace agent {

RC19FrontKickSetplay::RC19FrontKickSetplay() {
  addParticipant(6, -0.32f, -0.52f, -66);
  addParticipant(8, -1, 3, 0);
  addParticipant(9, -1, 5, 0);
  addParticipant(10, -1, 7, 0);
  addParticipant(11, -1, 9, 0);
}

bool RC19FrontKickSetplay::finished() { return setplayTime() > 30 || ballX() > 12 || ballX() < -1; }

void RC19FrontKickSetplay::reset() {
  passerStage = 0;
  supportStage = 0;
}

float RC19FrontKickSetplay::priority() { return 20000; }

void RC19FrontKickSetplay::updateBeamPos() { reset(); }

bool RC19FrontKickSetplay::execute(TovAgentH& agent) {
  Singleton<Strategy>::getInstance();
  WorldState& ws = Singleton<WorldState>::getInstance();
  if (Singleton<AgentModel>::getInstance().fallen) {
    agent.Getup();
    return true;
  }
  const int u = ws.unum;
  const Player* me = ws.getMe();
  const Vector ball = ws.ball->position.to2d();
  Behavior* sprint = static_cast<Behavior*>(agent.neuralSprint);
  Behavior* c = agent.currentBehavior;
  const bool done = c == nullptr || c->finished();
  if (u >= 8 && u <= 11) {
    // Another unfinished behavior is left to run out, but the sprint is let through: stages 1 and
    // 2 have to steer and stop it while it runs.
    if (!done && !(c != nullptr && c == sprint)) return true;
    // Spaces the receivers 0.8 apart: 8 gets -0.6 and 11 gets 1.8, so around (9, 7) they run to x
    // 8.5 and y 6.4 to 8.8.
    const float k = (u - 8) * 0.8f - 0.6f;
    const Vector receive(passTarget.x - 0.5f, passTarget.y + k);
    if (supportStage == 0) {
      KickOffRunScheme::turnToward(agent, receive);
      if (ball.x > 1) supportStage = 1;
    } else if (supportStage == 1) {
      agent.sprintToTarget(receive);
      if (me->position.x > ball.x - 1.5f || me->position.x > passTarget.x - 1.5f) supportStage = 2;
    } else if (supportStage == 2) {
      if (c != nullptr && c == sprint) {
        c->setVar("stop", 1);
        if (c->finished()) supportStage = 3;
      }
    } else {
      // The receiver nearest the ball among those beyond its y passes on; 11
      // is always a candidate.
      int chosen = 11;
      // 11 is measured first and the comparison is strict, so it wins ties.
      float nearest = 1e10f;
      for (int n : {11, 8, 9, 10}) {
        const Player* p = ws.getTovariansPlayer(n);
        if (p == nullptr || (n != 11 && !(p->position.y > ball.y))) continue;
        const float d = p->position.to2d().getDistanceTo(ball);
        if (d < nearest) {
          nearest = d;
          chosen = n;
        }
      }
      if (chosen == u) {
        agent.passMediumKick(Vector(16, -1));
      } else {
        KickOffRunScheme::turnToward(agent, ball);
        if (agent.currentBehavior != nullptr) agent.currentBehavior->init();
      }
    }
    return true;
  }
  if (u == 6) {
    if (!done) return true;
    if (passerStage == 0) {
      agent.passMediumKick(passTarget);
      // Once the ball is more than 1 from the halfway line, the next free cycle returns false and
      // 6 leaves the play.
      if (std::fabs(ball.x) > 1) passerStage = 1;
      return true;
    }
    return false;
  }
  return true;
}

}  // namespace agent
