/*
 * Plays a kick-off in which number 6 passes to the best-scored of five targets and 7 to 11 each
 * run for their own. The receivers are not told which target was picked: they judge it from where
 * they see the ball, turning first, then sprinting, then following the ball or leaving the play.
 * execute() advances kickerStage for 6 and supportStage for the receivers, one cycle per call. The
 * static run memory is not cleared by reset(), but each value is written on entering the stage
 * that reads it.
 */
#include "strategy/RC21DynamicKickSetplay.h"

#include <cmath>
#include <cstdlib>
#include <ctime>

#include "agent/TovAgentH.h"
#include "geometry/Singleton.h"
#include "skills/Behavior.h"
#include "skills/NeuralSprintRot.h"
#include "strategy/KickOffRunScheme.h"
#include "strategy/Strategy.h"
#include "world/Player.h"
#include "world/WorldState.h"
#include "world/GameConditions.h"

namespace agent {

RC21DynamicKickSetplay::RC21DynamicKickSetplay()
    : passTarget(7, -1.8f),
      receiverTargets{Vector(9.5f, -4.6f), Vector(8.4f, -1.8f), Vector(8.4f, 1.8f), Vector(8.0f, -3.4f),
                      Vector(8.0f, 3.4f)} {
  // The program's only seeding of the C library generator.
  std::srand(static_cast<unsigned>(std::time(nullptr)));
  addParticipant(6, -0.6f, 0.2f, -16);
  addParticipant(7, -2, -9.7f, 0);
  addParticipant(8, -0.5f, -4.5f, 0);
  addParticipant(9, -0.5f, 4.5f, 0);
  addParticipant(10, -0.5f, -8, 0);
  addParticipant(11, -0.5f, 8, 0);
}

bool RC21DynamicKickSetplay::finished() {
  const float goalLine = GameConditions().length / 2;
  return setplayTime() > 35 || ballX() > goalLine || ballX() < -7 || ownX() > goalLine;
}

void RC21DynamicKickSetplay::reset() {
  passerStage = 0;
  kickerStage = 0;
  supportStage = 0;
  started = false;
  otherSide = false;
}

float RC21DynamicKickSetplay::priority() { return 50000000; }

void RC21DynamicKickSetplay::updateBeamPos() {
  reset();
  const int n = ownNumber();
  // chooseLane() acts only on role indices 3 and 4, which are numbers 9 and 10 here.
  if (n >= 7 && n <= 11) chooseLane(receiverTargets[n - 7]);
}

Vector RC21DynamicKickSetplay::aimPoint(Vector target) {
  float y = target.y;
  if (target.y > 2.5f) y += 1;
  if (target.y < -2.5f) y -= 1;
  if (target.y > 4) y += 2.5f;
  if (target.y < -4) y -= 2.5f;
  return Vector(target.x, y);
}

bool RC21DynamicKickSetplay::execute(TovAgentH& agent) {
  static Vector SecondTarget(0, 0);
  static int initTimeState1 = 0;
  Strategy& shared = Singleton<Strategy>::getInstance();
  WorldState& ws = Singleton<WorldState>::getInstance();
  if (!started) {
    KickOffRunScheme::makeCurrent(agent, agent.zeroZMPWalk);
    started = true;
  }
  bool result = true;
  if (KickOffRunScheme::handleLying(agent, *this, result)) return result;

  const int u = ws.unum;
  const Player* me = ws.getMe();
  const float T = ws.setplayTime;
  const Vector& seenBall = ws.ballSeenPosition.to2d();
  if (u >= 7 && u <= 11) {
    const Vector target = receiverTargets[u - 7];
    const Vector aim = aimPoint(target);
    int& stage = supportStage;
    float h = 0;
    if (stage <= 1) h = KickOffRunScheme::turnToward(agent, aim);
    if (stage == 0) {
      // Until the ball is seen between x 0.5 and 2 the receiver only keeps turning; a ball seen
      // behind -1.5 ends the play for it.
      if (!(seenBall.x > 0.5f && seenBall.x < 2.0f)) return !(seenBall.x < -1.5f);
      stage = 1;
      // The cast drops the fraction: at T = 3.6 it stores 3, so the time test below can pass in
      // this same cycle.
      initTimeState1 = static_cast<int>(T);
    }
    if (stage == 1) {
      if (T > initTimeState1 && std::fabs(me->orientation - h) < 1.5f) {
        // The ball went to the other wing: keep facing the aim point.
        if (seenBall.y * target.y < 0) {
          // The stage stays 1, so the receiver can still set off if it later sees the ball on its
          // own side; the flag then spares it the target check on leaving stage 3.
          otherSide = true;
          return true;
        }
        if (KickOffRunScheme::toesAbsent()) return false;
        KickOffRunScheme::makeCurrent(agent, static_cast<Behavior*>(agent.neuralSprintRot));
        stage = 2;
      }
      return true;
    }
    if (stage == 2) {
      KickOffRunScheme::steer(agent, aim);
      if (me->position.x > 3) {
        // Fixed once here, so stage 3 steers to one point instead of a new one each cycle.
        SecondTarget = KickOffRunScheme::approachPoint(agent);
        stage = 3;
      }
      return true;
    }
    if (stage == 3) {
      KickOffRunScheme::steer(agent, SecondTarget);
      if (me->position.x > 5) {
        // The check below runs only on this change of stage: a target at y -4.6 and a ball seen at
        // -1.8 differ by 2.8, so that receiver drops out.
        stage = 4;
        // The pass went to another receiver's target.
        if (!otherSide && std::fabs(target.y - seenBall.y) > 1) return false;
      }
      return true;
    }
    KickOffRunScheme::steer(agent, seenBall);
    return true;
  }
  if (u == 6) {
    if (agent.currentBehavior != nullptr && !agent.currentBehavior->finished()) return true;
    // The target is scored once per play, then kept while the pass is repeated over several
    // cycles. On equal scores the earlier target stays.
    if (kickerStage == 0) {
      float best = -1e10f;
      for (const Vector& target : receiverTargets) {
        const float score = shared.evaluateSafe19(Vector(0, 0), target);
        if (score > best) {
          best = score;
          passTarget = target;
        }
      }
      kickerStage = 1;
    }
    // The pass took the kick-off: passing again before another player has touched the ball is a foul.
    if (kickerStage == 1 && agent.restartTaker.barred()) kickerStage = 2;
    if (kickerStage == 1) {
      agent.passMediumKick(passTarget);
      if (seenBall.x < -1) kickerStage = 2;
      return true;
    }
    return false;
  }
  return true;
}

}  // namespace agent
