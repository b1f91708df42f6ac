// The planner's ball-handling side: getting behind the ball, approaching a
// push toward a target or the goal, and obstacle checks seen from the ball.
#include <algorithm>
#include <cmath>

#include "agent/omniMidLevelSkill.h"
#include "debug/LoggerMatlab.h"
#include "geometry/Angle.h"
#include "geometry/Line.h"
#include "world/Ball.h"
#include "world/Player.h"
#include "world/WorldState.h"

namespace {

// Turns a push heading into a walking point behind the ball, and bends a ball's path around
// obstacles. The three approach calls end in approachBehindBall, which takes a point from
// bisectorPoint and swaps it for one beside the ball when the way there would run through it.
// Positions are judged in local frames whose x axis runs along a heading, so negative x means
// behind and positive y means left. Aiming uses the spot where the ball comes to rest, while
// collision tests use its present position. The dribbling detour shares state through member
// fields: discoverObstacleFordribbling has to fill them before avoidObstacleFordribbling reads
// them.
Vector dribbleGround(const Vector3f& v) { return Vector(v.x, v.y); }
Vector dribbleToField(Vector local, Vector origin, float heading) { return local.relativeToGlobal(origin, heading); }
Vector dribbleToLocal(Vector global, Vector origin, float heading) { return global.globalToRelative(origin, heading); }

// The marker for lines that do not cross is exactly 1000000 in both coordinates, so this test has
// to stay in step with what getIntersection returns.
bool noIntersection(Vector x) { return x.x == 1000000 && x.y == 1000000; }

// Where the push line through `target` along `heading` meets the bisector of
// the player and `target`, mirrored behind `target`. Parallel lines never
// meet: the target itself is used, as for a player far away.
Vector bisectorPoint(Vector me, Vector target, float heading, float nearFactor, float nearDistance) {
  // A point on the bisector is equally far from the player and the target. With the target at (0,
  // 0), heading 0 and the player at (-1, 1), the bisector meets the push line at (-1, 0).
  Line way(target, me);
  Line bisector = way.getPerpendicular((me + target) * 0.5f);
  Line push(target, heading);
  Vector x = push.getIntersection(bisector);
  if (noIntersection(x)) return target;
  Vector local = dribbleToLocal(x, target, heading);
  // A player ahead of the target gives a crossing in front of it. Flipping the sign keeps the
  // result behind, so the player arrives facing along the heading.
  if (local.x >= 0) local.x = -local.x;
  // Beyond nearDistance s is 1, the offset shrinks to zero and the player heads for the target
  // itself. Nearer, the offset keeps the share 1 - nearFactor: with 0.8 a crossing 1 m behind
  // becomes 0.2 m.
  float s = me.getDistanceTo(target) > nearDistance ? 1.0f : nearFactor;
  local.x *= (1 - s);
  return dribbleToField(local, target, heading);
}

float sideOf(float y) { return y < 0 ? -1.0f : 1.0f; }  // exactly on the line: left

const float kDribbleMergeWidening = 0.5f;
const float kDribbleDetourClearance = 0.25f;

struct ApproachSettings {
  float nearFactor;
  float sideOffset;
  bool nearerSide;  // else always the left side point
  bool sideStep;
};

}  // namespace

// Keeps a fifth of the bisector offset, passes the ball on its left and allows the wide sidestep
// when close.
Vector omniMidLevelSkill::gobehindBall(float distance, float heading) {
  return approachBehindBall(distance, heading, 0.8f, 0.5f, false, true, false);
}

// The near factor of 0 keeps the whole bisector offset, which gives the widest swing of the three
// approaches. The push point lies 1 cm behind the resting ball, on the line to the target.
Vector omniMidLevelSkill::dribletotarget(Vector target) {
  Vector rest = restingBall();
  return approachBehindBall(0.01f, (target - rest).getDirection(), 0.0f, 0.5f, false, true, false);
}

// Keeps half the bisector offset, passes on whichever side is nearer and writes its geometry to
// the log.
Vector omniMidLevelSkill::dribletogoal() {
  Vector rest = restingBall();
  return approachBehindBall(0.01f, (worldModel->opponentGoalCenter - rest).getDirection(), 0.5f, 0.3f, true, false,
                            true);
}

