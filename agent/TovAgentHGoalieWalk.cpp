// The goalkeeper's walk to its guard point, shared by both programs.
#include <cmath>
#include <initializer_list>

#include "agent/BehaviorGroup.h"
#include "agent/TovAgentH.h"
#include "agent/VariantTuning.h"
#include "geometry/Angle.h"
#include "geometry/Circle.h"
#include "geometry/Singleton.h"
#include "physics/AgentModel.h"
#include "skills/Behavior.h"
#include "skills/SlotStop.h"
#include "skills/goalieSave.h"
#include "world/Ball.h"
#include "world/GameConditions.h"
#include "world/Player.h"
#include "world/WorldState.h"

namespace agent {

// Picks at most one next motion per call: walk toward P, turn, get up or hold a stance. A listed
// motion that is still running is left to finish, so the choice is made between motions. Checks go
// from coarse to fine: distance over 3, then heading error over 5 degrees, then the leftover x and
// y offsets. The lambdas share c, the behavior found on entry, and settle moves one stage further
// on each call.
void TovAgentH::GoalieGotoSBSPPoint2(Vector P) {
  WorldState& ws = Singleton<WorldState>::getInstance();
  AgentModel& body = Singleton<AgentModel>::getInstance();
  const GameConditions pitch;
  const float half = pitch.length / 2;

  Behavior* c = currentBehavior;
  if (c != nullptr && !c->finished() &&
      among(c, {sideLeftS, sideRightF, sideRightS, sideStepRight, sideLeftF, sideStepLeft, frontWalk, backWalk,
                rotateRight, rotateLeft, zeroWalkPosition, zeroZMPWalk, goalieHockeyGround, goalieHockey,
                goalieHockeyStepRight, goalieHockeyStepLeft, goalieHockeyRotateRight, goalieHockeyRotateLeft}))
    return;

  const Player* me = ws.getMe();
  const Vector feet = ws.feetCenter;
  // Until the clock runs, both ball points are the origin, so the keeper faces the middle of the
  // pitch.
  const bool clockRuns = ws.gameTime > 0;
  const Vector ball = clockRuns ? ws.ball->position.to2d() : Vector(0, 0);
  const Vector ahead = clockRuns ? ws.ballEstimator.estimatedPos(0.5f).to2d() : Vector(0, 0);
  // An opponent at a ball close to the keeper.
  const bool near = ws.distanceToBall < 3.2f && ws.closestToBallDistance[1] < 0.8f;
  const bool lying = body.fallen;
  const bool hockey = goalieInHockeyPose;
  const Circle noObstacle(Vector(0, 0), 0.1f);

  auto switchTo = [this](Behavior* b) {
    currentBehavior = b;
    if (b != nullptr) b->init();
  };

  if ((feet - P).length() > 3) {
    if (lying || hockey)
      Getup();
    else
      goToStrategicPoint(P, (ball - feet).getDirection(), false, false, false, noObstacle);
    return;
  }

  // The angle is taken from a point 7.5 behind the goal line, not from the keeper, which damps
  // turning. A ball 7.5 in front of the line and 4 to the side gives about 15 degrees.
  const float a = GetNormalizeAngleDeg((ahead - Vector(-half - 7.5f, 0)).getDirection());
  const float h = me->orientation;
  auto move = [&] { goToStrategicPoint(P, a, false, false, false, noObstacle); };
  // Plain differences: a ball on the pitch puts a within (-90, 90), so an
  // unwrapped heading near +/-180 still differs by more than 5 and turns.
  if (std::fabs(h - a) > 5) {
    if (lying)
      Getup();
    else if (hockey)
      switchTo(variantTuning().hockeyKeeperTurnsBySaving ? static_cast<Behavior*>(goalieSaveSkill)
               : a > h                                    ? goalieHockeyRotateRight
                                                          : goalieHockeyRotateLeft);
    else
      move();
    return;
  }

  Behavior* stop = slotStop;
  auto settle = [&] {
    // From standing, successive calls go zeroZMPWalk, then goalieHockey, then slotStop, which is
    // started again on later calls.
    if (among(c, {zeroWalkPosition, zeroZMPWalk, goalieHockeyStepRight, goalieHockeyStepLeft})) {
      switchTo(goalieHockey);
    } else if (c != nullptr && c == goalieHockey) {
      // BehaveGoalie compares stoppedBehavior with goalieHockey to choose goalieHockeyDefend when
      // a shot comes.
      stoppedBehavior = goalieHockey;
      switchTo(stop);
    } else if (c != nullptr && c == stop) {
      switchTo(stop);
    } else if (lying || hockey) {
      Getup();
    } else {
      switchTo(zeroZMPWalk);
    }
  };
  auto standOrGetUp = [&] {
    if (lying || hockey)
      Getup();
    else
      switchTo(zeroZMPWalk);
  };
  auto moveOrGetUp = [&] {
    if (lying || hockey)
      Getup();
    else
      move();
  };

  const float dx = std::fabs(P.x - feet.x);
  const float dy = std::fabs(P.y - feet.y);
  if (me->position.x > -half + 0.1f) {
    if (near && hockey) {
      // The crouch tolerates more error than standing does: dy 0.12 with dx 0.4 settles here,
      // while a standing keeper would walk.
      if (dy > 0.15f)
        move();
      else if (dx > 0.5f)
        Getup();
      else
        settle();
    } else if (near) {
      if (dy > 0.1f || dx > 0.3f) {
        if (lying)
          Getup();
        else
          move();
      } else {
        settle();
      }
    } else if (dy > 0.06f) {
      // A sideways error is worked off without leaving the hockey pose; a pure depth error gets up
      // first.
      if (hockey || !lying)
        move();
      else
        Getup();
    } else if (dx > 0.1f) {
      moveOrGetUp();
    } else {
      // With no opponent at a near ball the crouch is given up, so this does not use settle.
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
          move();
      } else {
        settle();
      }
    } else if (dx > 0.1f) {
      moveOrGetUp();
    } else {
      standOrGetUp();
    }
  }
}

}  // namespace agent
