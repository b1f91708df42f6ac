// Older goalkeeper operations: the walk to the guard point with keyframe
// steps, the amplitude ramps of a keyframe walk, the goalkeeper test and the
// keeper's kick start.
#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "agent/BehaviorGroup.h"
#include "agent/TovAgentH.h"
#include "geometry/Angle.h"
#include "geometry/Singleton.h"
#include "physics/AgentModel.h"
#include "physics/Types.h"
#include "skills/ForwardKick.h"
#include "skills/SlotStop.h"
#include "world/Ball.h"
#include "world/GameConditions.h"
#include "world/Player.h"
#include "world/WorldState.h"

namespace agent {

namespace {

// Restarts next even if it is already running, so callers must first check that the old motion may
// be replaced.
void goalieSwitchTo(Behavior*& current, Behavior* next) {
  current = next;
  if (next != nullptr) next->init();
}

}  // namespace

// Works through its checks in order: wait for a running motion, cover a long way with GotoPoint,
// turn, then step sideways or in depth and settle. The first stage that applies ends the call, so
// later stages can assume the earlier ones are satisfied.
void TovAgentH::GoalieGotoSBSPPoint(Vector P) {
  WorldState& ws = Singleton<WorldState>::getInstance();
  AgentModel& body = Singleton<AgentModel>::getInstance();
  const GameConditions pitch;
  const float half = pitch.length / 2;

  Behavior* c = currentBehavior;
  // Just the motions listed here hold up a new decision; another one can be replaced before it has
  // finished.
  if (c != nullptr && !c->finished() &&
      among(c, {sideLeftS, sideRightF, sideRightS, sideStepRight, sideLeftF, sideStepLeft, frontWalk, backWalk,
                rotateRight, rotateLeft, zeroWalkPosition, zeroZMPWalk, goalieHockeyGround, goalieHockey,
                goalieHockeyStepRight, goalieHockeyStepLeft, goalieHockeyRotateRight, goalieHockeyRotateLeft}))
    return;

  const Player* me = ws.getMe();
  const Vector feet = ws.feetCenter;
  const bool clockRuns = ws.gameTime > 0;
  // Until the clock runs, the ball is taken to be at the centre and the world model's ball is not
  // read.
  const Vector ball = clockRuns ? ws.ball->position.to2d() : Vector(0, 0);
  const Vector ahead = clockRuns ? ws.ballEstimator.estimatedPos(0.5f).to2d() : Vector(0, 0);
  // Near means the ball is within 3.2 and an opponent is closer than 0.8 to it.
  const bool near = ws.distanceToBall < 3.2f && ws.closestToBallDistance[1] < 0.8f;
  const bool lying = body.fallen;
  const bool hockey = goalieInHockeyPose;

  if ((feet - P).length() > 3) {
    if (lying || hockey)
      Getup();
    else
      GotoPoint(P, (ball - feet).getDirection(), 10, 0, true);
    return;
  }

  // Measuring from a point 9.5 behind the goal line flattens the angle, so the keeper turns less.
  // On a pitch 30 long, a ball expected at (-10, 5) gives about 19 degrees, against 45 from the
  // goal centre.
  const float a = GetNormalizeAngleDeg((ahead - Vector(-half - 9.5f, 0)).getDirection());
  const float h = me->orientation;
  // Plain difference, as the keeper has always turned.
  if (std::fabs(h - a) > 10) {
    if (lying)
      Getup();
    else if (hockey)
      goalieSwitchTo(currentBehavior, a > h ? goalieHockeyRotateRight : goalieHockeyRotateLeft);
    else
      goalieSwitchTo(currentBehavior, a > h ? rotateLeft : rotateRight);
    return;
  }

  const float dx = std::fabs(P.x - feet.x);
  const float dy = std::fabs(P.y - feet.y);
  // Moves toward the point: sideways in keyframe side steps, in depth by
  // walking forward or back.
  auto sideStep = [&] {
    // Left is toward smaller y here.
    const bool left = feet.y > P.y;
    Behavior* fast = left ? sideLeftF : sideRightF;
    Behavior* step = left ? sideStepLeft : sideStepRight;
    // The fast side step needs a step to the same side already under way, so a sideways move
    // begins with the normal one.
    const bool stepping = c != nullptr && (c == step || c == fast);
    if (stepping && dy > 0.3f)
      goalieSwitchTo(currentBehavior, fast);
    else if (hockey)
      goalieSwitchTo(currentBehavior, left ? goalieHockeyStepLeft : goalieHockeyStepRight);
    else
      goalieSwitchTo(currentBehavior, step);
  };
  auto depthStep = [&] {
    if (lying || hockey)
      Getup();
    else
      goalieSwitchTo(currentBehavior, feet.x > P.x ? backWalk : frontWalk);
  };
  Behavior* stop = slotStop;
  // Advances one stage per call: a standing or stepping motion leads to goalieHockey, and that
  // leads to the stop motion, which is then kept.
  auto settle = [&] {
    if (among(c, {zeroWalkPosition, zeroZMPWalk, goalieHockeyStepRight, goalieHockeyStepLeft})) {
      goalieSwitchTo(currentBehavior, goalieHockey);
    } else if (c != nullptr && c == goalieHockey) {
      // Recorded before the switch, because afterwards the current motion is the stop and no
      // longer shows which pose is held. GetupForZMPWalk reads it.
      stoppedBehavior = goalieHockey;
      goalieSwitchTo(currentBehavior, stop);
    } else if (c != nullptr && c == stop) {
      goalieSwitchTo(currentBehavior, stop);
    } else if (lying || hockey) {
      Getup();
    } else {
      goalieSwitchTo(currentBehavior, zeroZMPWalk);
    }
  };
  auto standOrGetUp = [&] {
    if (lying || hockey)
      Getup();
    else
      goalieSwitchTo(currentBehavior, zeroZMPWalk);
  };

  if (me->position.x > -half + 0.1f) {
    if (near && hockey) {
      // The hockey pose tolerates more error than standing does: at dy = 0.12 a standing keeper
      // steps, while one in the pose stays if dx is at most 0.5.
      if (dy > 0.15f)
        sideStep();
      else if (dx > 0.5f)
        Getup();
      else
        settle();
    } else if (near) {
      if (dy > 0.1f || dx > 0.3f) {
        if (lying)
          Getup();
        else if (dy > 0.1f)
          sideStep();
        else
          depthStep();
      } else {
        settle();
      }
    } else if (dy > 0.06f) {
      // The hockey pose has its own side steps, so it need not be left first, even when the body
      // counts as fallen.
      if (hockey || !lying)
        sideStep();
      else
        Getup();
    } else if (dx > 0.1f) {
      depthStep();
    } else {
      standOrGetUp();
    }
  } else {
    // On or behind the goal line only the depth counts.
    if (near && hockey) {
      if (dx > 0.5f)
        Getup();
      else
        settle();
    } else if (near) {
      if (dx > 0.3f) {
        if (lying)
          Getup();
        else
          depthStep();
      } else {
        settle();
      }
    } else if (dx > 0.1f) {
      depthStep();
    } else {
      standOrGetUp();
    }
  }
}

bool TovAgentH::ShouldBehaveAsGoalie() { return true; }

void TovAgentH::goalieGoToBall() { BehaveNormalPlayer(); }

// Raises the amplitude on repeated calls while the motion stays the same: 0.2, 0.36, 0.552, 0.782,
// then capped at 1.
void TovAgentH::Accel() {
  if (currentBehavior == nullptr) return;
  const float a = currentBehavior->getVar("AmpMod", 1);
  // Right after a switch the new motion starts slowly.
  const float b = currentBehavior == previousBehavior && a >= 0.2f ? std::min(1.0f, (a + 0.1f) * 1.2f) : 0.2f;
  currentBehavior->setVar("AmpMod", b);
}

// Reads the amplitude from the previous motion and writes it to the current one, so slowing
// carries across a switch. From 1 it runs 0.69, 0.46, 0.27 and then 0, since results below 0.2 are
// cut to zero.
void TovAgentH::Brake() {
  if (currentBehavior == nullptr) return;
  const float a = previousBehavior != nullptr ? previousBehavior->getVar("AmpMod", 1) : 1.0f;
  const float b = (a - 0.1f) / 1.3f;
  currentBehavior->setVar("AmpMod", b < 0.2f ? 0.0f : b);
}

// Waits for the current motion to end, then kicks with the foot that has the smaller lateral
// deviation. A tie goes to the right foot.
void TovAgentH::DoKickGoalie(Vector, int) {
  if (currentBehavior == nullptr || !currentBehavior->finished() || forwardKick == nullptr) return;
  const bool leftFoot =
      forwardKick->lateralDeviationFromBallTo(Types::RFOOT) > forwardKick->lateralDeviationFromBallTo(Types::LFOOT);
  goalieSwitchTo(currentBehavior, leftFoot ? forwardKickKungFuLeft5 : forwardKickKungFuRight5);
}

}  // namespace agent