Vector omniMidLevelSkill::approachBehindBall(float d, float heading, float nearFactor, float sideOffset,
                                             bool nearerSide, bool sideStep, bool logSamples) {
  Vector me = ownPosition();
  Vector rest = restingBall();
  Vector ball = ballPosition2D();
  // K lies d behind the resting ball, seen along the push heading.
  Vector K = dribbleToField(Vector(-d, 0), rest, heading);
  // The lines are built again for the log alone and do not affect the returned point. Parallel
  // lines leave the 1000000 marker in IntersectionX and IntersectionY.
  if (logSamples) {
    LoggerMatlab* log = LoggerMatlab::getInstance();
    Line way(K, me);
    Vector M = (me + K) * 0.5f;
    Line bisector = way.getPerpendicular(M);
    Line push(K, heading);
    Vector x = push.getIntersection(bisector);
    log->log("bisectorpointX", M.x);
    log->log("bisectorpointY", M.y);
    log->log("theirgoalx", worldModel->opponentGoalCenter.x);
    log->log("theirgoaly", worldModel->opponentGoalCenter.y);
    log->log("mygoalx", worldModel->ownGoalCenter.x);
    log->log("mygoaly", worldModel->ownGoalCenter.y);
    log->log("currentx", me.x);
    log->log("currenty", me.y);
    log->log("currentz", worldModel->myOrientation);
    log->log("finalx", K.x);
    log->log("finaly", K.y);
    log->log("finalz", heading);
    log->log("LinecfA", way.a);
    log->log("LinecfB", way.b);
    log->log("LinecfC", way.c);
    log->log("bisectorA", bisector.a);
    log->log("bisectorB", bisector.b);
    log->log("bisectorC", bisector.c);
    log->log("ExtensionA", push.a);
    log->log("ExtensionB", push.b);
    log->log("ExtensionC", push.c);
    log->log("IntersectionX", x.x);
    log->log("IntersectionY", x.y);
  }
  Vector X = bisectorPoint(me, K, heading, nearFactor, 1.5f);
  // Once behind the ball the player may walk straight at it, so this test has to come before the
  // collision check, which would send it sideways again.
  if (isBehindBall(heading)) return X;
  // Two crossings mean the way cuts through the 0.2 m circle round the ball. One crossing merely
  // touches it and counts as clear.
  if (avoidBall(X, 0.2f) < 2) return X;
  // The side points are set square to the walking direction, not to the push heading.
  float phi = (X - me).getDirection();
  Vector right = dribbleToField(Vector(0, -sideOffset), rest, phi);
  Vector left = dribbleToField(Vector(0, sideOffset), rest, phi);
  X = left;
  // Equal distances keep the left point.
  if (nearerSide && me.getDistanceTo(right) < me.getDistanceTo(left)) X = right;
  // Within 0.3 m a point beside the ball is too close to steer by, so the target moves 3 m out on
  // the player's own side at the same forward offset: local (-0.1, -0.2) becomes (-0.1, -3).
  if (sideStep && me.getDistanceTo(ball) < 0.3f) {
    Vector q = dribbleToLocal(me, rest, phi);
    X = dribbleToField(Vector(q.x, 3.0f * sideOf(q.y)), rest, phi);
  }
  return X;
}

// Packs a position and a turn into one vector: x and y are the ball's present place, z is the
// angle from the player's orientation to the goal direction, normalised.
Vector3f omniMidLevelSkill::dribletogoalSimple() {
  Vector ball = ballPosition2D();
  Vector rest = restingBall();
  float turn = normalizeAngle((worldModel->opponentGoalCenter - rest).getDirection() - worldModel->myOrientation);
  return Vector3f(ball.x, ball.y, turn);
}

// Strict test: the player has to be more than 5 cm behind the resting ball along the heading.
bool omniMidLevelSkill::isBehindBall(float heading) {
  return dribbleToLocal(ownPosition(), restingBall(), heading).x < -0.05f;
}

// Lenient counterpart, with the ball seen from the player. A player 3 cm past the ball gives x =
// -0.03 and still passes here, but fails isBehindBall.
bool omniMidLevelSkill::amiBehindBall(float heading) {
  return dribbleToLocal(restingBall(), ownPosition(), heading).x > -0.05f;
}

int omniMidLevelSkill::avoidBall(Vector point, float radius) {
  Vector me = ownPosition();
  Vector ball = ballPosition2D();
  // The line runs on past the point, so a ball lying more than radius beyond the destination has
  // to be ruled out first. Walking from 0 to 1 with the ball at 1.5 and radius 0.2 gives 0.5 - 0.2
  // > 0, hence no crossings.
  if (dribbleToLocal(ball, point, (point - me).getDirection()).x - radius > 0) return 0;
  Vector p1, p2;
  return Line(me, point).getCircleIntersectionPoints(Circle(ball, radius), &p1, &p2);
}

