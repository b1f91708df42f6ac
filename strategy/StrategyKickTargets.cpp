// Kick-target evaluation: zone-dependent kick directions, where a kick line
// leaves the pitch, and scores for a kick from the ball to a target.
#include <algorithm>
#include <cmath>

#include "geometry/Line.h"
#include "geometry/Singleton.h"
#include "strategy/Strategy.h"
#include "world/GameState.h"
#include "world/WorldState.h"

namespace {

// Judges kick directions and targets by where the ball would go. goodOrientation looks the target
// up in a table of pitch zones with allowed angle ranges, and LineIsGoalOrOut tells whether a kick
// line ends in a goal, leaves the pitch or stays inside. The functions ending in 19 rate flux,
// safety and ease on a scale of roughly 0 to 1; evaluate19 forms their weighted mean, and
// evaluateKickTargets19 runs it over a grid and keeps the best point. Field sizes and flux come
// from Strategy members, play mode and player positions from the WorldState singleton.
struct Zone {
  float xLow, xHigh, yLow, yHigh;  // lower bounds included, upper excluded
  float angleLow, angleHigh;       // both excluded
};

// Marks an open side of a zone. inZone compares with it for equality, so the table has to use this
// very constant.
constexpr float kInf = 1e30f;

// Kick directions that suit where the ball will be played from, by zone.
const Zone kZones[] = {
    {-kInf, -9, -kInf, -4.5f, 0, 35},  {-kInf, -9, -4.5f, -1.5f, -65, 20}, {-kInf, -9, -1.5f, 0.3f, -70, 50},
    {-kInf, -9, 0.3f, 1.5f, -50, 70},  {-kInf, -9, 1.5f, 4.5f, -20, 65},   {-kInf, -9, 4.5f, kInf, -35, 0},
    {-9, 4, -kInf, -4.5f, 0, 45},      {-9, 4, -4.5f, 4.5f, -50, 50},      {-9, 4, 4.5f, kInf, -45, 0},
    {4, 11, -kInf, -4.5f, 30, 80},     {4, 11, -4.5f, -1.3f, 20, 60},      {4, 11, -1.3f, 1.3f, -30, 30},
    {4, 11, 1.3f, 4.5f, -60, -20},     {4, 11, 4.5f, kInf, -80, -30},
};

// Half-open edges put a point on a shared border into one zone: (5, 1.3) belongs to the zone from
// 1.3 to 4.5, not to the one that ends at 1.3.
bool inZone(const Zone& z, Vector p) {
  return (z.xLow == -kInf || p.x >= z.xLow) && p.x < z.xHigh && (z.yLow == -kInf || p.y >= z.yLow) &&
         (z.yHigh == kInf || p.y < z.yHigh);
}

Line verticalLine(float x) { return Line(Vector(x, 0), Vector(x, 1)); }
Line horizontalLine(float y) { return Line(Vector(0, y), Vector(1, y)); }

int targetsPlayMode() { return Singleton<WorldState>::getInstance().gameState->playMode; }

}  // namespace

std::pair<bool, float> Strategy::goodOrientation(Vector from, Vector to, bool useHeading) {
  const WorldState& ws = Singleton<WorldState>::getInstance();
  float angle = GetNormalizeAngleDeg((to - from).getDirection());
  // The heading replaces the kick direction both in the test and in the returned value, while the
  // zone is still picked by the target. It is compared as it stands, so it must use the same -180
  // to 180 range as the table.
  if (useHeading && ws.ballInLine) angle = ws.myOrientation;
  for (const Zone& z : kZones) {
    if (inZone(z, to)) return {angle > z.angleLow && angle < z.angleHigh, angle};
  }
  // Reached for targets at x = 11 or beyond, which no zone covers; no direction counts as good
  // there.
  return {false, angle};
}

