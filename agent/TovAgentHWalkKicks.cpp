// Kicks that come out of the walk: approach until the ball lies in a small
// box in front of the kicking foot, a short leg stance, the walk-kick steps
// and a closing keyframe motion. One stage starts per call; the stage reached
// lives only in the current behaviour.
#include <cmath>

#include "agent/AgentBehaviorGroups.h"
#include "agent/TovAgentH.h"
#include "geometry/Angle.h"
#include "geometry/LinearFunctionApproximator.h"
#include "geometry/Singleton.h"
#include "physics/AgentModel.h"
#include "physics/Joint.h"
#include "skills/IKPose.h"
#include "skills/NeuralSprint.h"
#include "skills/OmniWalkPrevCtrl.h"
#include "skills/OmniWalkZMP.h"
#include "skills/SlotBehavior.h"
#include "skills/WalkEngine.h"
#include "world/Ball.h"
#include "world/GameState.h"
#include "world/Player.h"
#include "world/WorldState.h"

namespace agent {

namespace {

// Corrected bounds are summed in double and rounded once, so a record of
// zeros gives the plain constants bit for bit.
float sum(double a, double b = 0, double c = 0) { return static_cast<float>(a + b + c); }

// An inclusive interval. With absolute set, the magnitude is tested: 0 to 0.015 then accepts
// -0.01, which the signed form refuses.
struct Range {
  float lo, hi;
  bool absolute;
  bool holds(float v) const {
    if (absolute) v = std::fabs(v);
    return v >= lo && v <= hi;
  }
};

// Says which behaviours may not be interrupted: None leaves the test to the caller, Common asks
// busyDoingBehavior, OwnList asks ownListBusy.
enum class Busy { None, Common, OwnList };

// One member of the family: its geometry and its stage sequence.
struct WalkKick {
  Busy busy = Busy::Common;
  float delta = 0;           // aim correction, degrees
  bool phiFromRest = true;   // kick direction from the resting point, else from the ball
  bool torsoFrame = false;   // window on the torso-frame ball, else relative to the kicking foot
  float foot = 0.025f;       // kicking-foot lateral offset
  Range forward{0, 0, false};
  Range lateral{0, 0, false};
  // Compared with a strict less-than, so the default 0 keeps the window shut. Each kick has to set
  // its own value.
  float headingTol = 0;
  float ballDirTol = -1;     // negative: no ball-direction test
  float stance = 0.02f;
  // Lets the stance begin from walkEngine as well as from omniWalkZMP.
  bool stanceFromWalkEngine = true;
  int planner = OmniWalkPrevCtrl::WALK_KICK_0;
  Behavior* closing = nullptr;
  // Passed to the approach as it stands, or turned into the kick direction first when offsetTurned
  // is set.
  Vector offset{0, 0.035f};
  bool offsetTurned = false;
  float behind = 0.19f;
  // Keeps walkKickRunning true from the start of the stance until the closing motion begins.
  bool flagsRunning = false;
  // Tests the window a second time after the stance; if the ball has moved meanwhile, the kick
  // goes back to the approach.
  bool windowForWalkKick = false;
  bool tuned = false;
  // Puts zeroKick2 between the stance and the walk-kick steps and waits there until the body is
  // still.
  bool stabilise = false;
  bool maySprint = false;
};

// An unfinished get-up or listed motion blocks the kick. Behaviours outside the list, such as the
// walk of the approach, may be replaced at any time.
bool ownListBusy(TovAgentH& a) {
  Behavior* c = a.currentBehavior;
  if (c == nullptr) return false;
  if (isGetUp(a, c)) return !c->finished();
  const Behavior* list[] = {a.zeroZMPWalk,          a.zeroWalkPosition,
                            a.zeroPosition,      a.zeroPositionFast,     a.superKickLeft64,
                            a.new5mKickRight2ZMP, a.oKick20RightRPF,     a.oKick20RightRPF8Ver2,
                            a.ikPose,            a.omniWalkPrevCtrl};
  for (const Behavior* b : list)
    if (b == c) return !c->finished();
  return false;
}

// Writes the approximator's outputs for this kick distance into the
// distance-tuned keyframe motion, parameter by parameter in number order.
void tuneForDistance(TovAgentH& a, float distance) {
  auto* K = dynamic_cast<SlotBehavior*>(a.oKick20RightRPF8Ver2);
  if (K == nullptr || a.kickApproximator == nullptr) return;
  a.kickApproximator->getExpectation(distance);
  const MatrixMxN& out = a.kickApproximator->output;
  AgentModel& body = Singleton<AgentModel>::getInstance();
  // Counts parameters, not entries: one output value goes to every slot or move listed under the
  // same parameter. Parameters past 25, or past the width of the output, keep the values they
  // have.
  int i = 0;
  for (const auto& entry : K->getOptimizationLists()) {
    if (i >= 25 || i >= out.cols) break;
    const float v = out.Get(0, i);
    for (const SlotBehavior::ParamToOptimize& p : entry.second) {
      if (p.kind == 0) {
        K->changeDelta(p.slotIndex, v);
      } else {
        const auto& slots = K->getSlots();
        // A bad index skips only this entry. The outer count still advances, so later parameters
        // keep their own outputs.
        if (p.slotIndex < 0 || p.slotIndex >= static_cast<int>(slots.size())) continue;
        const auto& moves = slots[p.slotIndex].moves;
        if (p.moveIndex < 0 || p.moveIndex >= static_cast<int>(moves.size())) continue;
        const int joint = moves[p.moveIndex].first;
        const Joint* j = body.getJoint(joint);
        // The value is brought into the joint's valid range before it is stored.
        K->changeMove(p.slotIndex, joint, j != nullptr ? j->validAngleClosestTo(v) : v);
      }
    }
    ++i;
  }
}

// Moves the kick on by at most one stage, reading the stage from currentBehavior: walk, ikPose,
// zeroKick2 if stabilise is set, omniWalkPrevCtrl, closing motion. Each test needs the earlier
// behaviour to be current and, after the walk, finished. If no stage applies, the player goes on
// approaching the ball, so the function must be called in every cycle of the kick.
void runWalkKick(TovAgentH& a, Vector target, const WalkKick& k) {
  if (k.busy == Busy::Common && a.busyDoingBehavior()) return;
  if (k.busy == Busy::OwnList && ownListBusy(a)) return;

  WorldState& ws = Singleton<WorldState>::getInstance();
  AgentModel& body = Singleton<AgentModel>::getInstance();
  const Player* me = ws.getMe();
  const Vector P = me->position.to2d();
  const float theta = me->orientation;
  const Vector R = ws.ball->finalPosition.to2d();
  const Vector B = ws.ball->position.to2d();

  // Turns the target around the player to make up for a steady sideways error: 5 degrees move a
  // target 10 away by about 0.87. All later steps use this corrected aim.
  const Vector A = P + rotatedVector(target - P, k.delta);
  const float phi = (A - (k.phiFromRest ? R : B)).getDirection();

  // The kicking foot, taken as the player's position shifted sideways along the body. At the
  // origin with heading 0 and foot 0.025, a ball at (0.2, 0.03) is seen as (0.2, 0.005).
  const Vector F = P + rotatedVector(Vector(0, k.foot), theta);
  const Vector ball = k.torsoFrame ? a.convertBallFromHeadToTorso() : rotatedVector(B - F, -theta);
  // Differences are wrapped, so a kick toward about 180 degrees can start.
  bool window = k.forward.holds(ball.x) && k.lateral.holds(ball.y) &&
                std::fabs(GetNormalizeAngleDeg(theta - phi)) < k.headingTol;
  // The ball must also lie in the kick direction as seen from the foot. One degree at a distance
  // of 0.2 leaves only about 0.0035 to either side.
  if (window && k.ballDirTol >= 0)
    window = std::fabs(GetNormalizeAngleDeg((B - F).getDirection() - phi)) < k.ballDirTol;

  Behavior* c = a.currentBehavior;
  Behavior* const zmp = a.omniWalkZMP;
  Behavior* const ik = a.ikPose;
  Behavior* const prev = a.omniWalkPrevCtrl;

  // The stance starts only out of a walk. With any other behaviour current an open window has no
  // effect.
  if (window && c != nullptr && (c == zmp || (k.stanceFromWalkEngine && c == a.walkEngine))) {
    a.ikPose->init(Vector3f(0, 0.055f, -0.2f), Vector3f(0, -0.055f, -0.2f), k.stance, Vector3f(0, 0, 0),
                   Vector3f(0, 0, 0));
    a.currentBehavior = ik;
    if (k.flagsRunning) a.walkKickRunning = true;
    return;
  }

  bool startWalkKick = false;
  // Without windowForWalkKick a finished stance leads on to the kick even if the window has closed
  // since.
  if (c != nullptr && c == ik && c->finished() && (!k.windowForWalkKick || window)) {
    if (k.stabilise) {
      a.kickStartTime = ws.gameTime;
      a.currentBehavior = a.zeroKick2;
      a.zeroKick2->init();
      return;
    }
    startWalkKick = true;
  }
  if (k.stabilise && c != nullptr && c == a.zeroKick2 && c->finished()) {
    const Vector3f g = body.getGyroRate();
    // Returns without a change until all three turning rates are below 1, so zeroKick2 stays
    // current and the kick starts from a calm body.
    if (!(std::fabs(g.x) < 1 && std::fabs(g.y) < 1 && std::fabs(g.z) < 1)) return;
    startWalkKick = true;
  }
  if (startWalkKick) {
    // The aim and the planner are set after init() and before Start(); keep this order when adding
    // settings.
    a.omniWalkPrevCtrl->init();
    a.omniWalkPrevCtrl->SetTarget(A);
    a.omniWalkPrevCtrl->SetPlanner(static_cast<OmniWalkPrevCtrl::ePlanner>(k.planner));
    a.omniWalkPrevCtrl->Start(0);
    a.currentBehavior = prev;
    return;
  }

  if (c != nullptr && c == prev && c->finished()) {
    // The motion is tuned before its init(), so that it starts with the values for this distance,
    // measured from the ball to the corrected aim.
    if (k.tuned) tuneForDistance(a, (B - A).length());
    a.currentBehavior = k.closing;
    if (k.closing != nullptr) k.closing->init();
    if (k.flagsRunning) a.walkKickRunning = false;
    return;
  }

  // Reached only when no kick stage was due, so a sprint cannot break into a stance or the steps.
  if (k.maySprint && a.checkIfWeShouldStartSprinting(R)) {
    a.sprintToTarget(R);
    return;
  }
  a.goToShootPointChallenge(A, k.offsetTurned ? rotatedVector(k.offset, phi) : k.offset, k.behind, true, false);
}

int walkKicksRobotType() { return static_cast<int>(Singleton<AgentModel>::getInstance().robotType); }

int walkKicksPlayMode() { return Singleton<WorldState>::getInstance().gameState->playMode; }

// δ by robot type: type 4, type 0, the others.
float byType(float t4, float t0, float others) {
  const int t = walkKicksRobotType();
  return t == 4 ? t4 : t == 0 ? t0 : others;
}

// The long kick's foot-relative geometry, shared by the slow long kick and
// the 2018 target kick.
WalkKick longKickGeometry(TovAgentH& a, bool absForward) {
  // Leaves headingTol at 0 and the ball-direction test off; callers must set at least the first or
  // the kick never starts.
  const bool t4 = walkKicksRobotType() == 4;
  WalkKick k;
  k.delta = byType(5.25f, -1.25f, -1.25f);
  k.foot = t4 ? 0.035f : 0.025f;
  k.forward = t4 ? Range{0.185f, 0.21f, absForward} : Range{0.165f, 0.3f, absForward};
  k.lateral = Range{0, t4 ? 0.015f : 0.03f, true};
  k.closing = a.oKick20RightRPF;
  k.behind = t4 ? 0.21f : 0.19f;
  return k;
}

// The target kick of the set plays: torso-frame window, closing motion and
// planner preset by play mode.
WalkKick targetKick(TovAgentH& a, float headingTol) {
  // The lateral bounds are signed, so the ball has to lie on the kicking foot's side of the torso
  // and not merely close to its middle.
  const bool t4 = walkKicksRobotType() == 4;
  const int mode = walkKicksPlayMode();
  WalkKick k;
  k.delta = byType(0, -5, 5);
  k.torsoFrame = true;
  k.forward = t4 ? Range{0.14f, 0.24f, false} : Range{0.17f, 0.3f, false};
  k.lateral = t4 ? Range{0.02f, 0.06f, false} : Range{0.04f, 0.07f, false};
  k.headingTol = headingTol;
  k.planner = mode == GameState::OUR_KICKOFF || mode == GameState::OUR_CORNER_KICK ? OmniWalkPrevCtrl::WALK_KICK_2
                                                                                    : OmniWalkPrevCtrl::WALK_KICK_0;
  k.closing = mode == GameState::OUR_CORNER_KICK ? a.fastKickContext
              : mode == GameState::OUR_KICKOFF   ? a.new5mKickRight2ZMP
                                                 : a.oKick20RightRPF;
  k.offsetTurned = true;
  k.behind = t4 ? 0.21f : 0.19f;
  return k;
}

// Adds the corrections in p to the base geometry. behindDistance moves the forward window together
// with the standing distance: 0.02 gives a window of 0.22 to 0.23 and a distance of 0.23.
// footOffset likewise moves both the foot and the approach offset, so the place walked to stays
// inside the window.
WalkKick germanOpen(TovAgentH& a, const KickParameters& p) {
  WalkKick k;
  k.busy = Busy::OwnList;
  k.phiFromRest = false;
  k.foot = sum(0.035, p.footOffset);
  k.forward = Range{sum(0.2, p.behindDistance, p.forwardMin), sum(0.21, p.behindDistance, p.forwardMax), true};
  k.lateral = Range{p.lateralMin, sum(0.01, p.lateralMax), true};
  k.headingTol = sum(1, p.headingTolerance);
  k.ballDirTol = sum(1, p.ballDirTolerance);
  k.stanceFromWalkEngine = false;
  k.closing = a.oKick20RightRPF8Ver2;
  k.offset = Vector(0, sum(0.035, p.footOffset));
  k.behind = sum(0.21, p.behindDistance);
  k.windowForWalkKick = true;
  k.tuned = true;
  return k;
}

// Here behindDistance changes only the standing distance; the window moves by forwardMin and
// forwardMax alone. When changing one, check that the approach still ends inside the window.
WalkKick superKick(TovAgentH& a, const KickParameters& p) {
  const bool t4 = walkKicksRobotType() == 4;
  WalkKick k;
  k.delta = byType(5, 0, 0);
  k.foot = t4 ? 0.035f : 0.025f;
  k.forward = t4 ? Range{sum(0.185, p.forwardMin), sum(0.21, p.forwardMax), true}
                 : Range{sum(0.175, p.forwardMin), sum(0.2, p.forwardMax), true};
  k.lateral = Range{p.lateralMin, sum(0.025, p.lateralMax), true};
  k.headingTol = sum(2, p.headingTolerance);
  k.ballDirTol = sum(2, p.ballDirTolerance);
  k.stance = 0.04f;
  k.closing = a.oKick20RightRPF;
  k.offset = Vector(0, t4 ? 0.035f : 0.025f);
  k.behind = sum(t4 ? 0.21 : 0.19, p.behindDistance);
  k.stabilise = true;
  return k;
}

// Shared by passMediumKick_type2 and zelmo_kick, which differ only in the busy test.
WalkKick type2Pass(TovAgentH& a, Busy busy) {
  WalkKick k;
  k.busy = busy;
  k.torsoFrame = true;
  k.forward = Range{0.15f, 0.25f, false};
  k.lateral = Range{0.02f, 0.06f, false};
  k.headingTol = 5;
  k.stance = 0.06f;
  k.closing = a.zelmo10mKickType2;
  k.offset = Vector(0, 0.04f);
  k.behind = 0.2040f;
  return k;
}

}  // namespace

void TovAgentH::slowLongKick(Vector target) {
  WalkKick k = longKickGeometry(*this, false);
  k.headingTol = 10;
  k.ballDirTol = 10;
  runWalkKick(*this, target, k);
}

// Makes the busy test itself, which is why the kicks it calls use Busy::None. The aim keeps its
// direction, but its distance is fitted to the robot type.
void TovAgentH::passMediumKick(Vector target) {
  if (busyDoingBehavior()) return;
  const Vector P = Singleton<WorldState>::getInstance().getMe()->position.to2d();
  const Vector d = target - P;
  switch (walkKicksRobotType()) {
    case 0:
      // Type 0 always aims 8 away: a target at 5 and one at 11 give the same aim.
      passMediumKick_type0_4(P + unitVector(d) * 8);
      return;
    case 2:
      passMediumKick_type2(target);
      return;
    default:
      // Other types are held between 3 and 12: a target 15 away is aimed at 12, one 2 away at 3.
      // The distance matters because the closing motion is tuned with it.
      if (d.length() > 12)
        passMediumKick_type0_4(P + unitVector(d) * 12);
      else if (d.length() < 3)
        passMediumKick_type0_4(P + unitVector(d) * 3);
      else
        passMediumKick_type0_4(target);
      return;
  }
}

void TovAgentH::passMediumKick_type2(Vector target) { runWalkKick(*this, target, type2Pass(*this, Busy::None)); }

// Uses the base numbers of germanOpen, but with signed bounds: a ball slightly on the other side
// of the foot, at -0.005, is refused here and accepted there.
void TovAgentH::passMediumKick_type0_4(Vector aim) {
  WalkKick k;
  k.busy = Busy::None;
  k.phiFromRest = false;
  k.foot = 0.035f;
  k.forward = Range{0.2f, 0.21f, false};
  k.lateral = Range{0, 0.01f, false};
  k.headingTol = 1;
  k.ballDirTol = 1;
  k.stanceFromWalkEngine = false;
  k.closing = oKick20RightRPF8Ver2;
  k.behind = 0.21f;
  k.windowForWalkKick = true;
  k.tuned = true;
  runWalkKick(*this, aim, k);
}

void TovAgentH::zelmo_kick(Vector target) { runWalkKick(*this, target, type2Pass(*this, Busy::Common)); }

// Always aims at the opponent goal. The window is only 0.02 deep and 0.01 wide, so the approach
// must place the player more exactly than for targetKick.
void TovAgentH::kickSetplay() {
  const bool t4 = walkKicksRobotType() == 4;
  WalkKick k;
  k.delta = byType(0, -5, 5);
  k.torsoFrame = true;
  k.forward = t4 ? Range{0.19f, 0.21f, false} : Range{0.24f, 0.26f, false};
  k.lateral = t4 ? Range{0.035f, 0.045f, false} : Range{0.05f, 0.06f, false};
  k.headingTol = 2;
  k.closing = oKick20RightRPF;
  k.offsetTurned = true;
  k.behind = t4 ? 0.21f : 0.19f;
  runWalkKick(*this, Singleton<WorldState>::getInstance().opponentGoalCenter, k);
}

void TovAgentH::kickToTargetChallenge(Vector target, float headingTol) {
  WalkKick k = targetKick(*this, headingTol);
  k.flagsRunning = true;
  runWalkKick(*this, target, k);
}

// Takes only the planner and the closing motion from targetKick; the window stays the
// foot-relative one of the long kick, with the forward bound tested by magnitude.
void TovAgentH::kickToTargetChallenge2018(Vector target, float headingTol, float ballDirTol) {
  WalkKick k = longKickGeometry(*this, true);
  const WalkKick byMode = targetKick(*this, headingTol);
  k.headingTol = headingTol;
  k.ballDirTol = ballDirTol;
  k.planner = byMode.planner;
  k.closing = byMode.closing;
  runWalkKick(*this, target, k);
}

void TovAgentH::kickToGoalGermanOpenChallenge(Vector aim) { runWalkKick(*this, aim, germanOpen(*this, {})); }

void TovAgentH::kickToGoalGermanOpenChallenge(Vector aim, const KickParameters& p) {
  runWalkKick(*this, aim, germanOpen(*this, p));
}

// The one kick here that may sprint to a distant ball before walking up to it. Only our corner
// kick changes the planner and the closing motion; our kick-off is treated like any other mode,
// unlike in targetKick.
void TovAgentH::kickToGoalChallenge(Vector target) {
  const int mode = walkKicksPlayMode();
  WalkKick k;
  k.delta = byType(5, -5, 5);
  k.torsoFrame = true;
  k.forward = Range{0.165f, 0.24f, false};
  k.lateral = Range{0.03f, 0.065f, false};
  k.headingTol = 5;
  k.stance = 0.06f;
  k.planner = mode == GameState::OUR_CORNER_KICK ? OmniWalkPrevCtrl::WALK_KICK_2 : OmniWalkPrevCtrl::WALK_KICK_0;
  k.closing = mode == GameState::OUR_CORNER_KICK ? fastKickContext : oKick20RightRPF;
  k.offset = Vector(0, 0.045f);
  k.behind = 0.21f;
  k.flagsRunning = true;
  k.maySprint = true;
  runWalkKick(*this, target, k);
}

void TovAgentH::superKickWithDirection(Vector target) { runWalkKick(*this, target, superKick(*this, {})); }

// The same kick with corrections added to its base numbers; the overload above passes an empty
// record.
void TovAgentH::superKickWithDirection(Vector target, const KickParameters& p) {
  runWalkKick(*this, target, superKick(*this, p));
}

}  // namespace agent
