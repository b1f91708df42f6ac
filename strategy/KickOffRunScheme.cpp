/*
 * Drives a kick-off in which player 6 passes forward and players 8 to 11 sprint after the ball. A
 * call to execute handles lying first, then advances the receivers through supportStage or the
 * passer through kickerStage. Receivers wait, turn, sprint to the pass target, go on to an
 * approach point and finally follow the ball. The two values in memory are references into the
 * caller, so what is stored in one cycle is there in the next although the struct is passed by
 * value.
 */
#include "strategy/KickOffRunScheme.h"

#include <cmath>

#include "agent/TovAgentH.h"
#include "geometry/Circle.h"
#include "geometry/Singleton.h"
#include "physics/AgentModel.h"
#include "skills/Behavior.h"
#include "skills/NeuralRun.h"
#include "skills/NeuralSprint.h"
#include "skills/NeuralSprintRot.h"
#include "strategy/Setplay.h"
#include "world/Player.h"
#include "world/WorldState.h"

namespace agent {

void KickOffRunScheme::makeCurrent(TovAgentH& agent, Behavior* behaviour) {
  if (behaviour == nullptr) return;
  agent.currentBehavior = behaviour;
  behaviour->init();
}

float KickOffRunScheme::turnToward(TovAgentH& agent, Vector point) {
  const Vector own = Singleton<WorldState>::getInstance().getMe()->position.to2d();
  const float h = (point - own).getDirection();
  // The player's own position is given as the target, so only the heading h is left to reach. The
  // caller compares h with the orientation to see when the turn is done.
  agent.goToTarget(own, h, 0, 0, true, 0, 0, false, false, false, Circle(Vector(0, 0), 0));
  return h;
}

bool KickOffRunScheme::toesAbsent() {
  AgentModel& body = Singleton<AgentModel>::getInstance();
  // The models of robots without toes declare the toe joints without an axis; the server never reports them,
  // so their angle never becomes -1.
  auto reads = [&body](int id) {
    Joint* j = body.getJoint(id);
    return j == nullptr || j->getAngle() == -1.0f || (j->axis[0] == 0 && j->axis[1] == 0 && j->axis[2] == 0);
  };
  // Both joints have to count as absent; one toe with a real reading is enough to allow the
  // sprint.
  return reads(22) && reads(23);
}

bool KickOffRunScheme::handleLying(TovAgentH& agent, Setplay& setplay, bool& result) {
  if (!Singleton<AgentModel>::getInstance().fallen) return false;
  WorldState& ws = Singleton<WorldState>::getInstance();
  Behavior* current = agent.currentBehavior;
  const bool done = current == nullptr || current->finished();
  result = true;
  // A fall during an unfinished sprint-and-rotate run makes result false, while the other cases
  // keep it true. This test has to come before the next one, which would otherwise not cover that
  // run at all.
  if (current != nullptr && current == static_cast<Behavior*>(agent.neuralSprintRot) && !done) {
    agent.Getup();
    result = false;
  } else if (done || current == static_cast<Behavior*>(agent.neuralSprint) ||
             current == static_cast<Behavior*>(agent.neuralRun)) {
    agent.Getup();
    if (ws.unum == 6) {
      // The player at the ball stays in the set play after getting up, and
      // stops passing once the ball has left the centre.
      ws.setplayRunning = true;
      if (ws.ballSeenPosition.to2d().length() > 0.5f) setplay.kickerStage = 2;
    }
  }
  // The cycle counts as taken even if no get-up was started, so another unfinished behaviour runs
  // on undisturbed.
  return true;
}

void KickOffRunScheme::steer(TovAgentH& agent, Vector target) {
  if (agent.currentBehavior == nullptr) return;
  agent.currentBehavior->setVar("x", target.x);
  agent.currentBehavior->setVar("y", target.y);
}

Vector KickOffRunScheme::approachPoint(TovAgentH& agent) {
  WorldState& ws = Singleton<WorldState>::getInstance();
  float heading = 0;
  bool leftSide = false;
  Vector runPoint;
  // The call fills heading, runPoint and leftSide; just the run point is used here.
  agent.decideUseSprintKick(heading, runPoint, leftSide, ws.ballEstimator.estimatedFinalPosAway().to2d(), 2);
  return runPoint;
}

bool KickOffRunScheme::execute(TovAgentH& agent, Setplay& setplay, bool& started, Vector passTarget,
                               bool (*startSignal)(), RunMemory memory, bool firstCallStance,
                               bool (*leaveSignal)()) {
  WorldState& ws = Singleton<WorldState>::getInstance();
  if (firstCallStance && !started) {
    makeCurrent(agent, agent.zeroZMPWalk);
    started = true;
  }
  bool result = true;
  if (handleLying(agent, setplay, result)) return result;

  const int u = ws.unum;
  const Player* me = ws.getMe();
  const float T = ws.setplayTime;
  if (u >= 8 && u <= 11) {
    int& stage = setplay.supportStage;
    float h = 0;
    if (stage <= 1) h = turnToward(agent, passTarget);
    if (stage == 0) {
      // A waiting receiver stays in the set play until the ball is seen behind x = -1.5 or the
      // leave signal fires. It keeps turning toward the target meanwhile, because the turn above
      // runs in stages 0 and 1.
      if (!startSignal()) return !(ws.ballSeenPosition.x < -1.5f) && !(leaveSignal != nullptr && leaveSignal());
      stage = 1;
      // The cast drops the fraction: a start at 3.7 stores 3, so the time test below already
      // passes in this cycle, while a start at exactly 4.0 waits for the next time step.
      memory.initTimeState1 = static_cast<int>(T);
    }
    if (stage == 1) {
      // The sprint begins only with the body within 1.5 degrees of the direction that turnToward
      // returned.
      if (T > memory.initTimeState1 && std::fabs(me->orientation - h) < 1.5f) {
        if (toesAbsent()) return false;
        makeCurrent(agent, static_cast<Behavior*>(agent.neuralSprintRot));
        stage = 2;
      }
      return true;
    }
    if (stage == 2) {
      steer(agent, passTarget);
      if (me->position.x > 3) {
        // The approach point is taken once, on passing x = 3, and kept for the whole of stage 3
        // even if the ball's prediction changes.
        memory.secondTarget = approachPoint(agent);
        stage = 3;
      }
      return true;
    }
    if (stage == 3) {
      steer(agent, memory.secondTarget);
      if (me->position.x > 5) stage = 4;
      return true;
    }
    // From x = 5 on, the run target is renewed each cycle from the ball's seen position.
    steer(agent, ws.ballSeenPosition.to2d());
    return true;
  }
  if (u == 6) {
    if (agent.currentBehavior != nullptr && !agent.currentBehavior->finished()) return true;
    int& stage = setplay.kickerStage;
    if (stage == 0) stage = 1;
    // The pass took the kick-off: passing again before another player has touched the ball is a foul.
    if (stage == 1 && agent.restartTaker.barred()) stage = 2;
    if (stage == 1) {
      agent.passMediumKick(passTarget);
      // The pass is requested until the ball is seen behind x = -1 or the restart taker is barred;
      // stage 2 then returns false.
      if (ws.ballSeenPosition.x < -1) stage = 2;
      return true;
    }
    return false;
  }
  return true;
}

}  // namespace agent
