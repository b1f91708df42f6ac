// Per-cycle strategy: tactic and formation choice, strategic positions and
// the exchange of targets between field players.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "debug/Logger.h"
#include "geometry/Ray.h"
#include "geometry/Singleton.h"
#include "strategy/Strategy.h"
#include "world/GameConditions.h"
#include "world/GameState.h"
#include "world/WorldState.h"

namespace {

// Column of the tactic table: 1 for three or more behind, 2 for one or two behind, 3 for level, 4
// for one or two ahead, 5 for more.
int resultClass(int goalDiff) {
  if (goalDiff > 2) return 5;
  if (goalDiff > 0) return 4;
  if (goalDiff == 0) return 3;
  if (goalDiff >= -2) return 2;
  return 1;
}

// Whole seconds, truncated toward zero; a time no int can hold lies in no period.
int wholeSeconds(float t) {
  // The negated test also catches NaN; converting such a float to int would be undefined.
  if (!(t > -2.0e9f && t < 2.0e9f)) return std::numeric_limits<int>::min();
  return static_cast<int>(t);
}

bool kickOffSituation(int situation) {
  return situation == Strategy::OUR_KICKOFF_SITUATION || situation == Strategy::THEIR_KICKOFF_SITUATION;
}

int playMode() { return Singleton<WorldState>::getInstance().gameState->playMode; }

float clampf(float v, float lo, float hi) { return std::min(std::max(v, lo), hi); }

}  // namespace

// --- Per-cycle strategy ---------------------------------------------------------

void Strategy::DecideTactic(int time, int diff) {
  int r = resultClass(diff);
  int p = 1;
  for (int q = 1; q <= std::min(numPeriods, MAX_PERIODS); ++q) {
    // The last matching period wins where periods overlap, and period 1 stays when none covers the
    // time.
    if (periodStart[q] <= time && time <= periodEnd[q]) p = q;
  }
  tactic = tacticTable[p][opponent][r];
  deriveTacticOutputs();
}

// The order matters: the tactic selects the formation, the formation gives the positions, and the
// exchange compares those positions with where the teammates stand.
void Strategy::CallStrategy() {
  DecideTactic(wholeSeconds(gameTime), goalDiff);
  SBSPCalculate();
  DPRExchange();
}

// Bypasses the table; the choice lasts until DecideTactic runs again, which CallStrategy does on
// each call.
void Strategy::SetTactic(int t) {
  tactic = t;
  deriveTacticOutputs();
}

int Strategy::GamePace() {
  // Late means the last tenth of gameDuration: with 600, from just after 540. A level score with
  // the ball at x = 3 then gives 4 instead of 2.
  bool late = gameTime > 0.9 * gameDuration;
  bool ballAhead = ballPos.x > 0;
  if (goalDiff >= 3) return 3;
  if (goalDiff == 1) return late ? 0 : 1;
  if (goalDiff == 0) return late ? (ballAhead ? 4 : 1) : 2;
  if (goalDiff == -1) return late ? (ballAhead ? 4 : 3) : 2;
  return 2;  // 2 ahead, or 2 or more behind
}

void Strategy::SBSPPassChange() {}

void Strategy::DebugStrategy() {}

// --- Strategic positions ----------------------------------------------------------

void Strategy::SBSPCalculate() {
  const int mode = playMode();
  const Vector ball = tacSituationForms[tactic] ? ballSmoothed : ballSmoothedAlt;
  const int type = formationType[formation];
  for (int i = 1; i <= numPlayers; ++i) {
    // Kept for the smoothing below. A formation type other than 1 or 2 leaves the position
    // unchanged.
    const Vector prev = strategicPos[i];
    if (type == 1) {
      strategicPos[i] = SBSPPosition(formation, i, ball, playerWithBall);
    } else if (type == 2) {
      strategicPos[i] = SBSPDelaunayPosition(formation, i, ball, playerWithBall);
    }
    // The configured kick-off places passer and kicker where they beamed.
    if ((mode == GameState::OUR_KICKOFF || mode == GameState::THEIR_GOAL) && selectedSetPlay == 1) {
      // Repeated on each pass because pass i has just recomputed player i, who may be the passer
      // or the kicker.
      if (passerNumber >= 1 && passerNumber <= MAX_PLAYERS) {
        strategicPos[passerNumber] = Vector(passerBeam[0], passerBeam[1]);
      }
      if (kickerNumber >= 1 && kickerNumber <= MAX_PLAYERS) {
        strategicPos[kickerNumber] = Vector(kickerBeam[0], kickerBeam[1]);
      }
    }
    // In open play the target moves a fifth of the way per call: from x = 0 towards 5 it goes to
    // 1, then 1.8. The exchange swaps positions together with roles, so `prev` belongs to the role
    // the player now holds.
    if (mode == GameState::PLAY_ON) strategicPos[i] = prev * 0.8f + strategicPos[i] * 0.2f;
  }
}

