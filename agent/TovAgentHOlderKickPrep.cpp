// The older kick preparation over the keyframe walks: walking to a place and
// facing a point, and stepping around the ball until a foot is behind it and
// the body faces the target. Hysteresis lives in function-level static flags.
#include <cmath>

#include "agent/TovAgentH.h"
#include "debug/Logger.h"
#include "geometry/Angle.h"
#include "geometry/Singleton.h"
#include "physics/Types.h"
#include "skills/ForwardKick.h"
#include "skills/SHMUKick.h"
#include "skills/TFSWalk.h"
#include "strategy/Strategy.h"
#include "world/Player.h"
#include "world/WorldState.h"

namespace agent {

namespace {

// Whether the old behaviour may be left is the caller's decision. init() runs even when next is
// already current, and a null next leaves the agent with no behaviour, which finished() reports as
// finished.
void prepSwitchTo(Behavior*& current, Behavior* next) {
  current = next;
  if (next != nullptr) next->init();
}

bool finished(Behavior* b) { return b == nullptr || b->finished(); }

// Updates a hysteresis flag: set wins over clear; neither keeps it.
void hysteresis(bool& flag, bool set, bool clear) {
  if (set)
    flag = true;
  else if (clear)
    flag = false;
}

// The 10-degree sector row of a heading, negative headings wrapped into
// 0..35; -1 for a heading that is no number.
int headingRow(float heading) {
  if (!std::isfinite(heading)) return -1;
  double h = std::fmod(static_cast<double>(heading), 360.0);
  if (h < 0) h += 360.0;
  int k = static_cast<int>(h / 10.0);
  // A tiny negative heading plus 360 can round to exactly 360.0, which would give row 36, one past
  // the last row.
  if (k >= 36) k = 0;
  return k;
}

// What every kick preparation measures anew on each call.
struct KickView {
  Vector M, B;
  float h = 0, D = 0, aBall = 0, aT = 0;
  // The laterals start at 1 so that without a forwardKick the sum is 2, far above the alignClear
  // values used here, and ball_aligned cannot become true.
  float latL = 1, latR = 1, sum = 2, f = 0;
  float p = 0, g = 0;
  bool ballAhead = false;
};

KickView prepLook(TovAgentH& a) {
  WorldState& ws = Singleton<WorldState>::getInstance();
  KickView v;
  v.M = ws.myPosition;
  v.h = GetNormalizeAngleDeg(ws.getMe()->orientation);
  v.B = ws.ballPosition;
  v.D = (v.B - v.M).length();
  v.aBall = GetNormalizeAngleDeg((v.B - v.M).getDirection() - v.h);
  if (a.forwardKick != nullptr) {
    v.latL = a.forwardKick->lateralDeviationFromBallTo(Types::LFOOT);
    v.latR = a.forwardKick->lateralDeviationFromBallTo(Types::RFOOT);
  }
  v.sum = v.latL + v.latR;
  v.f = ws.ForwardDeviationFromBallTo(Types::RFOOT);
  v.p = ws.opponentPressure;
  v.g = (ws.opponentGoalCenter - v.B).length();
  v.ballAhead = ws.ballAheadOfFoot;
  return v;
}

Vector unitAt(float a) {
  Vector u(1, 0);
  u.rotate(a);
  return u;
}

// The flags of the PrepareKick2 family; each operation keeps its own set.
struct PrepFlags {
  bool kickCond = false;
  bool ball_aligned = false;
  bool target_aligned = false;
  bool facing_ball = false;
  bool facing_target = false;
  bool turnF = false;
  bool aroundF = false;
  bool appFront = false;
  bool appBack = false;
  bool appKickFront = false;
  bool appKickBack = false;
};

// Where the family members differ in the shared steps.
struct PrepRules {
  float alignSet, alignClear;   // ball_aligned band on the lateral sum
  float fluxPressure, fluxMin;  // a straight kick that scores well counts as aligned
  bool drawTargetChange;
};

// Steps 1 to 7 of the family: the flags, and T replaced by the kick-target
// table's point ahead when that target is good. Returns the fresh view.
KickView prepareSteps(TovAgentH& a, Vector& T, PrepFlags& s, const PrepRules& r) {
  // The order matters: ball_aligned decides whether T may be replaced, aT needs the final T, and
  // the turning and circling flags build on all of these. T is a reference, so the caller goes on
  // with the replaced point.
  WorldState& ws = Singleton<WorldState>::getInstance();
  KickView v = prepLook(a);
  hysteresis(s.ball_aligned, v.sum < r.alignSet, v.sum > r.alignClear);

  if (a.strategy != nullptr && a.goodTarget(1) && s.ball_aligned && v.f < 0.5f) {
    const int k = headingRow(v.h);
    if (k >= 0) {
      const Vector old = T;
      T = a.strategy->candidatePoint[k][1];
      if (r.drawTargetChange) {
        Logger& log = Singleton<Logger>::getInstance();
        log.LogDrawCircle(30, old.x, old.y, 2.2f, "White");
        log.LogDrawText(30, 11, -7.5f, "ChangeTarget Kick!", "White");
        log.LogDrawCircle(30, T.x, T.y, 3.2f, "White");
      }
    }
  }
  v.aT = GetNormalizeAngleDeg((T - v.B).getDirection() - v.h);

  // The wider pressure bands of earlier tunings were never reached: J stays 10.
  const float J = ws.unum == 1 ? 30.0f : (v.p > 2 ? 10.0f : (v.g > 5.5f ? 10.0f : 5.0f));
  // Unit number 1 accepts 30 degrees. Another player with pressure 1 and the goal 4 away gets J =
  // 5: an aT of 7 does not set target_aligned, but once set the flag survives until aT exceeds 15.
  bool aligned = std::fabs(v.aT) < J;
  // Under enough pressure, a heading whose flux is good over both 2 and 4 ahead of the ball counts
  // as aligned whatever aT is, and it wins over the clearing test below.
  if (!aligned && v.p >= r.fluxPressure && a.strategy != nullptr) {
    const Vector u = unitAt(v.h);
    aligned = a.strategy->evaluateFlux(v.B, v.B, v.B + u * 4) > r.fluxMin &&
              a.strategy->evaluateFlux(v.B, v.B, v.B + u * 2) > r.fluxMin;
  }
  if (aligned)
    s.target_aligned = true;
  else if (std::fabs(v.aT) > J + 10)
    s.target_aligned = false;

  hysteresis(s.facing_ball, std::fabs(v.aBall) < 40 || v.ballAhead, std::fabs(v.aBall) > 60);
  hysteresis(s.facing_target, std::fabs(v.aT) < 40, std::fabs(v.aT) > 60);

  // Turning starts when the ball is not faced, or when neither the target is faced nor the ball
  // aligned, and it ends only at the stricter 35 degrees with the ball aligned. A ball at 65
  // degrees that comes in to 38 is faced again, yet the turn goes on.
  if (!s.facing_ball || (!s.facing_target && !s.ball_aligned))
    s.turnF = true;
  else if (s.facing_ball && s.ball_aligned && std::fabs(v.aBall) < 35)
    s.turnF = false;

  // Circling makes sense only while the ball sits right and the direction does not. It starts with
  // f between 0.14 and 0.24 and holds through the wider 0.12 to 0.3, so a step that shifts the
  // distance slightly does not break it off.
  if (!s.target_aligned && s.ball_aligned) {
    if (std::fabs(v.aBall) < 30 && v.f > 0.14f && v.f < 0.24f)
      s.aroundF = true;
    else if (v.f > 0.3f || v.f < 0.12f)
      s.aroundF = false;
  } else {
    s.aroundF = false;
  }
  return v;
}

// Step 9 of PrepareKick2 after its first choices: walk on toward the ball or
// step sideways.
void approachOrSidestep(TovAgentH& a, const KickView& v, const PrepFlags& s, bool side, bool mayCircle) {
  // The order is the priority: face the ball, circle it, close in, and sidestep as the last
  // resort. With turnF set and aBall exactly 0 neither rotation fits and the later choices apply.
  Behavior*& c = a.currentBehavior;
  if (s.turnF && v.aBall < 0) return prepSwitchTo(c, a.rotateRight);
  if (s.turnF && v.aBall > 0) return prepSwitchTo(c, a.rotateLeft);
  if (mayCircle && s.aroundF && v.aT > 0) return prepSwitchTo(c, a.rotAroundLeftF);
  if (mayCircle && s.aroundF && v.aT < 0) return prepSwitchTo(c, a.rotAroundRightF);
  if (s.appFront) {
    const bool walking = c != nullptr && (c == a.frontWalk || c == a.frontWalkF);
    return prepSwitchTo(c, v.f > 0.35f && walking ? a.frontWalkF : a.frontWalk);
  }
  prepSwitchTo(c, side ? a.sideStepRight : a.sideStepLeft);
}

void prepareKick2Family(TovAgentH& a, Vector T, bool mayCircle, PrepFlags& s, bool keeper) {
  const PrepRules rules = keeper ? PrepRules{0.17f, 0.26f, 2.5f, 2.5f, true} : PrepRules{0.15f, 0.25f, 2.5f, 2.5f, false};
  const KickView v = prepareSteps(a, T, s, rules);
  s.appFront = s.ball_aligned && v.f >= 0.225f;
  s.appKickFront = false;
  s.appKickBack = false;
  // True means a step to the right. Laterals of 0.13 left and 0.05 right give true by the first
  // test; 0.03 left and 0.05 right give true by the second, their sum being under 0.14.
  const bool side = (v.latL > v.latR && v.latL > 0.12f) || (v.sum < 0.14f && v.latL > 0.025f);
  if (keeper) {
    WorldState& ws = Singleton<WorldState>::getInstance();
    const bool inBand = (v.f > 0.285f && v.f < 0.305f) || (v.f > 0.195f && v.f < 0.23f) ||
                        (v.f > 0.175f && v.f < 0.305f && (ws.unum == 1 || v.p > 2));
    s.kickCond = s.target_aligned && (v.latL < 0.021f || v.latR < 0.021f) && inBand;
  }
  // The flags above are brought up to date on every call, also during a running step; only the
  // choice of a new behaviour waits here.
  if (!finished(a.currentBehavior)) return;
  if (keeper && s.kickCond) return a.DoKickGoalie(T, 1);
  approachOrSidestep(a, v, s, side, mayCircle);
}

}  // namespace

void TovAgentH::PreparePos2(Vector P, Vector F) {
  // These flags live between calls and are not reset when P or F changes, so they carry over from
  // the previous target until the new distances and angles cross a threshold.
  static bool target_Reached = false;
  static bool target_Close = false;
  static bool finalPos_Aligned_Front = false;
  static bool finalPos_Aligned_Back = false;
  static bool finalPos_Aligned_Left = false;
  static bool finalPos_Aligned_Right = false;
  static bool better_Align_Back = false;
  static bool facingPos_Aligned_Front = false;

  WorldState& ws = Singleton<WorldState>::getInstance();
  const Vector M = ws.myPosition;
  const float h = ws.getMe()->orientation;
  const float D = (P - M).length();
  const float a0 = GetNormalizeAngleDeg((P - M).getDirection() - h);
  const float aBack = GetNormalizeAngleDeg(a0 - 180);
  const float aLeft = GetNormalizeAngleDeg(a0 + 90);
  const float aRight = GetNormalizeAngleDeg(a0 - 90);
  const float aFace = GetNormalizeAngleDeg((F - M).getDirection() - h);

  hysteresis(target_Reached, D < 0.1f, D > 0.25f);
  hysteresis(target_Close, D < 0.8f, D > 1.2f);
  hysteresis(finalPos_Aligned_Front, std::fabs(a0) < 15, std::fabs(a0) > 40);
  hysteresis(finalPos_Aligned_Back, std::fabs(aBack) < 15, std::fabs(aBack) > 40);
  hysteresis(finalPos_Aligned_Left, std::fabs(aLeft) < 15, std::fabs(aLeft) > 40);
  hysteresis(finalPos_Aligned_Right, std::fabs(aRight) < 15, std::fabs(aRight) > 40);
  // Worked at three bearings: a0 = 100 gives aBack = -80 and clears the flag, 120 gives -60 and
  // keeps it, 130 gives -50 and sets it.
  if (std::fabs(a0) < std::fabs(aBack) + 30) better_Align_Back = false;
  if (std::fabs(aBack) < std::fabs(a0) - 60) better_Align_Back = true;
  hysteresis(facingPos_Aligned_Front, std::fabs(aFace) < 15, std::fabs(aFace) > 40);

  // A running tfsWalk is not waited for: this call replaces it with zeroWalkPosition, and the
  // choice below begins with a later call.
  if (currentBehavior != nullptr && currentBehavior == static_cast<Behavior*>(tfsWalk)) {
    prepSwitchTo(currentBehavior, zeroWalkPosition);
    return;
  }

  auto turnToFace = [&] { IntelligentRotate(aFace < 0 ? 1 : 0, aFace, 15); };
  auto move = [&] {
    if (finalPos_Aligned_Front)
      IntelligentWalk(1, D, 0.15f);
    else if (finalPos_Aligned_Back)
      IntelligentWalk(0, D, 0.15f);
    else if (finalPos_Aligned_Left)
      IntelligentSide(0, D, 0.15f);
    else if (finalPos_Aligned_Right)
      IntelligentSide(1, D, 0.15f);
    else
      IntelligentRotate((better_Align_Back ? a0 > 0 : a0 < 0) ? 1 : 0, a0, 15);
  };

  if (target_Reached) {
    if (facingPos_Aligned_Front) {
      if (!IntelligentStop(0)) prepSwitchTo(currentBehavior, zeroWalkPosition);
    } else if (target_Close) {
      turnToFace();
    } else {
      move();
    }
    return;
  }
  // Far away, move() goes in whichever direction already points at P. From closer in, the body
  // first turns to F and then covers the rest by side or front steps without turning away.
  if (!target_Close)
    move();
  else if (!facingPos_Aligned_Front)
    turnToFace();
  else if (a0 < -15)
    IntelligentSide(0, D, 0.15f);
  else if (a0 > 15)
    IntelligentSide(1, D, 0.15f);
  else
    IntelligentWalk(1, D, 0.15f);
}

void TovAgentH::PrepareKick2(Vector T, bool mayCircle) {
  // PrepareKick2 never backs away from a ball that lies too close.
  static PrepFlags flags;
  prepareKick2Family(*this, T, mayCircle, flags, false);
}

void TovAgentH::PrepareKickGoalie(Vector T, bool mayCircle) {
  static PrepFlags flags;
  prepareKick2Family(*this, T, mayCircle, flags, true);
}

void TovAgentH::PrepareKick3(Vector T, bool mayCircle) {
  static PrepFlags s;
  const KickView v = prepareSteps(*this, T, s, PrepRules{0.15f, 0.25f, 2.0f, 2.2f, false});
  // The limits cannot leave both flags set: appBack is set only below 0.18, where appFront is
  // cleared, and appFront only above 0.26, where appBack is cleared. In between, as at 0.22 with
  // the ball aligned, both keep their state.
  if (s.ball_aligned && v.f > 0.26f)
    s.appFront = true;
  else if (!s.ball_aligned || v.f < 0.215f)
    s.appFront = false;
  if (s.ball_aligned && v.f < 0.18f)
    s.appBack = true;
  else if (!s.ball_aligned || v.f > 0.23f)
    s.appBack = false;
  const bool side = v.latL > 0.021f && v.latR > 0.021f &&
                    ((v.latR > v.latL && v.latR > 0.12f) || (v.sum < 0.14f && v.latL > v.latR));
  s.kickCond = s.target_aligned && (v.latL < 0.025f || v.latR < 0.025f) && v.f < 0.24f;

  if (!finished(currentBehavior)) return;
  if (s.kickCond) return prepSwitchTo(currentBehavior, zeroWalkPosition);
  if (s.turnF && v.aBall < 0) return IntelligentRotate(1, v.aBall, 15);
  if (s.turnF && v.aBall > 0) return IntelligentRotate(0, v.aBall, 15);
  if (mayCircle && s.aroundF && v.aT > 0) return prepSwitchTo(currentBehavior, rotAroundLeftF);
  if (mayCircle && s.aroundF && v.aT < 0) return prepSwitchTo(currentBehavior, rotAroundRightF);
  if (s.appFront) return IntelligentWalk(1, v.D, 0.02f);
  if (s.appBack) return IntelligentWalk(0, v.D, 0.02f);
  IntelligentSide(side ? 0 : 1, v.D, 0.02f);
}

void TovAgentH::PrepareSuperKick(Vector T, bool mayCircle) {
  static bool kickCond = false;
  static bool turnF = false;
  static bool aroundF = false;
  static bool appFront = false;
  static bool appBack = false;
  static bool sideLeft = false;
  static bool sideRight = false;

  const KickView v = prepLook(*this);
  // The value doubles as the condition and as the argument of DoKick: anything negative, including
  // the -1 used without a shmuKick, means no kick.
  const int r = shmuKick != nullptr ? shmuKick->computeParameters(T) : -1;
  kickCond = r >= 0;
  // Sideways offset of the ball from the line the body faces: 0.5 away at 10 degrees gives 0.5 *
  // sin 10 = 0.087, enough for a sidestep.
  const float lat = std::fabs(v.D * std::sin(v.aBall * static_cast<float>(kPi) / 180));
  const float aT = GetNormalizeAngleDeg((T - v.B).getDirection() - v.h);

  if (v.f < 0.29f) appFront = false;
  if (v.f > 0.3f) appFront = true;
  if (v.f > 0.25f) appBack = false;
  if (v.f < 0.22f) appBack = true;
  if (v.latL >= v.latR && lat > 0.04f) sideRight = true;
  if (v.latL < v.latR && lat > 0.04f) sideLeft = true;
  // Runs after the two setting lines, so it overrules them: sidestepping lasts only while f is
  // between 0.22 and 0.29 and the offset stays above 0.03.
  if (lat <= 0.03f || v.f > 0.29f || v.f < 0.22f) sideLeft = sideRight = false;
  if (std::fabs(aT) < 10) aroundF = false;
  if (std::fabs(aT) > 20 && v.f > 0.22f && v.f < 0.29f) aroundF = true;
  if (std::fabs(v.aBall) > 80) turnF = true;
  if (std::fabs(v.aBall) < 20) turnF = false;

  if (kickCond) return DoKick(T, r);
  // From here on the walks are switched at once, finished or not.
  if (turnF) return prepSwitchTo(currentBehavior, v.aBall <= 0 ? rotateRight : rotateLeft);
  if (appFront) return prepSwitchTo(currentBehavior, frontWalk);
  if (appBack) return prepSwitchTo(currentBehavior, backWalk);
  if (sideRight) return prepSwitchTo(currentBehavior, sideStepRight);
  if (sideLeft) return prepSwitchTo(currentBehavior, sideStepLeft);
  if (mayCircle && aroundF) return prepSwitchTo(currentBehavior, aT < 0 ? rotAroundRightF : rotAroundLeftF);
  prepSwitchTo(currentBehavior, zeroWalkPosition);
}

}  // namespace agent
