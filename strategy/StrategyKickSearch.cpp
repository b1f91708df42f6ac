// Older kick-target search: flux, safety and ease scores, and a candidate
// memory around the ball that is low-pass filtered over calls.
#include <algorithm>
#include <cmath>

#include "geometry/Angle.h"
#include "geometry/Line.h"
#include "geometry/Singleton.h"
#include "strategy/Strategy.h"
#include "world/GameState.h"
#include "world/WorldState.h"
#include "world/GameConditions.h"

namespace {

// Scores kick targets and keeps a chosen target that moves smoothly from call to call.
// calculateTarget takes its candidates from team-mates, goal points and three rings around the
// ball, gives a fixed low score to kick lines that leave the pitch, and rates the others by flux,
// safety and ease. Scores and points are blended into candidateScore and candidatePoint, so a
// result depends on earlier calls as well as on the arguments. The chosen point is stored in
// lastKickTarget, where the next call starts, and is published in the world state.
const Vector kGoalAim(GameConditions().length / 2, 0);

Vector unitToward(Vector from, Vector to) {
  Vector d = to - from;
  const float len = d.length();
  // Points closer than 1e-6 give the zero vector instead of a division by zero, so a caller that
  // adds a step stays where it is.
  return len > 1e-6f ? d / len : Vector(0, 0);
}

}  // namespace

Vector Strategy::calculate_pos_goal(int kind, Vector) {
  const WorldState& ws = Singleton<WorldState>::getInstance();
  if (kind == 0 && ws.gameState->playMode == GameState::PLAY_ON) return Vector(15.2f, 0);
  return Vector(13.5f, 0);
}

Vector Strategy::calculate_pos_player(int n) {
  // Numbers above 11 name the same team-mates again, one metre further on.
  const int mate = n <= 11 ? n : n - 11;
  const float step = n <= 11 ? 1.0f : 2.0f;
  // Slot 0 is not used for a player, and a number past the end of teammatePos yields the origin.
  // For example, n = 14 asks for slot 3 with a 2 m step.
  if (mate < 1 || mate >= static_cast<int>(teammatePos.size())) return Vector(0, 0);
  const Vector p = teammatePos[mate];
  return p + unitToward(p, kGoalAim) * step;
}

float Strategy::evaluateFlux(Vector, Vector a, Vector b) {
  const float fa = CalculateFlux(flux, a) / 5;
  Vector ownGoal, oppGoal, cross;
  const int outcome = LineIsGoalOrOut(a, b, ownGoal, oppGoal, cross);
  // Pulled one percent toward the origin so that flux is sampled just short of the crossing: (15,
  // 2) becomes (14.85, 1.98).
  const Vector inside = cross * 0.99f;
  float x;
  switch (outcome) {
    case 0: x = CalculateFlux(flux, b) / 5; break;
    case 3: x = CalculateFlux(flux, inside) / 5 + 6; break;
    case -3: x = CalculateFlux(flux, inside) / 5 - 6; break;
    default: x = CalculateFlux(flux, inside) / 5 - 4; break;
  }
  // The gain in flux from a to b, shifted by 2: flux 50 at a and 60 at an inside target give 12 +
  // 2 - 10 = 4.
  return x + 2 - fa;
}

// Averages a lane part s and a receiver part e, both at most 5. The receiver is the team-mate
// nearest to b, or 0 if nobody qualifies. opponentPos is indexed up to a bound taken from
// teammatePos, so it must be at least as long.
float Strategy::calculateSafety(Vector a, Vector b, int& receiver) {
  float s = 5, dMate = 100, dOpp = 100;
  receiver = 0;
  const Line kick(a, b);
  const float kickLength = a.getDistanceTo(b);
  const int last = std::min(numPlayers, static_cast<int>(teammatePos.size()) - 1);
  for (int n = 1; n <= last; ++n) {
    const float dm = teammatePos[n].getDistanceTo(b);
    // The kicker only counts as its own receiver when it already stands near the target.
    if (dm < dMate && (dm < 3.1f || n != myNumber)) {
      receiver = n;
      dMate = dm;
    }
    const Vector o = opponentPos[n];
    const Vector foot = kick.getPointOnLineClosestTo(o);
    float dl = o.getDistanceTo(foot);
    // The foot lies on the endless line, so one more than 1 m beyond the kick's length gets a
    // distance that costs nothing.
    if (a.getDistanceTo(foot) > kickLength + 1) dl = 20;
    const float dob = o.getDistanceTo(b);
    // Costs 5 points per metre inside a 2.2 m corridor: an opponent 1.8 m off the line takes 2,
    // one at 1.2 m takes 5.
    if (dob <= kickLength) s -= std::min(10.0f, std::max(0.0f, (2.2f - dl) * 5));
    dOpp = std::min(dOpp, dob);
  }
  s = std::max(0.0f, s);
  float e = std::min(5.0f, std::max(0.0f, dOpp - dMate));
  const GameConditions pitch;
  if (a.x > pitch.length / 2) {
    e = -1;
  } else if (std::fabs(a.y) > pitch.width / 2 || a.x < -pitch.length / 2) {
    e = -2;
  }
  return (s + e) / 2;
}