Vector Strategy::SBSPDelaunayPosition(int f, int player, Vector ball, int withBall) {
  // At kick-off the lookup ignores the real ball; the next steps turn this point into (0.1, 0.05).
  if (kickOffSituation(situation)) ball = Vector(0.1f, 0);
  // Keeps the ball off the sample lines through the centre spot.
  if (std::fabs(ball.x) < 0.05f) ball.x = 0.05f;
  // Small negative values also become +0.05, so the ball changes side within this band.
  if (std::fabs(ball.y) < 0.05f) ball.y = 0.05f;
  ball = BallToInsideField(ball);

  const DelaunayTriangulation* dt = triangulation[f].get();
  if (!dt) {
    lastTriangle = nullptr;
    // Without a triangulation the player keeps the position it had.
    return strategicPos[player];
  }
  const rcsc::Vector2D q(ball.x, ball.y);
  const Triangle* t = dt->findTriangleContains(q);
  lastTriangle = t;
  // Samples are looked up by role, not by uniform number, so exchanged players take each other's
  // places.
  const int r = role[player];
  if (!t) {
    const DelaunayTriangulation::Vertex* v = dt->findNearestVertex(q);
    if (!v) return strategicPos[player];
    // With no containing triangle the nearest sample's place is returned directly, without the
    // adjustments further down.
    return samplePlayer[f][v->id() + 1][r];
  }

  int k[3];
  Vector place[3];
  for (int j = 0; j < 3; ++j) {
    k[j] = t->vertex(j)->id() + 1;
    place[j] = samplePlayer[f][k[j]][r];
  }
  if (withBall != 0) {
    for (const rcsc::formation::SampleData& record : ballHolderSamples[f]) {
      // Records for the current ball holder replace the default place at a triangle corner, but
      // only for roles they list; other roles and corners keep the default.
      if (record.playerWithBall != withBall) continue;
      for (int j = 0; j < 3; ++j) {
        if (record.sampleNumber != k[j]) continue;
        for (std::size_t n = 0; n < record.playerNumbers.size() && n < record.points.size(); ++n) {
          if (record.playerNumbers[n] == r) {
            place[j] = Vector(static_cast<float>(record.points[n].x), static_cast<float>(record.points[n].y));
          }
        }
      }
    }
  }
  for (int j = 0; j < 3; ++j) {
    // A ball exactly on a sample takes its place as stored and also skips the adjustments below.
    if (ball == sampleBall[f][k[j]]) return place[j];
  }

  Vector p = interpolate_2009(ball, sampleBall[f][k[0]], sampleBall[f][k[1]], sampleBall[f][k[2]], place[0],
                              place[1], place[2]);
  p = Position3DSpecific(f, player, p);
  p = PositionMaxMin(f, player, p);
  if (!kickOffSituation(situation)) p = AutomaticRefereeCarefulPosition(p, ball, withBall);
  // Player 1 gets a fixed spot in place of the interpolated one.
  if (player == 1) return Vector(-14.5f, 0);
  return p;
}

Vector Strategy::Position3DSpecific(int f, int player, Vector pos) {
  const int type = formationPlayerType[f][role[player]];
  // Types flagged behindBall stay at least 3% of the field length behind ballPos, which is 0.9 on
  // a 30 long field. This uses the ball input, not the ball passed to the position methods.
  if (behindBall[type] != 0) pos.x = std::min(pos.x, ballPos.x - 0.03f * fieldSize.x);
  while (situation == THEIR_KICKOFF_SITUATION && pos.getDistanceTo(Vector(0, 0)) < 2.4f) pos.x -= 0.1f;
  if (kickOffSituation(situation)) pos.x = std::min(pos.x, -0.5f);

  // Debugging marks only; the log is off in play.
  static const std::string colour("Gray");
  // From here on `pos` is only read, so the drawing has no effect on the result.
  const WorldState& ws = Singleton<WorldState>::getInstance();
  Logger& log = Singleton<Logger>::getInstance();
  const Vector ball = ws.ballPosition;
  const Vector goal = ws.ownGoalCenter;
  const Vector mark = ball + (goal - ball).normalize();
  log.LogDrawCircle(30, mark.x, mark.y, 0.1f, colour);
  log.LogDrawLine(30, ball.x, ball.y, goal.x, goal.y, colour);
  log.LogDrawCircle(30, pos.x, pos.y, 0.1f, colour);
  const Vector onRay = Ray(ball, goal).GetClosestPoint(pos);
  log.LogDrawCircle(30, onRay.x, onRay.y, 0.1f, colour);
  return pos;
}