// A radius of zero or less switches the obstacle correction off.
Vector omniMidLevelSkill::gototarget(Vector target, float heading, float fraction, Vector centre, float radius) {
  Vector X = bisectorPoint(ownPosition(), target, heading, fraction, 1.0f);
  if (radius > 0) X = pathCorrection(X, centre, radius);
  return X;
}

// Leaves the point alone when the obstacle is over 3 m away, behind the player, or clearly past
// the destination. Otherwise it sidesteps from inside the enlarged circle or picks the shorter way
// round.
Vector omniMidLevelSkill::pathCorrection(Vector point, Vector centre, float radius) {
  Vector me = ownPosition();
  const float enlarged = radius + 0.2f;
  float h = (point - me).getDirection();
  if (me.getDistanceTo(centre) > 3.0f) return point;
  if (dribbleToLocal(centre, me, h).x < 0) return point;
  if (dribbleToLocal(centre, point, h).x > enlarged) return point;
  // From inside the circle both side points could lead through the obstacle, so the player first
  // leaves on the side it is already on. A radius of 0.5 gives a sideways target 7 m from the
  // centre line.
  if (me.getDistanceTo(centre) < enlarged) {
    Vector q = dribbleToLocal(me, centre, h);
    // A long step sideways: the caller re-plans every cycle anyway.
    return dribbleToField(Vector(q.x, 10 * enlarged * sideOf(q.y)), centre, h);
  }
  if (!intersecsWithObstacle(point, centre, enlarged)) return point;
  // The side points lie 0.2 m outside the enlarged circle used for the test. The smaller sum of
  // both legs wins, and a tie goes to the left point b.
  Vector a = dribbleToField(Vector(0, -(radius + 0.4f)), centre, h);
  Vector b = dribbleToField(Vector(0, radius + 0.4f), centre, h);
  return me.getDistanceTo(b) + b.getDistanceTo(point) > me.getDistanceTo(a) + a.getDistanceTo(point) ? a : b;
}

Vector omniMidLevelSkill::correctPathForDribbling(Vector point, bool teammatesObstacles, bool opponentsObstacles,
                                                  Circle extra) {
  myPosition = ownPosition();
  ballPosition = ballPosition2D();
  // The ball is what travels along this path, so it must not block its own way.
  ballIsObstacle = false;
  teammatesAreObstacles = teammatesObstacles;
  opponentsAreObstacles = opponentsObstacles;
  extraObstacle = extra;
  if (discoverObstacleFordribbling(point, teammatesObstacles, opponentsObstacles, extra))
    return avoidObstacleFordribbling(point);
  return point;
}

bool omniMidLevelSkill::discoverObstacleFordribbling(Vector point, bool teammatesObstacles, bool opponentsObstacles,
                                                     Circle extra) {
  collectObstacles(point, true, false, teammatesObstacles, opponentsObstacles, extra);
  // With no obstacles dribbleObstacle keeps its earlier value, so callers have to go by the
  // returned flag.
  if (obstacles.empty()) return false;
  dribbleObstacle = findConnectedObstaclesfordribbling();
  return true;
}

bool omniMidLevelSkill::intersecsWithObstacleForDribbling(Vector point, Vector centre, float radius) {
  // The way starts at the ball rather than at the player, unlike in avoidBall.
  return wayMeetsObstacle(ballPosition2D(), point, centre, radius);
}

Circle omniMidLevelSkill::findConnectedObstaclesfordribbling() {
  // The ball needs far more room than the player: gaps below 1.6 m count as closed.
  return mergeConnectedObstacles(kDribbleMergeWidening);
}

Vector omniMidLevelSkill::avoidObstacleFordribbling(Vector point) {
  ballPosition = ballPosition2D();
  myPosition = ownPosition();
  travelDirection = (point - ballPosition).getDirection();
  nextPoint = point;
  // Guards a direct call: without collected obstacles, dribbleObstacle could still hold the result
  // of an earlier search.
  if (obstacles.empty()) return point;
  return detourAround(dribbleObstacle, ballPosition, point, kDribbleDetourClearance, 0.0f);
}

void omniMidLevelSkill::gotoBall() {}

Vector omniMidLevelSkill::restingBall() const {
  // Without a ball object the present ball position stands in for the resting place.
  return worldModel->ball != nullptr ? dribbleGround(worldModel->ball->finalPosition) : ballPosition2D();
}