float Strategy::evaluateSafe(Vector, Vector a, Vector b, int& receiver) { return calculateSafety(a, b, receiver); }

float Strategy::evaluateEasy(Vector me, Vector ball, Vector target) {
  static const float kLimits[4][4] = {
      {15.1f, 25.1f, 35.1f, 45.1f},
      {20.1f, 30.1f, 45.1f, 60.1f},
      {30.1f, 60.1f, 90.1f, 120.1f},
      {45.1f, 89.1f, 120.1f, 150.1f},
  };
  const float d = ball.getDistanceTo(me);
  // Normalising the difference keeps a turn across the 180 degree seam small. At 0.4 m from the
  // ball a 20 degree turn passes the second limit of row 0 and scores 4.
  const float turn = std::fabs(GetNormalizeAngleDeg((target - ball).getDirection() - (ball - me).getDirection()));
  const int row = d < 0.5f ? 0 : d < 1 ? 1 : d < 2 ? 2 : 3;
  for (int c = 0; c < 4; ++c) {
    if (turn < kLimits[row][c]) return static_cast<float>(5 - c);
  }
  return 0;
}

float Strategy::evaluate(Vector me, Vector ball, Vector target, int& receiver) {
  return wFlux * evaluateFlux(me, ball, target) + wSafe * calculateSafety(ball, target, receiver) +
         wEasy * evaluateEasy(me, ball, target);
}

// One call scores 36 directions x 4 rings = 144 candidates, each with a loop
// over all players; it is not meant to run every cycle.
Vector Strategy::calculateTarget(Vector me, Vector ball) {
  static int pl = 9;
  WorldState& ws = Singleton<WorldState>::getInstance();
  const float d = me.getDistanceTo(ball);
  int recv = 9;
  Vector bestPoint = lastKickTarget;
  float best = -100;

  ball.x = std::max(-14.99f, std::min(14.99f, ball.x));
  ball.y = std::max(-9.99f, std::min(9.99f, ball.y));

  if (bestKickScore > 10 || bestKickScore < -5) bestKickScore = -5;

  const int unum = ws.unum;
  const float nearRing = unum > 4 ? 4.5f : 8.0f;
  const float farRing = unum <= 2 ? 18.0f : unum <= 4 ? 19.0f : 20.0f;
  for (int j = 0; j < 36; ++j) {
    const float rad = Deg2Rad(static_cast<float>(10 * j));
    const Vector u(std::cos(rad), std::sin(rad));
    for (int k = 0; k < 4; ++k) {
      Vector t;
      switch (k) {
        case 0:
          if (j <= 21) {
            t = calculate_pos_player(j + 1);
          } else if (j == 22) {
            // Row 21 has already been handled in this call, so this is its freshly blended far
            // ring point; another loop order would pick up an older one.
            t = candidatePoint[21][3];
          } else {
            t = calculate_pos_goal(j - 23, ball);
          }
          break;
        case 1: t = ball + u * nearRing; break;
        case 2: t = ball + u * 12.0f; break;
        default: t = ball + u * farRing; break;
      }
      Vector ownGoal, oppGoal, cross;
      float s;
      if (LineIsGoalOrOut(ball, t, ownGoal, oppGoal, cross) < 0) {
        s = -1;
      } else {
        s = 0.2f * (wFlux * evaluateFlux(me, ball, t) + wSafe * calculateSafety(ball, t, recv) +
                    wEasy * evaluateEasy(me, ball, t));
      }
      // Under the 0.8 decay a steady raw score settles at its own value, because s carries a
      // factor of 0.2, and a steady -1 for a line that goes out settles at -5.
      candidateScore[j][k] = 0.8f * candidateScore[j][k] + s;
      candidatePoint[j][k] = candidatePoint[j][k] * 0.8f + t * 0.2f;
      candidateReceiver[j][k] = recv;
      if (candidateScore[j][k] > best) {
        best = candidateScore[j][k];
        bestPoint = candidatePoint[j][k];
        pl = recv;
      }
    }
  }

  Vector result;
  // The target jumps only when the score beats that of the last jump by more than 1. Otherwise it
  // drifts toward the new best: 5 percent per call from 0.5 m outward, but 0.5 percent within 0.3
  // m, so it hardly moves close to the ball.
  if (best > bestKickScore + 1) {
    bestKickScore = best;
    chosenKickScore = best;
    result = bestPoint;
  } else {
    const float w = d < 0.3f ? 0.995f : d < 0.5f ? 0.99f : 0.95f;
    result = lastKickTarget * w + bestPoint * (1 - w);
  }
  passPoint = result;
  passReceiver = pl;
  ws.passPlayer = pl;
  ws.passPosition = result;
  lastKickTarget = result;
  return result;
}