Vector Strategy::SBSPPosition(int f, int player, Vector ball, int) {
  if (kickOffSituation(situation)) ball = Vector(0, 0);
  const int r = role[player];
  const int type = formationPlayerType[f][r];
  // The home place shifted by a share of the ball position: home (-5, 2), attraction (0.5, 0.3)
  // and ball (4, -2) give (-3, 1.4). At kick-off the ball counts as (0, 0), which leaves the home
  // place.
  Vector p(ball.x * attraction[type].x + formationHome[f][r].x, ball.y * attraction[type].y + formationHome[f][r].y);
  p = Position3DSpecific(f, player, p);
  p = PositionAreaAtt(f, player, p, ball);
  if (!kickOffSituation(situation)) p = AutomaticRefereeCarefulPosition(p, ball, 0);
  // The field limits come last here, so they win over the distance kept from the ball.
  return PositionMaxMin(f, player, p);
}

Vector Strategy::PositionAreaAtt(int, int, Vector p, Vector ball) {
  const float L = fieldSize.x, W = fieldSize.y;
  // Side compression.
  if (p.y > W / 4) p.y -= (p.y - W / 4) * 0.25f;
  // Takes off a quarter of what lies beyond W / 4. With W = 20, y = -8 becomes -7.25, the mirror
  // of the line above.
  if (p.y < -W / 4) p.y -= (p.y + W / 4) * 0.25f;
  // Narrower near either goal, less so with the ball out wide.
  const float c = 0.3f * (1 - std::fabs(ball.y) / (W / 2));
  // With L = 30 and the ball at y = 0, c is 0.3, so at x = 15 y shrinks to 1 - 0.5 - 0.3 = 0.2 of
  // itself. With the ball on the side line c is 0 and the factor is 0.5.
  if (p.x > L / 4) p.y *= 1 - 0.5f * (p.x - L / 4) / (L / 4) - c;
  if (p.x < -L / 4) p.y *= 1 - 0.4f * (p.x + L / 4) / (-L / 4) - c;
  return p;
}

Vector Strategy::PositionMaxMin(int, int, Vector pos) {
  // Only the rear end of x is limited here; the forward end is left to the other steps.
  pos.x = std::max(pos.x, -0.99f * fieldSize.x / 2);
  pos.y = clampf(pos.y, -0.99f * fieldSize.y / 2, 0.99f * fieldSize.y / 2);
  return pos;
}

Vector Strategy::AutomaticRefereeCarefulPosition(Vector pos, Vector ball, int) {
  // A place closer than 0.1 to the ball is pushed out along its own direction. The clamps follow
  // because the push may carry it over a limit.
  if (pos.getDistanceTo(ball) < 0.1f) pos = ball + (pos - ball).normalize() * 0.1f;
  const float beyondGoalLine = GameConditions().length / 2 + 0.1f;
  pos.x = clampf(pos.x, -beyondGoalLine, beyondGoalLine);
  pos.y = clampf(pos.y, -10.2f, 10.2f);
  return pos;
}

Vector Strategy::BallToInsideField(Vector p) {
  // A ball out of play is looked up at the nearest point of the field edge.
  p.x = clampf(p.x, -fieldSize.x / 2, fieldSize.x / 2);
  p.y = clampf(p.y, -fieldSize.y / 2, fieldSize.y / 2);
  return p;
}

Vector Strategy::Position2DSpecific(int, int, Vector pos) {
  // The offside line: the second-highest opponent, never behind the centre line.
  float first = 0, second = 0;
  for (int n = 1; n <= MAX_PLAYERS; ++n) {
    const float x = opponentPos[n].x;
    if (x > first) {
      // The old highest moves down to second before it is overwritten: 12, 7, 9 ends with 12 and
      // 9.
      second = first;
      first = x;
    } else if (x > second) {
      second = x;
    }
  }
  // The limit is 0.5 behind the farther forward of that opponent and the ball: with 9 and a ball
  // at 4, x stays at or below 8.5.
  pos.x = std::min(pos.x, std::max(second, ballPos.x) - 0.5f);
  if (situation == THEIR_GOAL_KICK_SITUATION && ballPos.x > 0) {
    pos.x = std::min(pos.x, ballPos.x - 0.5f);
    pos.x = std::min(pos.x, 35.0f);
  } else {
    while (situation == THEIR_KICKOFF_SITUATION && pos.getDistanceTo(Vector(0, 0)) < 9.1f) pos.x -= 0.5f;
    if (kickOffSituation(situation)) pos.x = std::min(pos.x, -0.7f);
  }
  return pos;
}

