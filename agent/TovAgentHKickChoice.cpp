// Who plays the ball, whether there is time for a kick, and the approach to
// the point a kick is made from.
#include <cmath>
#include <limits>

#include "agent/Actions.h"
#include "agent/TovAgentH.h"
#include "agent/omniMidLevelSkill.h"
#include "geometry/Angle.h"
#include "geometry/Singleton.h"
#include "skills/OmniWalkZMP.h"
#include "strategy/Strategy.h"
#include "world/Ball.h"
#include "world/GameState.h"
#include "world/Player.h"
#include "world/WorldState.h"

namespace agent {

namespace {

// Answers questions about the ball from the shared WorldState. doActiveBehavior3 ranks one player
// against the closest and fastest lists, while the slow and fast kick choices pass their own
// constants to raceWon, which compares arrival times. goToShootPointChallenge asks
// decideWhichBallTarget for a ball point, sets a stand point behind it and hands the planner's
// next point to pathController. checkFoul works apart from these and keeps its last position and a
// quiet time in function statics between calls.
Vector flat(const Player* p) { return p->position.to2d(); }

// Tests position alone, so a fallen teammate in the box still counts toward the crowd in
// doActiveBehavior3.
bool inOwnBox(Vector p) { return p.x < -13.2f && std::fabs(p.y) < 3; }

// A missing player counts as fallen, so doActiveBehavior3 treats an unknown rival for the ball as
// unable to play it.
bool hasFallen(const Player* p) { return p == nullptr || !p->isStanding() || p->position.z < 0.01f; }

// Is there time for a kick before the nearest opponent reaches the ball?
// The two kick choices differ only in these constants.
struct KickRace {
  // Applies to the time windows only: the ball must be farther than this from the opponent goal
  // for them to answer yes.
  float minGoalDistance;
  // Open intervals of game time, used while we trail; a time equal to either end does not count.
  float windows[2][2];
  bool slowModes;  // pass mode ours also answers yes
  // Time by which our arrival must beat the nearest opponent's.
  float margin;
};

// Shortcuts that answer yes come first; the arrival race is computed only when none of them
// applies.
bool raceWon(TovAgentH& a, Vector target, const KickRace& race) {
  WorldState& ws = Singleton<WorldState>::getInstance();
  const Vector B = ws.ball->position.to2d();
  const float t = ws.gameTime;
  const int mode = ws.gameState->playMode;

  if ((B - ws.opponentGoalCenter).length() > race.minGoalDistance &&
      ws.gameState->ourScore < ws.gameState->theirScore) {
    for (const auto& w : race.windows)
      if (t > w[0] && t < w[1]) return true;
  }
  if (mode == GameState::OUR_KICKOFF || mode == GameState::OUR_KICKIN || mode == GameState::OUR_CORNER_KICK ||
      mode == GameState::OUR_GOAL_KICK || (race.slowModes && mode == GameState::OUR_PASS))
    return true;
  // Asking has a side effect: either kick question can send the pass command from here.
  if (a.decideIfRequestPass()) {
    Singleton<Actions>::getInstance().PassCommand();
    return true;
  }

  // Adding the velocity once places the ball one second ahead, without any slowing down.
  const Vector P = B + ws.ball->velocity.to2d();
  const float k = (target - P).getDirection();
  const Player* me = ws.getMe();
  const float dMe = (flat(me) - P).length();
  float nearest = std::numeric_limits<float>::infinity();
  for (int i = 1; i <= 11; ++i) {
    const Player* o = ws.getOpponentPlayer(i);
    // Opponents with zero confidence are skipped; if that leaves none, nearest stays infinite and
    // the race is won.
    if (o == nullptr || o->confidence == 0) continue;
    const Vector q = flat(o);
    const float d = (q - P).length();
    // Right behind the ball on the kick line and farther than us: out of the way.
    if (std::fabs(GetNormalizeAngleDeg((q - P).getDirection() - k)) == 180 && d > dMe) continue;
    if (d < nearest) nearest = d;
  }
  if (std::isinf(nearest)) return true;
  const float e = GetNormalizeAngleDeg(me->orientation - k);
  // The opponent is taken to cover 0.7 per second, we 0.4 plus 1.5 seconds per 90 degrees of
  // turning. With nearest 3.5, e 60, dMe 0.8 and margin 1.5 this is 5 > 1 + 2 + 1.5, so yes; with
  // nearest 2.8 it is 4 and no.
  return nearest / 0.7f > std::fabs(e) * 1.5f / 90 + dMe / 0.4f + race.margin;
}

}  // namespace

// The first rule that fits decides, so the order of the checks is part of the result. More than
// one player can get a yes, for instance both F1 and F2 in open play.
bool TovAgentH::doActiveBehavior3(int n) {
  WorldState& ws = Singleton<WorldState>::getInstance();
  const int mode = ws.gameState->playMode;
  const Player* pn = ws.getTovariansPlayer(n);
  if (pn == nullptr) return false;
  // The taker of our restart leaves the ball to the others until one of them has touched it.
  if (n == ws.unum && restartTaker.barred()) return false;
  const Vector B = ws.ball->position.to2d();
  const Vector G = ws.opponentGoalCenter;
  const Vector O = ws.ownGoalCenter;
  const Vector Pn = flat(pn);
  const int N1 = ws.closestToBall[0], N2 = ws.secondClosestToBall[0];
  const float d1 = ws.closestToBallDistance[0], d2 = ws.secondClosestToBallDistance[0];
  const float e1 = ws.closestToBallDistance[1];
  const int F1 = ws.fastestToBall[0], F2 = ws.fastestToBall[1];

  if (mode != GameState::PLAY_ON && mode != GameState::OUR_PASS && mode != GameState::THEIR_PASS && n != F1 &&
      n != N1)
    return false;
  if (ws.setplayRunning) return false;
  // While goalDiff is negative late on, players within 10 of the ball all go for it, unless the
  // ball is deep in front of our own goal; then the later rules decide.
  if (ws.gameTime > 500 && ws.gameTime < 600 && strategy->goalDiff < 0) {
    if ((Pn - B).length() < 10 && !(B.x < -13 && std::fabs(B.y) < 3)) return true;
  }
  int crowd = 0;
  for (int i = 1; i <= 11; ++i) {
    const Player* t = ws.getTovariansPlayer(i);
    if (t != nullptr && inOwnBox(flat(t))) ++crowd;
  }
  // The count includes n. With more than two of ours in the box and the ball there too, only
  // players already inside may play it, so no one else joins them.
  if (crowd > 2 && std::fabs(B.y) < 3 && B.x < -13.2f) return inOwnBox(Pn);
  if (mode == GameState::OUR_GOAL_KICK) return n == 1;
  if (mode == GameState::THEIR_KICKOFF || mode == GameState::THEIR_KICKIN || mode == GameState::THEIR_CORNER_KICK ||
      mode == GameState::THEIR_GOAL_KICK || mode == GameState::THEIR_GOAL)
    return false;
  if (n == F1) return true;
  // The closest player yields to the fastest once that one is within 1 of the ball, but not when
  // the fastest is player 1.
  if (n == N1 && F1 != 1) {
    const Player* f1 = ws.getTovariansPlayer(F1);
    if (f1 != nullptr && (flat(f1) - B).length() < 1) return false;
  }
  // The range check on n must come before strategicPos is indexed.
  if ((Pn - B).length() < 0.5f && n >= 0 && n < static_cast<int>(strategy->strategicPos.size())) {
    const Vector home = strategy->strategicPos[n];
    if (home.x < -8 && std::fabs(home.y) < 1) return true;
  }
  if (n == F2) return true;
  if (n == N1) {
    const Player* p2 = ws.getTovariansPlayer(N2);
    if (strategy->goodOrientation(Pn, B, n == ws.unum).first) return true;
    if (d1 < 0.2f) return true;
    if (d1 < 0.4f && (Pn - G).length() > (B - G).length()) return true;
    // The null test must come first, because flat reads through the pointer.
    if (p2 == nullptr || !strategy->goodOrientation(flat(p2), B, false).first || hasFallen(p2)) return true;
    if (d2 >= e1 || N2 == 1 || d2 >= 1.5f) return true;
    // Here the second closest is well turned, standing, nearer than the closest opponent and
    // within 1.5. The closest keeps the ball only if it is at most 0.3 farther from our goal than
    // the ball is: with the ball at 6, a player at 6.2 plays and one at 6.5 leaves it.
    return (Pn - O).length() <= (B - O).length() + 0.3f;
  }
  if (n == N2) {
    const Player* p1 = ws.getTovariansPlayer(N1);
    if (p1 != nullptr && !strategy->goodOrientation(flat(p1), B, false).first && d1 > 0.8f &&
        strategy->goodOrientation(Pn, B, true).first)
      return true;
    // Otherwise the second closest takes over only when the closest is down or unknown.
    return hasFallen(p1);
  }
  return false;
}

bool TovAgentH::decideIfRequestPass() {
  WorldState& ws = Singleton<WorldState>::getInstance();
  const Vector B = ws.ball->position.to2d();
  // With no opponent known m stays 100, and the final m < 2 then refuses: a pass is asked for only
  // under pressure.
  float m = 100;
  for (int i = 1; i <= 11; ++i) {
    const Player* o = ws.getOpponentPlayer(i);
    if (o == nullptr || o->confidence == 0) continue;
    m = std::fmin(m, (flat(o) - B).length());
  }
  if (ws.gameState->playMode != GameState::PLAY_ON) return false;
  if (!(ws.gameTime > ws.passRequestBlockedUntil)) return false;
  // This and the next two limits are slightly looser than the stored ones. The negated form also
  // refuses when a value is NaN.
  if (!((flat(ws.getMe()) - B).length() < ws.passMaxOwnBallDistance + 0.15f)) return false;
  if (!(m > ws.passMinOpponentBallDistance - 0.25f)) return false;
  if (!(ws.ball->velocity.to2d().length() < ws.passMaxBallSpeed + 0.2f)) return false;
  if (!(B.x < 5)) return false;
  return m < 2;
}

bool TovAgentH::decideUseSlowKick(Vector target) {
  static const KickRace race{11, {{270, 300}, {570, 600}}, true, 1.5f};
  return raceWon(*this, target, race);
}

// Against the slow kick, the windows open 10 later but hold down to 2 from the goal, the race
// needs 0.5 less lead, and our pass mode is no yes by itself.
bool TovAgentH::decideUseFastKick(Vector target) {
  static const KickRace race{2, {{280, 300}, {580, 600}}, false, 1.0f};
  return raceWon(*this, target, race);
}

// Plans a straight run that joins a circle of radius r at a tangent point, from where the arc
// leads into K heading along w. K lies on the kick line, behind X, and one circle touches the line
// there from each side. Returns false and leaves the outputs untouched when neither circle is
// usable.
bool TovAgentH::decideUseSprintKick(float& heading, Vector& runPoint, bool& leftSide, Vector X, float behind) {
  WorldState& ws = Singleton<WorldState>::getInstance();
  const float r = 6.04f;
  const Vector M = flat(ws.getMe());
  const Vector w = unitVector(ws.opponentGoalCenter - X);
  const Vector K = X - w * behind;
  const Vector n(-w.y, w.x);
  const Vector C[2] = {K + n * r, K - n * r};
  bool usable[2] = {false, false};
  Vector T[2];
  for (int i = 0; i < 2; ++i) {
    const Vector v = M - C[i];
    const float d = v.length();
    // From inside or on the circle there is no tangent to run along, and further in the root below
    // would be of a negative number.
    if (!(d > r)) continue;
    const float q = r / d;
    const Vector perp(-v.y, v.x);
    const float side = i == 0 ? 1.0f : -1.0f;
    // Tangent point from M, with side picking the one whose arc runs toward the goal at K. For d =
    // 12.08, q is 0.5 and the offset is 0.25 v plus or minus 0.433 perp, of length 6.04.
    T[i] = C[i] + v * (q * q) + perp * (side * q * std::sqrt(1 - q * q));
    usable[i] = (T[i] - M).length() > 3;
  }
  int pick;
  if (usable[0] && usable[1])
    pick = (T[0] - M).length() < (T[1] - M).length() ? 0 : 1;
  else if (usable[0])
    pick = 0;
  else if (usable[1])
    pick = 1;
  else
    return false;
  heading = (T[pick] - M).getDirection();
  // Aims 3 past the tangent point on the same straight line.
  runPoint = T[pick] + unitVector(T[pick] - M) * 3;
  leftSide = pick == 0;
  return true;
}

Vector TovAgentH::decideWhichBallTarget() {
  WorldState& ws = Singleton<WorldState>::getInstance();
  const Vector R = ws.ball->finalPosition.to2d();
  const Vector B = ws.ball->position.to2d();
  const Player* me = ws.getMe();
  const Vector M = flat(me);
  float nearest = 100;
  for (int i = 1; i <= strategy->numPlayers; ++i) {
    const Player* o = ws.getOpponentPlayer(i);
    if (o != nullptr) nearest = std::fmin(nearest, (flat(o) - B).length());
  }
  const float tOpp = nearest / 0.7f;
  const float e = GetNormalizeAngleDeg((R - M).getDirection() - me->orientation);
  // Goes for the resting point R only if we get there before an opponent could reach the ball.
  // With nearest 3.5, e 30 and R 1.5 away, 5 > 0.5 + 3 + 1.25 picks R; at distance 2 the sum is
  // 5.75 and B is used.
  return tOpp > std::fabs(e) * 1.5f / 90 + 2 * (M - R).length() + 1.25f ? R : B;
}

void TovAgentH::goToShootPointChallenge(Vector target, Vector offset, float behind, bool teammatesAreObstacles,
                                        bool opponentsAreObstacles) {
  WorldState& ws = Singleton<WorldState>::getInstance();
  const Vector Bt = decideWhichBallTarget();
  const float k = (target - Bt).getDirection();
  const Vector M = flat(ws.getMe());
  // A positive offset.y shifts the stand point to the right of the kick line. For k = 0, behind
  // 0.2 and offset (0.05, 0.1), S is Bt + (-0.15, -0.1).
  const Vector S = Bt + rotatedVector(Vector(-behind, 0), k) + rotatedVector(Vector(offset.x, -offset.y), k);
  const float q = (Bt - M).length() > 2 ? 0.0f : 0.15f;
  // On the target side of the ball, the ball becomes an obstacle so that the path leads around it.
  const bool front = rotatedVector(M - Bt, -k).x > 0;
  const Vector next = omniMidLevel->pathPlanningtotarget(S, k, q, front, teammatesAreObstacles,
                                                         opponentsAreObstacles, Circle(Vector(0, 0), 0));
  // pathController caps this at 1, so the walk slows only over the last 0.9, and the added 0.1
  // keeps it from dying out short of S.
  const float speed = (M - S).length() + 0.1f;
  if ((S - M).length() > 0.1f)
    pathController(S, k, next, speed, true, 0, 0);
  else
    pathController(S, k, next, speed, false, 0, GetNormalizeAngleDeg(k));
}

Vector TovAgentH::calculateBestApproachPosition() {
  WorldState& ws = Singleton<WorldState>::getInstance();
  const Vector B = ws.ball->position.to2d();
  const Vector U = B + unitVector(ws.ownGoalCenter - B);
  const Vector V = B + unitVector(B - ws.opponentGoalCenter);
  float e = B.x / 10;
  e = e > 1 ? 1 : e < -1 ? 0 : (e + 1) / 2;
  float f = -strategy->mateOppDistanceDiff / 5;
  f = f > 1 ? 2 : f < -1 ? 0 : f + 1;
  const float w = e + f;
  // w runs from 0 to 3 and shifts the point from the side of our goal to the side away from
  // theirs. B.x = 5 gives e 0.75, mateOppDistanceDiff = -2.5 gives f 1.5, so V weighs 2.25 of 3.
  return (V * w + U * (3 - w)) / 3;
}

bool TovAgentH::checkVectorIntersection(Vector& p, Vector& r, Vector& q, Vector& s) {
  const float a = s.crossProduct(r);
  const Vector pq = p - q;
  if (a == 0) return pq.crossProduct(r) == 0;  // parallel: only on one line
  // u is the place along s from q, t the place along r from p; both in 0 to 1 means the segments
  // meet, ends included.
  const float u = pq.crossProduct(r) / a;
  const float t = pq.crossProduct(s) / a;
  return u >= 0 && u <= 1 && t >= 0 && t <= 1;
}

void TovAgentH::checkFoul() {
  WorldState& ws = Singleton<WorldState>::getInstance();
  if (ws.unum != 11) return;
  // After a foul the watch stays quiet for a second of clock time instead of
  // stalling the whole decision.
  static float quietUntil = -std::numeric_limits<float>::infinity();
  if (ws.clockTime < quietUntil) return;
  Behavior* c = currentBehavior;
  if (c != nullptr && c == goalieHockeyGround && c->finished()) {
    goalieHockeyGetUp->init();
    currentBehavior = goalieHockeyGetUp;
    c = currentBehavior;
  }
  if (c != nullptr && (c == goalieHockeyGround || c == goalieHockeyGetUp) && !c->finished()) return;
  if (c == nullptr || c != static_cast<Behavior*>(omniWalkZMP)) return;

  const Player* me = ws.getMe();
  const Vector M = flat(me);
  // Set on the first call that gets this far, which therefore returns at the next line.
  static Vector prevQ = M;
  if (M == prevQ) return;
  Vector s = (M - prevQ) / 0.06f;
  prevQ = M;
  const float ballDistance = (ws.ball->position.to2d() - M).length();
  if (s.length() < 0.3f || ballDistance < 0.1f || ballDistance > 1) return;

  const float o = me->orientation;
  Vector L = M + rotatedVector(Vector(0, 0.1f), o);
  Vector R = M - rotatedVector(Vector(0, 0.1f), o);
  const int n = strategy->numPlayers;
  for (int i = 1; i <= n; ++i) {
    const Player* opp = ws.getOpponentPlayer(i);
    if (opp == nullptr || !opp->seen) continue;
    const Vector Q = flat(opp);
    Vector v = opp->velocity.to2d();
    const float toBall = (Q - ws.ball->position.to2d()).length();
    if ((Q - M).length() > 0.5f || v.length() < 0.3f || toBall < 0.1f || toBall > 1) continue;
    Vector side[2] = {Q + rotatedVector(Vector(0, 0.1f), o), Q - rotatedVector(Vector(0, 0.1f), o)};
    // Each velocity stands for one second of travel; a hit is either of our side points crossing
    // the path of either of the opponent's.
    bool hit = false;
    for (Vector* mine : {&L, &R})
      for (Vector& theirs : side) hit = hit || checkVectorIntersection(*mine, s, theirs, v);
    if (hit) {
      quietUntil = ws.clockTime + 1;
      if (goalieHockeyGround != nullptr) goalieHockeyGround->init();
      return;
    }
  }
}

}  // namespace agent
