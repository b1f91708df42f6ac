/*
 * Picks the next point to walk to: first one from which the target is reached in the wanted
 * direction, then a sideways one if a circle blocks the straight way. The steps pass their results
 * on through members. Collecting fills the obstacle and player lists, merging rewrites the first
 * obstacle to cover those touching it, and avoiding walks around that one. So discoverObstacle has
 * to run before avoidObstacle, for the same point.
 */
#include "agent/omniMidLevelSkill.h"

#include <algorithm>
#include <cmath>

#include "geometry/Line.h"
#include "geometry/Singleton.h"
#include "world/Player.h"
#include "world/WorldState.h"

namespace {

Vector ground(const Vector3f& v) { return Vector(v.x, v.y); }

Vector toField(Vector local, Vector origin, float heading) { return local.relativeToGlobal(origin, heading); }

Vector toLocal(Vector global, Vector origin, float heading) { return global.globalToRelative(origin, heading); }

// Extra enlargement of the merge test: with the margin it makes two circles
// count as one when the gap between them is below 2 x 0.43 m.
const float kMergeWidening = 0.13f;
const float kDetourClearance = 0.5f;
const float kBallRadius = 0.1f;
// Used only when merging, where the ball grows to 0.025 + 0.3 + 0.13 = 0.455 m; the test for a
// blocked way takes kBallRadius instead.
const float kBallMergeRadius = 0.025f;

}  // namespace

bool omniMidLevelSkill::PointerCompare::operator()(const Player* a, const Player* b) const {
  return ground(a->position).getDistanceTo(from) < ground(b->position).getDistanceTo(from);
}
bool omniMidLevelSkill::PointerCompareRelBall::operator()(const Player* a, const Player* b) const {
  return ground(a->position).getDistanceTo(ball) < ground(b->position).getDistanceTo(ball);
}
bool omniMidLevelSkill::PointerCompare2::operator()(const Circle& a, const Circle& b) const {
  return a.center.getDistanceTo(from) < b.center.getDistanceTo(from);
}
bool omniMidLevelSkill::PointerCompareBall::operator()(const Circle& a, const Circle& b) const {
  return a.center.getDistanceTo(ball) < b.center.getDistanceTo(ball);
}

omniMidLevelSkill::omniMidLevelSkill()
    : currentObstacle(Vector(0, 0), 0),
      nextPoint(0, 0),
      lookAheadDistance(3.0f),
      obstacleMargin(0.3f),
      ballIsObstacle(false),
      teammatesAreObstacles(false),
      opponentsAreObstacles(false),
      dribbleObstacle(Vector(-1000, -1000), 0),
      travelDirection(0),
      myPosition(0, 0),
      ballPosition(0, 0),
      worldModel(&Singleton<WorldState>::getInstance()),
      extraObstacle(Vector(0, 0), 0) {
  obstacles.reserve(8);
  ourPlayers.reserve(11);
  theirPlayers.reserve(11);
}

omniMidLevelSkill::~omniMidLevelSkill() = default;

Vector omniMidLevelSkill::ownPosition() const {
  return worldModel->me != nullptr ? ground(worldModel->me->position) : worldModel->myPosition;
}

Vector omniMidLevelSkill::ballPosition2D() const { return worldModel->ballPosition; }

Circle omniMidLevelSkill::playerCircle(const Player* p) {
  float spacing = ground(p->leftFoot.position).getDistanceTo(ground(p->rightFoot.position));
  return Circle(ground(p->position), spacing / 2);
}