Vector Strategy::PositionMRSpecific(int, int, Vector pos) { return pos; }

void Strategy::Position3DBlockOppAdjustment(Vector pos) {
  const WorldState& ws = Singleton<WorldState>::getInstance();
  // The start value stands in for a distance when nobody is nearer, for instance when no teammate
  // is available.
  float nearestOpponent = 100, nearestMate = 100;
  for (int n = 1; n <= MAX_PLAYERS; ++n) {
    nearestOpponent = std::min(nearestOpponent, pos.getDistanceTo(opponentPos[n]));
    if (const Player* mate = ws.getTovariansPlayer(n)) {
      nearestMate = std::min(nearestMate, pos.getDistanceTo(mate->position.to2d()));
    }
  }
  // Positive when an opponent is nearer to `pos` than any teammate. With no teammate and an
  // opponent at 3, the difference 97 is cut to 10.
  mateOppDistanceDiff = clampf(nearestMate - nearestOpponent, -10, 10);
}

// Computes a place straight from the ball, the goals and the opponents, with one rule per role and
// no formation table. The limits after the switch apply to the result of whichever rule ran.
Vector Strategy::SBSPNew(int, int player, Vector ball, int) {
  const WorldState& ws = Singleton<WorldState>::getInstance();
  const Vector B = ws.ballPosition;
  const Vector G = ws.ownGoalCenter;
  const Vector H = ws.opponentGoalCenter;
  // Half the distance from the ball to our goal; it spreads roles 5, 6, 9 and 10 wider as the ball
  // moves away from it.
  const float u = 0.5f * B.getDistanceTo(G);
  // The point at distance d from the ball in the direction of x.
  auto toward = [&B](Vector x, float d) { return B + (x - B).normalize() * d; };
  const float ax = ball.x, ay = ball.y;
  const int r = role[player];

  Vector p(0, 0);
  switch (r) {
    case 1:
      p = Vector(-14.5f, 0);
      break;
    case 2:
    case 3: {
      // Unmarked places for roles 2 and 3: with the ball at (0, 0) they are (-10, 1) and (-10,
      // -1).
      Vector d1(0.5f * ax - 10, 1 + 0.25f * ay), d2(ax / 1.5f - 10, 0.25f * ay - 1);
      // The two opponents nearest to our goal.
      Vector o1(0, 0), o2(0, 0);
      float e1 = 50, e2 = 50;
      for (int n = 1; n <= MAX_PLAYERS; ++n) {
        const Player* opp = ws.getOpponentPlayer(n);
        if (!opp) continue;
        const Vector o = opp->position.to2d();
        const float e = o.getDistanceTo(G);
        if (e < e1) {
          // The former nearest becomes the second nearest, so its values must move before they are
          // replaced.
          e2 = e1;
          o2 = o1;
          e1 = e;
          o1 = o;
        } else if (e < e2) {
          e2 = e;
          o2 = o;
        }
      }
      Vector m1 = o2, m2 = o1;
      // Pairs the two opponents with the two places so that the summed distance is smaller. Both
      // roles run the same comparison, and with the same inputs they take different opponents.
      if (o2.getDistanceTo(d1) + o1.getDistanceTo(d2) > o1.getDistanceTo(d1) + o2.getDistanceTo(d2)) {
        m1 = o1;
        m2 = o2;
      }
      // Weight of marking: 0 with the ball within 5 of our goal, 0.4 at 9, and at most 0.8 from 13
      // on. Near our goal the two therefore hold their basic places.
      const float w = clampf((B.getDistanceTo(G) - 5) / 10, 0, 0.8f);
      // The marker aims one unit to the own-goal side of its opponent in x.
      p = r == 2 ? d1 * (1 - w) + (m1 + Vector(-1, 0)) * w : d2 * (1 - w) + (m2 + Vector(-1, 0)) * w;
      p.x = std::max(p.x, -14.5f);
      break;
    }
    case 4:
      p = toward(G, 1.5f);
      p.x = std::min(p.x, 12.0f);
      break;
    case 5:
      // The aim point lies 0.5 + u to the side of our goal, so with the ball 20 away it is 10.5
      // off centre. Role 6 mirrors this to the other side.
      p = toward(G + Vector(0, -0.5f - u), 1.3f);
      p.x = std::min(p.x, 13.0f);
      break;
    case 6:
      p = toward(G + Vector(0, 0.5f + u), 1.6f);
      p.x = std::min(p.x, 13.0f);
      break;
    case 7:
      p = toward(G, 0.5f);
      break;
    case 8:
      // Just behind the ball on the line from the opponent goal.
      p = B + (B - H).normalize() * 0.8f;
      break;
    case 9:
      p = toward(G + Vector(0, -0.5f - 0.5f * u), 3.3f);
      p.x = std::min(p.x, 10.0f);
      break;
    case 10:
      p = toward(G + Vector(0, 0.5f + 0.5f * u), 3.6f);
      p.x = std::min(p.x, 10.0f);
      break;
    case 11:
      // Stays ahead of the ball until x = 12: ball x 0 gives 4, and 9 gives 10. In y it takes the
      // side opposite the ball, at most 1 from the middle.
      p = Vector((ax + 6) / 1.5f, clampf(-0.5f * ay, -1, 1));
      break;
    default:
      break;
  }

  const GameConditions pitch;
  p.x = std::max(p.x, -pitch.length / 2);
  p.y = clampf(p.y, -pitch.width / 2, pitch.width / 2);

  // Keep out of the opponent goal.
  if (p.x > 14.5f) p.x = 14.5f;
  // The closer to the middle in y, the farther back the limit: (14.2, 1.2) goes to x = 13.2, while
  // (14.2, 1.8) goes to x = 14.
  if (p.x > 13 && std::fabs(p.y) < 1) {
    p.x = 13;
  } else if (p.x > 13.5f) {
    if (std::fabs(p.y) < 1.3f) {
      p.x = 13.2f;
    } else if (std::fabs(p.y) < 1.5f) {
      p.x = 13.5f;
    } else if (p.x > 14 && std::fabs(p.y) < 2) {
      p.x = 14;
    }
  }

  // Only the keeper and the markers stand in our goal area.
  if (r != 1 && r != 2 && r != 3 && p.x < -13 && std::fabs(p.y) < 3.2f) {
    // Leaves the area by the nearer edge: (-13.5, 1) is 0.5 from the front and moves to x = -13,
    // while (-14, 3) is 0.2 from the side and moves to y = 3.2.
    if (3.2f - std::fabs(p.y) > std::fabs(-13 - p.x)) {
      p.x = -13;
    } else {
      p.y = p.y > 0 ? 3.2f : -3.2f;
    }
  }
  return p;
}