// Returns 0 for a target inside, 3 for a shot into the opponent goal during PLAY_ON, -3 for that
// shot in another play mode or for a ball into the own goal, and -2 for other ways out. crossPoint
// stays (0, 0) when the result is 0. End lines are tested before side lines, so a target past a
// corner counts as crossing the end line.
int Strategy::LineIsGoalOrOut(Vector a, Vector b, Vector& ownGoalPoint, Vector& oppGoalPoint, Vector& crossPoint) {
  ownGoalPoint = oppGoalPoint = crossPoint = Vector(0, 0);
  const float L = fieldSize.x, W = fieldSize.y, GW = goalWidth;
  const Line kick(a, b);
  // On a 30 m field, targets beyond 14.7 are handled here but need x above 15 to count as a goal,
  // so one at 14.8 in front of the goal gives -2.
  if (b.x > 0.49f * L) {
    const Vector i = kick.getIntersection(verticalLine(L / 2));
    oppGoalPoint = crossPoint = i;
    const float iy = std::fabs(i.y);
    // With a goal width of 2 the crossing must lie within 0.6 of the middle, or within 0.8 if the
    // kick starts less than 1 from the middle axis.
    if (b.x > L / 2 && b.x > i.x && (iy < 0.3f * GW || (iy < 0.4f * GW && std::fabs(a.y) < 0.5f * GW))) {
      return targetsPlayMode() == GameState::PLAY_ON ? 3 : -3;
    }
    return -2;
  }
  if (b.x < -L / 2) {
    const Vector i = kick.getIntersection(verticalLine(-L / 2));
    ownGoalPoint = crossPoint = i;
    // The limit of 0.75 goal widths reaches past the posts at 0.5, so a near miss at the own end
    // is rated like an own goal.
    return (b.x < i.x && std::fabs(i.y) < 0.75f * GW) ? -3 : -2;
  }
  // For a width of 20, targets past 9.5 count as out, while the crossing is taken at 9.9, still
  // inside the side line.
  if (b.y > 0.475f * W) {
    crossPoint = kick.getIntersection(horizontalLine(0.495f * W));
    return -2;
  }
  if (b.y < -0.475f * W) {
    crossPoint = kick.getIntersection(horizontalLine(-0.495f * W));
    return -2;
  }
  return 0;
}

float Strategy::evaluateFlux19(Vector a, Vector b) {
  const Line kick(a, b);
  if (b.x > 14.5f) {
    const Vector i = kick.getIntersection(verticalLine(14.5f));
    const float iy = std::fabs(i.y);
    if (b.x > i.x && targetsPlayMode() == GameState::PLAY_ON && (iy < 0.6f || (iy < 0.8f && std::fabs(a.y) < 1))) {
      return 1;
    }
    // Leaving the pitch costs a quarter of the scale: flux 20 gives 0.35 here, against 0.6 for a
    // target inside.
    return (CalculateFlux(flux, i) + 50) / 200;
  }
  if (b.x < -14.5f) {
    const Vector i = kick.getIntersection(verticalLine(-14.5f));
    if (i.x > b.x && std::fabs(i.y) < 1.5f) return 0;
    return (CalculateFlux(flux, i) + 50) / 200;
  }
  if (std::fabs(b.y) > 9.5f) {
    const Vector i = kick.getIntersection(horizontalLine(b.y > 0 ? 9.5f : -9.5f));
    return (CalculateFlux(flux, i) + 50) / 200;
  }
  return (CalculateFlux(flux, b) + 100) / 200;
}

float Strategy::evaluateSafe19(Vector a, Vector b) {
  if (numPlayers <= 0) return 0.5f;
  const WorldState& ws = Singleton<WorldState>::getInstance();
  const Line kick(a, b);
  const float kickLength = a.getDistanceTo(b);
  float mate = 1, opponentNearTarget = 1, opponentOnLine = 1;
  for (int n = 1; n <= numPlayers; ++n) {
    const Player* p = ws.getTovariansPlayer(n);
    if (!p) continue;
    mate = std::min(mate, std::min(6.0f, p->position.to2d().getDistanceTo(b) - 0.2f) / 6);
  }
  for (int n = 1; n <= numPlayers; ++n) {
    const Player* p = ws.getOpponentPlayer(n);
    if (!p) continue;
    const Vector opp = p->position.to2d();
    const Vector foot = kick.getPointOnLineClosestTo(opp);
    float offLine = std::min(1.0f, opp.getDistanceTo(foot));
    if (a.getDistanceTo(foot) > kickLength + 1) offLine = 1;
    const float toTarget = opp.getDistanceTo(b);
    if (toTarget <= kickLength) opponentOnLine = std::min(opponentOnLine, offLine);
    opponentNearTarget = std::min(opponentNearTarget, std::min(3.0f, toTarget - 0.2f) / 3);
  }
  // The team-mate term counts double. A nearest mate 3.2 m from the target gives mate 0.5; with
  // both opponent terms at 0.5 the result is (1 + 0.5 + 0.5) / 4 = 0.5. With no player known it is
  // also 0.5, matching the early return.
  return (2 * (1 - mate) + opponentNearTarget + opponentOnLine) / 4;
}