Vector omniMidLevelSkill::pathPlanningtotarget(Vector target, float finalAngle, float approachFraction,
                                               bool ballObstacle, bool teammatesObstacles, bool opponentsObstacles,
                                               Circle extra) {
  myPosition = ownPosition();
  ballPosition = ballPosition2D();
  // Kept as members because mergeConnectedObstacles takes the flags and the extra circle from
  // there, not from arguments.
  ballIsObstacle = ballObstacle;
  teammatesAreObstacles = teammatesObstacles;
  opponentsAreObstacles = opponentsObstacles;
  extraObstacle = extra;
  Vector point = findaPath(target, finalAngle, approachFraction);
  discoverObstacle(point, ballObstacle, teammatesObstacles, opponentsObstacles, extra);
  return avoidObstacle(point);
}

// Crosses the line through the target along finalAngle with the perpendicular to the way, set
// approachFraction of the distance before the target. From (0, 0) to (10, 0) with fraction 0.3 the
// perpendicular is at x = 7; an arrival direction of 45 degrees meets it at (7, -3), from where
// the target lies straight ahead.
Vector omniMidLevelSkill::findaPath(Vector target, float finalAngle, float approachFraction) {
  Vector me = ownPosition();
  Vector approach = me + (target - me) * (1 - approachFraction);
  Line way(target, me);
  Line across = way.getPerpendicular(approach);
  Line arrival(target, finalAngle);
  Vector x = arrival.getIntersection(across);
  if (x.x == 1000000 && x.y == 1000000) {
    // The arrival line runs along the perpendicular and never meets it: take
    // the approach distance straight back along the arrival direction.
    float back = approachFraction * target.getDistanceTo(me);
    return target - Vector(back, finalAngle, POLAR);
  }
  Vector local = toLocal(x, target, finalAngle);
  // The point must lie behind the target as seen along the arrival direction. At 135 degrees the
  // lines of that example meet at (7, 3), past the target, so the point is mirrored to (13, -3).
  if (local.x >= 0) local.x = -local.x;
  return toField(local, target, finalAngle);
}

void omniMidLevelSkill::discoverObstacle(Vector point, bool ballObstacle, bool teammatesObstacles,
                                         bool opponentsObstacles, Circle extra) {
  collectObstacles(point, false, ballObstacle, teammatesObstacles, opponentsObstacles, extra);
  // Merging reads the first obstacle, so the list must not be empty.
  if (!obstacles.empty()) findConnectedObstacles();
}

bool omniMidLevelSkill::intersecsWithObstacle(Vector point, Vector centre, float radius) {
  return wayMeetsObstacle(ownPosition(), point, centre, radius);
}

Circle omniMidLevelSkill::findConnectedObstacles() { return mergeConnectedObstacles(kMergeWidening); }

// Works on the list left by the last discoverObstacle and looks at its first entry only.
// travelDirection has to be set before detourAround, which takes left and right from it.
Vector omniMidLevelSkill::avoidObstacle(Vector point) {
  ballPosition = ballPosition2D();
  myPosition = ownPosition();
  travelDirection = (point - myPosition).getDirection();
  nextPoint = point;
  if (obstacles.empty()) return point;
  currentObstacle = obstacles.front();
  // On the centre line (up to the rounding of the frame change): step to
  // the left, as on equal detour costs.
  return detourAround(currentObstacle, myPosition, point, kDetourClearance, 1e-4f);
}

void omniMidLevelSkill::collectObstacles(Vector point, bool seenFromBall, bool ballObstacle, bool teammatesObstacles,
                                         bool opponentsObstacles, Circle extra) {
  obstacles.clear();
  ballPosition = ballPosition2D();
  const Vector from = seenFromBall ? ballPosition : ownPosition();
  if (ballObstacle && wayMeetsObstacle(from, point, ballPosition, kBallRadius))
    obstacles.push_back(Circle(ballPosition, kBallRadius));
  if (extra.radius > 0 && wayMeetsObstacle(from, point, extra.center, extra.radius)) obstacles.push_back(extra);
  if (teammatesObstacles) {
    if (seenFromBall)
      sortourPlayersBasedonDistancetoBall();
    else
      sortourPlayersBasedonDistancetoMe();
    addFirstBlockingPlayer(ourPlayers, from, point);
  }
  if (opponentsObstacles) {
    if (seenFromBall)
      sortTheirPlayersBasedonDistancetoBall();
    else
      sortTheirPlayersBasedonDistancetoMe();
    addFirstBlockingPlayer(theirPlayers, from, point);
  }
  // The front entry is the one that gets merged and walked around, so the nearest centre must come
  // first.
  std::sort(obstacles.begin(), obstacles.end(), PointerCompare2{from});
}

