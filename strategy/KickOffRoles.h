#ifndef STRATEGY_KICKOFFROLES_H
#define STRATEGY_KICKOFFROLES_H

#include "geometry/Vector.h"

class Behavior;
class Player;

namespace agent {

class TovAgentH;

// The roles the older kick-off set plays share: the frame of every execute,
// the player at the ball, the shooter, the blockers, the timed runners and the
// side-pass marker's target. Each set play picks its roles and numbers.
class KickOffRoles {
 public:
  // A lying player gets up once its current behaviour has ended (the get-up
  // takes it out of the set play). True when the body lies.
  static bool lying(TovAgentH& agent);
  // True while the current behaviour runs unfinished.
  static bool busy(TovAgentH& agent);

  // The player at the ball: a short stance, the pass toward `aim`, then the
  // walk to `after` once the ball has gone back. False when the ball is far
  // from the centre line.
  static bool atBall(TovAgentH& agent, int& stage, Vector aim, Vector after);

  // Shooter of the back-pass plays: waits in `pose` until the ball lies behind
  // the centre line and nearly still, then shoots every cycle.
  static void shooter(TovAgentH& agent, int& stage, Behavior* pose, float maxBallSpeed, Vector target,
                      float headingTol);
  // Blockers: wait in the walk pose until released, then crouch and stay down.
  static void blocker(TovAgentH& agent, int& stage, bool release);
  // A runner that holds `pose` until `release`, then runs to `point`.
  static void runner(TovAgentH& agent, int& stage, Behavior* pose, bool release, Vector point);

  static void makeCurrent(TovAgentH& agent, Behavior* behaviour);
  // goToStrategicPoint without an extra obstacle.
  static void goTo(TovAgentH& agent, Vector target, float finalAngle, bool ball, bool mates, bool opponents);

  // The opponent nearest to the agent within 100 m; null when none.
  static const Player* nearestOpponent();
  // The y of the point between the opponent and the ball weighted by the
  // inverse of their distances from `own`. An object the player stands on
  // gives its own y (the limit of the weighted mean); both, the ball's y.
  static float markerY(Vector own, Vector opponent, Vector ball);

  // World values the roles read: the ball, its estimated speed away from the
  // last touch, the set-play time.
  static Vector ball();
  static float ballSpeedAway();
  static float time();
};

}  // namespace agent

#endif