// --- Role exchange ----------------------------------------------------------------

void Strategy::ResetPositioning() {
  Vector temp[MAX_PLAYERS + 1];
  // Hands each position to the player whose number equals the role it was computed for. This needs
  // `role` to be a permutation of 1 to 11, which the constructor sets up and the pairwise swaps
  // preserve.
  for (int n = 1; n <= MAX_PLAYERS; ++n) temp[role[n]] = strategicPos[n];
  for (int n = 1; n <= MAX_PLAYERS; ++n) {
    strategicPos[n] = temp[n];
    role[n] = n;
  }
}

void Strategy::DPRExchange() {
  switch (situation) {
    case 3:
    case 4:
    case 5:
    case 7:
    case 9:
    case 11:
    case 13:
    case 15:
      // The positions were just computed with the exchanged roles, so they move back along with
      // the role numbers.
      ResetPositioning();
      return;
    default:
      break;
  }
  // The goalkeeper keeps its place: pairs start at player 2.
  for (int pass = 0; pass < 3; ++pass) {
    // Repeated passes let a swap open up a better one for a pair already compared.
    for (int a = 2; a <= numPlayers - 1; ++a) {
      for (int b = a + 1; b <= numPlayers; ++b) {
        const float da = teammatePos[a].getDistanceTo(strategicPos[a]);
        const float db = teammatePos[b].getDistanceTo(strategicPos[b]);
        const float xa = teammatePos[a].getDistanceTo(strategicPos[b]);
        const float xb = teammatePos[b].getDistanceTo(strategicPos[a]);
        const float now = da * da + db * db;
        const float swapped = xa * xa + xb * xb;
        // Swaps only when the sum of squared distances drops by more than 0.5, so near ties do not
        // flip back and forth: 8.4 against 8 stays, 8.6 against 8 swaps.
        if (static_cast<double>(now) - 0.5 > static_cast<double>(swapped)) {
          std::swap(strategicPos[a], strategicPos[b]);
          // The role must move with the position, because the next calculation looks places up by
          // role.
          std::swap(role[a], role[b]);
        }
      }
    }
  }
}