// Needs the players sorted nearest first. It adds one at most; mergeConnectedObstacles goes
// through the whole list again for others that touch the first obstacle.
void omniMidLevelSkill::addFirstBlockingPlayer(const std::vector<Player*>& players, Vector from, Vector point) {
  for (Player* p : players) {
    Circle c = playerCircle(p);
    if (wayMeetsObstacle(from, point, c.center, c.radius)) {
      obstacles.push_back(c);
      return;
    }
  }
}

bool omniMidLevelSkill::wayMeetsObstacle(Vector from, Vector point, Vector centre, float radius) const {
  float heading = (point - from).getDirection();
  // A centre behind the start does not block, even when the start is inside the circle, because
  // the way leads away from it.
  if (toLocal(centre, from, heading).x < 0) return false;
  float enlarged = radius > 0 ? radius + obstacleMargin : 0;
  Circle e(centre, enlarged);
  Vector nearest = centre - (centre - from).normalize() * enlarged;
  // The look-ahead counts to the near edge: with 3 m and a ball grown to 0.4 m, centres up to 3.4
  // m away count. Inside a large circle that edge can be farther off than the limit, hence the
  // exception.
  if (from.getDistanceTo(nearest) > lookAheadDistance && !e.isInside(from)) return false;
  if (toLocal(centre, point, heading).x > enlarged) return false;
  Vector p1, p2;
  // The line has no ends; the checks above are what limits it to the stretch being walked.
  return Line(from, point).getCircleIntersectionPoints(e, &p1, &p2) > 0;
}

// Touching is tested against the first obstacle as it was, so a chain of circles is not followed
// beyond direct neighbours. Two players of radius 0.1 m standing 0.6 m apart each grow to 0.53 m
// and overlap; the merged circle sits midway with radius 0.3 + 0.53 - 0.43 = 0.4 m.
Circle omniMidLevelSkill::mergeConnectedObstacles(float widening) {
  const float widen = obstacleMargin + widening;
  Circle g(obstacles.front().center, obstacles.front().radius + widen);
  float minX = g.center.x, maxX = g.center.x, minY = g.center.y, maxY = g.center.y;
  float maxR = g.radius;
  auto take = [&](const Circle& w) {
    if (g.getIntersectionArea(w) <= 0) return;
    minX = std::min(minX, w.center.x);
    maxX = std::max(maxX, w.center.x);
    minY = std::min(minY, w.center.y);
    maxY = std::max(maxY, w.center.y);
    maxR = std::max(maxR, w.radius);
  };
  if (extraObstacle.radius > 0) take(extraObstacle);
  if (ballIsObstacle) take(Circle(ballPosition, obstacleMargin + kBallMergeRadius + widening));
  // Every listed player counts, whatever its confidence: a stale entry can
  // widen the obstacle, which only makes the detour wider.
  if (teammatesAreObstacles)
    for (Player* p : ourPlayers) take(Circle(ground(p->position), playerCircle(p).radius + widen));
  if (opponentsAreObstacles)
    for (Player* p : theirPlayers) take(Circle(ground(p->position), playerCircle(p).radius + widen));
  float diagonal = Vector(maxX - minX, maxY - minY).length();
  // Half the diagonal of the box around the centres plus the largest radius covers every circle
  // taken. The widening comes off again because detourAround adds the margin itself.
  Circle merged(Vector((minX + maxX) / 2, (minY + maxY) / 2), 0.5f * diagonal + maxR - widen);
  obstacles.front() = merged;
  return merged;
}

