// The older kick approach: who plays the ball by the first rule set, the
// dribble test and step, geometric kick-readiness tests, keyframe kick
// starters and the get-up choosers for the keyframe walks.
#include <cmath>
#include <initializer_list>

#include "agent/TovAgentH.h"
#include "agent/AgentBehaviorGroups.h"
#include "agent/omniMidLevelSkill.h"
#include "debug/Logger.h"
#include "geometry/Angle.h"
#include "geometry/Singleton.h"
#include "geometry/Vector3f.h"
#include "physics/AgentModel.h"
#include "physics/Types.h"
#include "skills/ForwardKick.h"
#include "skills/SHMUKick.h"
#include "skills/SlotStop.h"
#include "strategy/Strategy.h"
#include "world/Ball.h"
#include "world/GameConditions.h"
#include "world/GameState.h"
#include "world/Player.h"
#include "world/WorldState.h"

namespace agent {

namespace {

// The motion restarts on every call, even if it is already current, so starters that must not
// interrupt test finished() first.
void approachSwitchTo(Behavior*& current, Behavior* next) {
  current = next;
  if (next != nullptr) next->init();
}

// A zero vector comes back as zero instead of being divided by its length. Callers that add a
// scaled direction then simply get their base point.
Vector unit(Vector v) {
  const float l = v.length();
  return l > 0 ? v / l : Vector(0, 0);
}

// The pointer is not checked here; callers must rule out null first.
Vector approachFlat(const Player* p) { return p->position.to2d(); }

bool inGoalBox(Vector p) { return std::fabs(p.y) < 4 && p.x < -13; }

// A missing player counts as down, so the rules that ask whether a teammate can play the ball
// treat an unknown one as unable to.
bool down(const Player* p) { return p == nullptr || !p->isStanding() || p->position.z < 0.01f; }

}  // namespace

// Decides whether player n should play the ball. The rules run in order and the first that applies
// settles it, so moving one changes the outcome. The crowded goal box and the defender at the ball
// come before the play modes; after those, the answer depends on whether n is closest or second
// closest.
bool TovAgentH::doActiveBehavior(int n) {
  WorldState& ws = Singleton<WorldState>::getInstance();
  const Player* pn = ws.getTovariansPlayer(n);
  if (pn == nullptr) return false;
  const Vector B = ws.ball->position.to2d();
  const Vector O = ws.ownGoalCenter;
  const Vector G = ws.opponentGoalCenter;
  const Vector Pn = approachFlat(pn);
  // Index 0 holds our team's value and index 1 the opponents'.
  const int C1 = ws.closestToBall[0], C2 = ws.secondClosestToBall[0], O1 = ws.closestToBall[1];
  const float d1 = ws.closestToBallDistance[0], d2 = ws.secondClosestToBallDistance[0];
  const float e1 = ws.closestToBallDistance[1];
  const Player* p1 = ws.getTovariansPlayer(C1);
  const Player* p2 = ws.getTovariansPlayer(C2);
  const Player* o1 = ws.getOpponentPlayer(O1);

  if (strategy->numPlayers > 1) {
    int count = 0;
    // The starting numbers are placeholders with large distances. The result is used only when
    // more than two players are in the box, by which time real entries have replaced them.
    int near1 = 2, near2 = 3;
    float dist1 = 100, dist2 = 200;
    for (int j = 2; j <= strategy->numPlayers; ++j) {
      const Player* t = ws.getTovariansPlayer(j);
      if (t == nullptr || !inGoalBox(approachFlat(t))) continue;
      ++count;
      const float d = (approachFlat(t) - B).length();
      if (d < dist1) {
        // The old nearest must move to second place before it is overwritten. Distances 3, 1, 2
        // leave 1 as nearest and 2 as second.
        near2 = near1, dist2 = dist1;
        near1 = j, dist1 = d;
      } else if (d < dist2) {
        near2 = j, dist2 = d;
      }
    }
    if (inGoalBox(Pn)) {
      // With three or more field players and the ball in the box, the two nearest go. Others
      // inside the box fall through to the rules below, while players outside it are refused at
      // once.
      if (count > 2 && inGoalBox(B) && (n == near1 || n == near2)) return true;
    } else if (count > 2 && inGoalBox(B)) {
      return false;
    }
  }
  // The index is checked before strategicPos is read. A player within 0.5 of the ball whose home
  // lies centrally in front of our goal plays it, even in the modes refused below.
  if ((Pn - B).length() < 0.5f && n >= 0 && n < static_cast<int>(strategy->strategicPos.size())) {
    const Vector home = strategy->strategicPos[n];
    if (home.x < -8 && std::fabs(home.y) < 1) return true;
  }
  const int mode = ws.gameState->playMode;
  if (mode == GameState::THEIR_KICKOFF || mode == GameState::THEIR_KICKIN || mode == GameState::THEIR_CORNER_KICK ||
      mode == GameState::OUR_GOAL_KICK || mode == GameState::THEIR_GOAL_KICK || mode == GameState::THEIR_GOAL)
    return false;
  // The opponent must be nearer by more than 0.2, so near ties do not count. With e1 = 0.6, d1 =
  // 0.9 qualifies and d1 = 0.75 does not.
  const bool opponentFirst = static_cast<double>(d1) - 0.2 > static_cast<double>(e1);
  // The opponent is nearer to the ball and also closer to our goal than our first player, who is
  // therefore beaten. The second player steps in unless both of ours are already tight on the
  // ball.
  if (n == C2 && opponentFirst && p1 != nullptr && o1 != nullptr &&
      (approachFlat(p1) - O).length() > (approachFlat(o1) - O).length() + 0.2f) {
    if (d1 > 0.4f || d2 > 1.0f) return true;
  }
  if (n == C1) {
    // The beaten closest player gives up within 0.6 of the ball; this must precede the rules
    // below, which would otherwise keep him active.
    if (opponentFirst && o1 != nullptr && (Pn - O).length() > (approachFlat(o1) - O).length() + 0.2f && d1 < 0.6f)
      return false;
    if (strategy->goodOrientation(Pn, B, C1 == ws.unum).first) return true;
    if (d1 < 0.2f) return true;
    // The ball is nearer the opponent goal than the player is, so he is behind it and can play
    // forward.
    if (d1 < 0.4f && (Pn - G).length() > (B - G).length()) return true;
    // The closest player keeps the ball unless the second is well oriented, on his feet, nearer
    // than the nearest opponent and within 1.5.
    if (p2 == nullptr || !strategy->goodOrientation(approachFlat(p2), B, false).first || down(p2) || e1 <= d2 ||
        d2 >= 1.5f)
      return true;
    // Even with a good second player available, the closest stays active if he is at most 0.3
    // farther from our goal than the ball.
    return (Pn - O).length() <= (B - O).length() + 0.3f;
  }
  if (n != C2) return false;
  if (p1 != nullptr && !strategy->goodOrientation(approachFlat(p1), B, false).first && d1 > 0.8f &&
      strategy->goodOrientation(Pn, B, true).first && (e1 > 1.0f || d1 > 0.5f))
    return true;
  // Otherwise the second player goes only if the closest is down or unknown.
  return down(p1);
}

// Variant of doActiveBehavior without the goal-box count. The play modes are tested first here, so
// no later rule overrides them, and our goal kick is not among the refused modes.
bool TovAgentH::doActiveBehavior2(int n) {
  WorldState& ws = Singleton<WorldState>::getInstance();
  const Player* pn = ws.getTovariansPlayer(n);
  if (pn == nullptr) return false;
  const int mode = ws.gameState->playMode;
  if (mode == GameState::THEIR_KICKOFF || mode == GameState::THEIR_KICKIN || mode == GameState::THEIR_CORNER_KICK ||
      mode == GameState::THEIR_GOAL_KICK || mode == GameState::THEIR_GOAL)
    return false;
  const Vector B = ws.ball->position.to2d();
  const Vector R = ws.ball->finalPosition.to2d();
  const Vector O = ws.ownGoalCenter;
  const Vector G = ws.opponentGoalCenter;
  const Vector M = ws.myPosition;
  const Vector Pn = approachFlat(pn);
  const int C1 = ws.closestToBall[0], C2 = ws.secondClosestToBall[0], O1 = ws.closestToBall[1];
  const int F1 = ws.fastestToBall[0], F2 = ws.fastestToBall[1];
  const float d1 = ws.closestToBallDistance[0], d2 = ws.secondClosestToBallDistance[0];
  const float e1 = ws.closestToBallDistance[1];
  const Player* p1 = ws.getTovariansPlayer(C1);
  const Player* p2 = ws.getTovariansPlayer(C2);
  const Player* o1 = ws.getOpponentPlayer(O1);
  // Being listed as fastest to the ball settles the matter before distance or orientation is
  // considered.
  if (n == F1) return true;

  if (const Player* q = fastestOpponentRelBall()) {
    const Vector Q = approachFlat(q);
    if (omniMidLevel != nullptr) {
      // The loop depends on this order, because it stops at the first teammate found inside the
      // area between the opponent and our goal.
      omniMidLevel->sortourPlayersBasedonDistancetoBall();
      for (const Player* t : omniMidLevel->ourPlayers) {
        if (t == nullptr || !allyWithinTriangle(approachFlat(t), Q)) continue;
        if (allyWithinTriangle(M, Q) && (approachFlat(t) - Q).length() > (M - Q).length()) return true;
        break;
      }
    }
  }
  // The closest player yields to the fastest one when that player is within 1 of where the ball
  // will come to rest, but does not yield to number 1. Here n cannot be F1, since that case has
  // already returned.
  if (n == C1 && F1 != 1) {
    const Player* f1 = ws.getTovariansPlayer(F1);
    if (f1 != nullptr && (approachFlat(f1) - R).length() < 1) return false;
  }
  if ((Pn - B).length() < 0.5f && n >= 0 && n < static_cast<int>(strategy->strategicPos.size())) {
    const Vector home = strategy->strategicPos[n];
    if (home.x < -8 && std::fabs(home.y) < 1) return true;
  }
  const bool opponentFirst = static_cast<double>(d1) - 0.2 > static_cast<double>(e1);
  if (n == F2 && opponentFirst && p1 != nullptr && o1 != nullptr &&
      (approachFlat(p1) - O).length() > (approachFlat(o1) - O).length() + 0.2f) {
    if (d1 > 0.4f || d2 > 1.0f) return true;
  }
  if (n == C1) {
    if (opponentFirst && o1 != nullptr && (Pn - O).length() > (approachFlat(o1) - O).length() + 0.2f && d1 < 0.6f)
      return false;
    if (strategy->goodOrientation(Pn, B, C1 == ws.unum).first) return true;
    if (d1 < 0.2f) return true;
    if (d1 < 0.4f && (Pn - G).length() > (B - G).length()) return true;
    // Yielding needs every one of these conditions; number 1 is excluded as the second player, so
    // the closest does not leave the ball to him.
    const bool givesWay = p2 != nullptr && strategy->goodOrientation(approachFlat(p2), B, false).first && !down(p2) &&
                          d2 < e1 && C2 != 1 && d2 < 1.5f;
    if (givesWay) return (Pn - O).length() <= (B - O).length() + 0.3f;
    return true;
  }
  if (n != C2) return false;
  if (p1 != nullptr && !strategy->goodOrientation(approachFlat(p1), B, false).first && d1 > 0.8f &&
      strategy->goodOrientation(Pn, B, true).first && (e1 > 1 || d1 > 0.5f))
    return true;
  return down(p1);
}

// Returns a point behind the ball as seen from the target T, at distance r on the line from T
// through the ball.
Vector TovAgentH::findSupportPoint() {
  WorldState& ws = Singleton<WorldState>::getInstance();
  const Vector B = ws.ballPosition;
  const Player* c1 = ws.getTovariansPlayer(ws.closestToBall[0]);
  Vector T = strategy->simpleCalculateTarget(c1 != nullptr ? approachFlat(c1) : ws.myPosition, B, true, false);
  // In our half the target is our own goal mirrored through the ball, which puts the support point
  // between ball and goal. With the goal at (-15, 0) and the ball at (-5, 0), T is (5, 0) and the
  // result is (-6.5, 0).
  if (B.x < -1) T = B * 2 - ws.ownGoalCenter;
  float r = 1.5f;
  const float g = ws.getDistanceToGoal(ws.getBackLeftGoal().to2d(), ws.getBackRightGoal().to2d(), B);
  // Close to the goal the gap shrinks to half the remaining distance, so at 1 from the goal the
  // point lies 0.5 from the ball.
  if (g < 1.5f) r = g * 0.5f;
  return B - unit(T - B) * r;
}

// True means dribble. Each test that returns true ends the search, so the last line is reached
// only with an opponent close enough to matter, ahead of us, and a push that stays on the pitch or
// enters the goal.
bool TovAgentH::decideDribbleToTarget(Vector target) {
  WorldState& ws = Singleton<WorldState>::getInstance();
  const Vector R = ws.ball->finalPosition.to2d();
  const Vector G = ws.opponentGoalCenter;
  const Vector M = ws.myPosition;
  if ((R - G).length() < 7) return true;

  // The dribble test has always looked at opponents 2 to 10 only.
  int o1 = 2, o2 = 3;
  float best1 = 20, best2 = 30;
  const Vector3f r3(R.x, R.y, 0);
  for (int i = 2; i <= 10; ++i) {
    const Player* o = ws.getOpponentPlayer(i);
    if (o == nullptr) continue;
    const float d = (o->position - r3).length();
    if (d < best1) {
      o2 = o1, best2 = best1;
      o1 = i, best1 = d;
    } else if (d < best2) {
      o2 = i, best2 = d;
    }
  }
  const Player* first = ws.getOpponentPlayer(o1);
  const Player* second = ws.getOpponentPlayer(o2);
  // With no opponent known under the chosen number, nothing stands against dribbling.
  if (first == nullptr) return true;
  const Player* o = first;
  // The nearest opponent is already behind us in x and the second is still ahead, so the second is
  // the one to measure.
  if (second != nullptr && M.x > approachFlat(first).x && approachFlat(second).x > M.x) o = second;

  const float a = ((R - M) - (target - R)).getDirection();
  // Margin between the opponent's distance to the ball and our own cost in turning and walking. An
  // opponent 3 away gives 6; a 40-degree turn and 0.9 of walking cost 1 each, leaving 4, which
  // passes the limit of 2.
  const float v = 2 * (approachFlat(o) - R).length() - (std::fabs(a) / 40 + (M - R).length() / 0.9f);
  if (v > 2) return true;
  if (M.x > approachFlat(o).x) return true;

  // A point 2 beyond the ball along our line of approach. If we stand exactly on the ball, unit()
  // gives zero and the point is the ball itself.
  const Vector q = R + unit(R - M) * 2;
  GameConditions field;
  field.length = 30;
  field.width = 20;
  field.goalWidth = 2.1f;
  const bool offPitch = std::fabs(q.x) > field.length / 2 || std::fabs(q.y) > field.width / 2;
  // Crossing the end line between the posts is not off the pitch: with these sizes (15.4, 0.8)
  // counts as in the goal, (15.4, 3) does not.
  const bool intoGoal = q.x > field.length / 2 && std::fabs(q.y) < field.goalWidth / 2;
  if (offPitch && !intoGoal) return true;
  // Last reason to dribble: the push would end more than 0.5 behind us.
  return q.x - M.x < -0.5f;
}

void TovAgentH::Dribble(Vector target, Vector ball, float tolerance) {
  WorldState& ws = Singleton<WorldState>::getInstance();
  Logger& log = Singleton<Logger>::getInstance();
  // Under pressure the given target is replaced by a point 2 ahead of the body, provided the flux
  // exceeds 2 both there and at half that distance. If either fails, the caller's target stands.
  if (ws.opponentPressure >= 2.5f) {
    const Vector B = ws.ballPosition;
    Vector h(1, 0);
    h.rotate(ws.getMe()->orientation);
    if (strategy->evaluateFlux(B, B, B + h * 2) > 2.0f && strategy->evaluateFlux(B, B, B + h) > 2.0f)
      target = B + h * 2;
  }
  const float e = std::fabs(GetNormalizeAngleDeg(ws.getRelDirToCFoot(ball)) -
                            GetNormalizeAngleDeg(ws.getRelDirToCFoot(target)));
  if (e < tolerance) {
    log.LogAction2(150, "you are aligning with the ball");
    // Aims 0.3 past the ball on the line from the feet, so the walk runs through the ball and
    // pushes it.
    GotoPoint(ball + unit(ball - ws.feetCenter) * 0.3f, (target - ball).getDirection(), 40, 1.0f, false);
  } else {
    log.LogAction2(150, "you are not aligning with the ball");
    // Heads for the side of the ball away from the target, so the next approach lines up. With the
    // ball at (0, 0) and the target at (4, 0) the point is (-0.5, 0).
    GotoPoint(ball + unit(ball - target) * 0.5f, (target - ball).getDirection(), 20, 1.0f, false);
    log.LogAction2(150, "you want DRIBLING");
  }
}

bool TovAgentH::KickPossible(Vector) {
  WorldState& ws = Singleton<WorldState>::getInstance();
  Logger& log = Singleton<Logger>::getInstance();
  const Vector B = ws.ballPosition;
  const Vector L = ws.leftFootPosition.to2d();
  const Vector R = ws.rightFootPosition.to2d();
  const Vector C = ws.feetCenter;
  const float h = GetNormalizeAngleDeg(ws.getMe()->orientation);
  auto rel = [&](Vector from) { return GetNormalizeAngleDeg((B - from).getDirection() - h); };
  // Without the kick skill the deviation becomes 1, far above the 0.015 limit, so both foot tests
  // fail.
  const float latL = forwardKick != nullptr ? forwardKick->lateralDeviationFromBallTo(Types::LFOOT) : 1.0f;
  const float latR = forwardKick != nullptr ? forwardKick->lateralDeviationFromBallTo(Types::RFOOT) : 1.0f;
  log.LogDrawTextN(10, 10, -4, "DL = %1.1f,  DC= %1.1f, DR= %1.1f ", "White", rel(L), rel(C), rel(R));
  log.LogDrawTextN(10, 10, -4.8f, "DsL= %1.2f, DsC= %1.2f, DsR= %1.2f ", "White", (B - L).length(),
                   (B - C).length(), (B - R).length());
  log.LogDrawTextN(10, 10, -5.5f, "LL=  %1.2f,  LC= %1.2f,  LR= %1.2f ", "White", latL, latL + latR, latR);

  // Checked after the drawing calls, so the values are drawn even while a motion is still running.
  if (currentBehavior == nullptr || !currentBehavior->finished()) return false;
  if ((L - B).length() < 0.35f && latL < 0.015f) return true;
  return (R - B).length() < 0.35f && latR < 0.015f;
}

bool TovAgentH::KickDirPossible(Vector) { return true; }

// Keeps its answer between two limits so that it does not flicker: it turns true below 0.45 and
// false above 0.6. At 0.5 it repeats the last answer. The static flag is shared by all callers, so
// queries about different points affect each other.
bool TovAgentH::BallNear(Vector, Vector p) {
  static bool ballNear = false;
  const float d = (Singleton<WorldState>::getInstance().myPosition - p).length();
  if (d < 0.45f) ballNear = true;
  if (d > 0.6f) {
    ballNear = false;
    return false;
  }
  return ballNear;
}

// Needs two things within the tolerance: both points in nearly the same direction from the feet,
// and the body facing b. The differences are normalised before their size is taken, unlike the
// plain one in AnalyseApproach.
bool TovAgentH::WellAligned(Vector a, Vector b, float tolerance) {
  WorldState& ws = Singleton<WorldState>::getInstance();
  const double db = ws.getRelDirToCFoot(b);
  return std::fabs(normalizeAngle(db - ws.getRelDirToCFoot(a))) < tolerance &&
         std::fabs(normalizeAngle(db - ws.getMe()->orientation)) < tolerance;
}

// Returns false only when ball and goal line up within the threshold and approachCheck is set.
bool TovAgentH::AnalyseApproach(Vector goal, Vector ball, float) {
  WorldState& ws = Singleton<WorldState>::getInstance();
  Logger& log = Singleton<Logger>::getInstance();
  const float dm = (ws.myPosition - ball).length();
  const float df = (ws.feetCenter - ball).length();
  // The allowed error grows as the feet close in: 20 degrees at a feet distance of 0.7, matching
  // the far value, and 60 degrees at 0.3.
  const float threshold = dm > 0.7f ? 20 : 90 - 100 * df;
  log.LogActionN(150, "angleTreshHold : %4.2f ", threshold);
  log.LogActionN(150, "diff dir ballPos and goalPos : %4.2f , and dist is: %4.2f ",
                 ws.getRelDir(ball) - ws.getRelDir(goal), dm);
  log.LogAction2(150, approachCheck ? "behindFinidh is TRUE " : "behind finish is FALSE ");
  // Steering only, so the plain difference is kept.
  if (threshold > std::fabs(ws.getRelDirToCFoot(ball) - ws.getRelDirToCFoot(goal))) return !approachCheck;
  return true;
}

// Projects c onto the segment from a to b and accepts it within 0.3 of that foot point. For a =
// (0, 0), b = (4, 0), c = (1, 0.2), t is 4 of 16, the foot is (1, 0) and the distance 0.2 passes.
bool TovAgentH::withinTheTrajectory(Vector a, Vector b, Vector c) {
  const Vector ab = b - a;
  const double t = static_cast<double>((c - a).innerProduct(ab));
  const double len2 = static_cast<double>(ab.innerProduct(ab));
  // Points beyond either end are refused. If a and b coincide, t and len2 can both be zero; the
  // division then yields NaN and the final comparison is false.
  if (t < 0 || t > len2) return false;
  const double fx = a.x + ab.x * t / len2, fy = a.y + ab.y * t / len2;
  return std::hypot(fx - c.x, fy - c.y) <= static_cast<double>(0.3f);
}

// Tests whether a lies in the wedge that opens from b toward our goal. Only the two sides are
// tested, so a point beyond the goal line can pass too, as does a point equal to b.
bool TovAgentH::allyWithinTriangle(Vector a, Vector b) {
  WorldState& ws = Singleton<WorldState>::getInstance();
  // Moves each post 2 away from the centre line, widening the wedge beyond the goal mouth.
  auto outward = [](Vector3f p) {
    const float s = p.y > 0 ? 1.0f : (p.y < 0 ? -1.0f : 0.0f);
    return Vector(p.x, p.y + 2 * s);
  };
  const Vector L = outward(ws.getBackLeftGoal());
  const Vector R = outward(ws.getBackRightGoal());
  Vector e1 = R, e2 = L;
  const GameConditions pitch;
  // When b is wider than a widened post, the pitch corner on that side replaces that post, so the
  // wedge also covers the space beside the goal.
  if (b.y > R.y) {
    e1 = Vector(-pitch.length / 2, pitch.width / 2);
    e2 = L;
  } else if (b.y < L.y) {
    e1 = R;
    e2 = Vector(-pitch.length / 2, -pitch.width / 2);
  }
  const Vector w = a - b, u = e1 - b, v = e2 - b;
  // The signs rely on e1 being the edge at larger y and e2 the one at smaller y; swapping them
  // would reverse the test.
  return w.crossProduct(u) <= 0 && w.crossProduct(v) >= 0;
}

// Quadrants of an angle in degrees: 90 is region 1, 180 is 2 and -90 is 3. Exactly -180 matches no
// range and falls to the final 1, as does anything outside the range.
int TovAgentH::whatregion(float angle) {
  if (angle >= 0 && angle <= 90) return 1;
  if (angle > 90 && angle <= 180) return 2;
  if (angle >= -90 && angle < 0) return 3;
  if (angle > -180 && angle < -90) return 4;
  return 1;
}

void TovAgentH::KickLeft() { approachSwitchTo(currentBehavior, superKickLeft64); }

void TovAgentH::KickRight() { approachSwitchTo(currentBehavior, new5mKickRight2ZMP); }

void TovAgentH::KickBall() {
  WorldState& ws = Singleton<WorldState>::getInstance();
  Vector r = ws.ballPosition;
  // Turns r in place into the frame of the feet, so its y alone tells the side: negative y takes
  // the left kick.
  r.globalToRelative(ws.feetCenter, ws.getMe()->orientation);
  approachSwitchTo(currentBehavior, r.y < 0 ? superKickLeft64 : new5mKickRight2ZMP);
  // The kick has always been started twice.
  if (currentBehavior != nullptr) currentBehavior->init();
}

// Starts the kick only once the current motion has finished; the target and number passed in are
// not used.
void TovAgentH::DoKick(Vector, int) {
  if (currentBehavior != nullptr && currentBehavior->finished())
    approachSwitchTo(currentBehavior, static_cast<Behavior*>(shmuKick));
}

void TovAgentH::PrepareKick(Vector, float, float) {}

// Getting up takes two calls: the first goes to the ground pose, the next gets up from it. Neither
// checks finished(), so the caller has to leave time between them.
void TovAgentH::Getup2() {
  if (currentBehavior != nullptr && currentBehavior == goalieHockeyGround)
    approachSwitchTo(currentBehavior, goalieHockeyGetUp);
  else
    approachSwitchTo(currentBehavior, goalieHockeyGround);
}

// Chooses by posture in a fixed order: hockey pose, lying on a side, on the back, then on the
// front. Front get-ups also depend on which fall came before. With side 10 and front 90 after
// fallToLeft it picks getupFront3; with front 30 it picks superGetUpBack2.
void TovAgentH::GetupForZMPWalk() {
  WorldState& ws = Singleton<WorldState>::getInstance();
  Behavior* c = currentBehavior;
  auto was = [&](std::initializer_list<Behavior*> set) {
    for (Behavior* b : set) {
      if (b == nullptr) continue;
      // While slotStop is current, the motion it interrupted is found in stoppedBehavior, so both
      // have to be compared. Null entries are skipped so that they cannot match an empty current
      // motion.
      if (c == b || (c != nullptr && c == static_cast<Behavior*>(slotStop) && stoppedBehavior == b)) return true;
    }
    return false;
  };
  const float side = ws.getMe()->inclinationSide;
  if (isHockeyPoseToGetUpFrom(*this, c) || (c != nullptr && c == static_cast<Behavior*>(slotStop) &&
                                            isHockeyPoseToGetUpFrom(*this, stoppedBehavior)))
    approachSwitchTo(currentBehavior, getUpFromHockey);
  else if (side < -50)
    approachSwitchTo(currentBehavior, getUpSideLeft);
  else if (side > 50)
    approachSwitchTo(currentBehavior, getUpSideRight);
  else if (!(ws.getMe()->inclinationFront > 80))
    approachSwitchTo(currentBehavior, superGetUpBack2);
  else if (was({fallToLeft, fallToLeft2}))
    approachSwitchTo(currentBehavior, getupFront3);
  else if (was({fallToRight, fallToRight2}))
    approachSwitchTo(currentBehavior, getupFront2);
  else
    approachSwitchTo(currentBehavior, getupFront);
}

}  // namespace agent