float Strategy::evaluateEasy19(Vector me, Vector ball, Vector target) {
  const float d = std::min(3.0f, ball.getDistanceTo(me));
  const float turn = std::fabs(GetNormalizeAngleDeg(GetNormalizeAngleDeg((target - ball).getDirection()) -
                                                    GetNormalizeAngleDeg((ball - me).getDirection())));
  // The tolerated turn grows with the distance, up to 180 degrees at 3 m. At 1 m a 30 degree turn
  // uses half of the 60 allowed, so the result is (0.5 + 0.667) / 2 = 0.58.
  const float limit = 60 * d;
  // Standing on the ball, any turn costs the whole turn part (its limit as d goes to 0).
  const float turnPart = limit > 0 ? 1 - std::min(limit, turn) / limit : 0.0f;
  return (turnPart + (1 - d / 3)) / 2;
}

float Strategy::evaluate19(Vector me, Vector ball, Vector target, float weightFlux, float weightSafe,
                           float weightEasy) {
  const float sum = weightFlux + weightSafe + weightEasy;
  if (sum == 0) return 0;
  return (weightFlux * evaluateFlux19(ball, target) + weightSafe * evaluateSafe19(ball, target) +
          weightEasy * evaluateEasy19(me, ball, target)) /
         sum;
}

Vector Strategy::evaluateKickTargets19(Vector me, float minDist, float maxDist, float step, float xMin, float xMax,
                                       float yMin, float yMax, float weightFlux, float weightSafe,
                                       float weightEasy) {
  WorldState& ws = Singleton<WorldState>::getInstance();
  // Scoring runs on the shared instance, so its flux and numPlayers count, not those of this
  // object.
  Strategy& shared = Singleton<Strategy>::getInstance();
  const Vector ball = ws.ballPosition;
  const Vector rest = ws.ballEstimator.estimatedFinalPosAway().to2d();
  Vector best(0, 0);
  float bestScore = -1000000;
  if (xMax < xMin || yMax < yMin) return best;
  if (!(step > 0)) return best;
  // A step too small to move a coordinate would never end the search.
  for (float x = xMin; x <= xMax; x += step) {
    for (float y = yMin; y <= yMax; y += step) {
      const Vector t(x, y);
      // The distance limits apply from where the ball is expected to come to rest, although the
      // score is computed from its present position.
      const float d = t.getDistanceTo(rest);
      if (d >= minDist && d <= maxDist) {
        const float score = shared.evaluate19(me, ball, t, weightFlux, weightSafe, weightEasy);
        // A strict comparison keeps the first of equal scores, the one with the lowest x and then
        // the lowest y. If no point is in range, (0, 0) is returned, which looks the same as a
        // real target there.
        if (score > bestScore) {
          best = t;
          bestScore = score;
        }
      }
      if (y + step == y) break;
    }
    if (x + step == x) break;
  }
  return best;
}

float Strategy::CalculateFluxDir(Vector p) {
  float best = -100, direction = 0;
  for (int k = 0; k < 36; ++k) {
    const float angle = 10.0f * k;
    // Samples a circle of a twentieth of the field length, 1.5 m on a 30 m field. The returned
    // angle runs from 0 to 350 and is not normalised; ties keep the smaller angle.
    const Vector q = p + Vector(fieldSize.x / 20, GetNormalizeAngleDeg(angle), POLAR);
    const float value = CalculateFlux(flux, q);
    if (value > best) {
      best = value;
      direction = angle;
    }
  }
  return direction;
}