Vector omniMidLevelSkill::detourAround(Circle obstacle, Vector from, Vector point, float clearance,
                                       float sideTolerance) {
  Vector c = obstacle.center;
  float enlarged = obstacle.radius + obstacleMargin;
  Circle e(c, enlarged);
  if (e.isInside(from)) {
    Vector q = toLocal(from, c, travelDirection);
    float side = q.y < -sideTolerance ? -1.0f : 1.0f;
    // Keeps the forward position and goes sideways to the grown edge, on the side where the player
    // already is.
    nextPoint = toField(Vector(q.x, enlarged * side), c, travelDirection);
    return nextPoint;
  }
  float off = enlarged + clearance;
  Vector right = toField(Vector(0, -off), c, travelDirection);
  Vector left = toField(Vector(0, off), c, travelDirection);
  float costRight = from.getDistanceTo(right) + right.getDistanceTo(point);
  float costLeft = from.getDistanceTo(left) + left.getDistanceTo(point);
  nextPoint = costLeft > costRight ? right : left;
  return nextPoint;
}

Vector omniMidLevelSkill::correctPath(Vector point, bool ballObstacle, bool teammatesObstacles,
                                      bool opponentsObstacles, Circle extra) {
  discoverObstacle(point, ballObstacle, teammatesObstacles, opponentsObstacles, extra);
  return avoidObstacle(point);
}

// Rebuilds the list on each call, leaving out the own number and null entries. It holds plain
// pointers, which do not keep the players alive.
void omniMidLevelSkill::sortourPlayersBasedonDistancetoMe() {
  myPosition = ownPosition();
  ourPlayers.clear();
  for (auto it = worldModel->beginPlayers(); it != worldModel->endPlayers(); ++it)
    if (it->second != nullptr && it->first != worldModel->unum) ourPlayers.push_back(it->second);
  std::sort(ourPlayers.begin(), ourPlayers.end(), PointerCompare{myPosition});
}

void omniMidLevelSkill::sortTheirPlayersBasedonDistancetoMe() {
  myPosition = ownPosition();
  theirPlayers.clear();
  for (auto it = worldModel->beginOpponents(); it != worldModel->endOpponents(); ++it)
    if (it->second != nullptr) theirPlayers.push_back(it->second);
  std::sort(theirPlayers.begin(), theirPlayers.end(), PointerCompare{myPosition});
}

void omniMidLevelSkill::sortourPlayersBasedonDistancetoBall() {
  myPosition = ownPosition();
  ourPlayers.clear();
  for (auto it = worldModel->beginPlayers(); it != worldModel->endPlayers(); ++it)
    if (it->second != nullptr && it->first != worldModel->unum) ourPlayers.push_back(it->second);
  std::sort(ourPlayers.begin(), ourPlayers.end(), PointerCompareRelBall{ballPosition2D()});
}

void omniMidLevelSkill::sortTheirPlayersBasedonDistancetoBall() {
  theirPlayers.clear();
  for (auto it = worldModel->beginOpponents(); it != worldModel->endOpponents(); ++it)
    if (it->second != nullptr) theirPlayers.push_back(it->second);
  std::sort(theirPlayers.begin(), theirPlayers.end(), PointerCompareRelBall{ballPosition2D()});
}

// Uses myPosition as last stored, without refreshing it. From inside the circle the result is
// still the edge point on the player's side.
Vector omniMidLevelSkill::getClosestPointonObstacle(Circle obstacle) {
  return obstacle.center - (obstacle.center - myPosition).normalize() * obstacle.radius;
}

// Likewise relies on the stored ballPosition, which collectObstacles and avoidObstacle refresh.
Vector omniMidLevelSkill::getClosestPointonObstacleRelBall(Circle obstacle) {
  return obstacle.center - (obstacle.center - ballPosition).normalize() * obstacle.radius;
}
