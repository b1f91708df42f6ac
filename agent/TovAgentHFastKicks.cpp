// Fast kicks: walk-integrated kicks that pick the kicking foot, calm the body
// in a stabilising pose, plan the last footstep from where the ball lies in
// the torso frame and adapt the closing motion to the ball's position.
#include <algorithm>
#include <cmath>

#include "agent/TovAgentH.h"
#include "geometry/Angle.h"
#include "geometry/Singleton.h"
#include "physics/AgentModel.h"
#include "skills/CWalkToKickPlanner.h"
#include "skills/IKPose.h"
#include "skills/OmniWalkPrevCtrl.h"
#include "skills/OmniWalkZMP.h"
#include "skills/SlotBehavior.h"
#include "world/Ball.h"
#include "world/Player.h"
#include "world/WorldState.h"

namespace agent {

namespace {

// Footstep coefficients: factor of T.x, constant, factor of s * T.y.
struct Coeff {
  float a, b, c;
  // Linear in the ball's place: tx is the signed forward distance in the torso frame, sty the
  // sideways distance already mirrored to be non-negative.
  float at(float tx, float sty) const { return a * tx + b + c * sty; }
};

// q1, q2 and q3 become the three components of the last footstep, in that order; q4 gives the step
// period for the kicks by direction.
struct StepCoeffs {
  Coeff q1, q2, q3, q4;
};

// Types other than 4 and 2 share one set. The tables are static, so the returned reference stays
// valid after the call.
const StepCoeffs& directionCoeffs(unsigned type) {
  static const StepCoeffs t4{{1.2793f, -0.2276f, 0.5773f}, {-0.4267f, 0.0946f, -0.5752f},
                             {-1.6817f, 1.3502f, -1.523f}, {2.3548f, 0.1708f, -0.922f}};
  static const StepCoeffs t2{{0.4094f, -0.0601f, 0.4108f}, {-0.1382f, 0.0902f, -0.6868f},
                             {-1.3812f, 1.0277f, -0.7983f}, {0.0618f, 0.485f, -0.0494f}};
  static const StepCoeffs rest{{0.6981f, -0.1195f, -0.2413f}, {0.0807f, 0.0151f, -0.1508f},
                               {-1.9196f, 0.9752f, 0.2075f}, {0.16f, 0.4376f, -0.2555f}};
  return type == 4 ? t4 : type == 2 ? t2 : rest;
}

// Only type 4 has separate sets for short and long kicks; for the other types longKick changes
// nothing.
const StepCoeffs& targetCoeffs(unsigned type, bool longKick) {
  static const StepCoeffs t4Short{{0.1956f, 0.0045f, 0.1072f}, {0.0537f, -0.0081f, -0.6019f},
                                  {-0.7017f, 0.9119f, 0.5761f}, {0, 0.58f, 0}};
  static const StepCoeffs t4Long{{0.1638f, 0.0323f, -0.251f}, {0.3195f, -0.0261f, -1.0235f},
                                 {-0.9565f, 0.8603f, -0.1631f}, {0, 0.58f, 0}};
  static const StepCoeffs t2{{0.1923f, 0.0135f, -0.0682f}, {0.0556f, -0.0073f, -0.4503f},
                             {-0.6666f, 0.7604f, -0.268f}, {0, 0.58f, 0}};
  static const StepCoeffs rest{{0.0011f, 0.055f, 0.0678f}, {0.1215f, -0.0055f, -0.8549f},
                               {-1.4033f, 0.9761f, 0.4662f}, {0, 0.58f, 0}};
  if (type == 4) return longKick ? t4Long : t4Short;
  return type == 2 ? t2 : rest;
}

struct FastKick {
  Vector offset;        // shoot-point offset; its y sign is chosen per call
  float behind;         // approach distance
  bool toTarget;        // fastKickToTarget's window, gates and closing choice
  float headingTol;     // degrees
};

// Works as a state machine that advances at most one stage per call, with currentBehavior as the
// stage: ordinary walk, ikPose, zeroKick2, omniWalkPrevCtrl, closing motion. The busy test holds
// each stage until its motion has finished. When no stage matches, the call ends in the approach
// walk.
void runFastKick(TovAgentH& a, Vector target, const FastKick& k) {
  if (a.busyDoingBehavior()) return;

  WorldState& ws = Singleton<WorldState>::getInstance();
  AgentModel& body = Singleton<AgentModel>::getInstance();
  const Player* me = ws.getMe();
  const Vector P = me->position.to2d();
  const float theta = me->orientation;
  const Vector R = ws.ball->finalPosition.to2d();
  const float phi = (target - R).getDirection();

  // Kick with the foot whose shoot point lies nearer.
  Vector o = k.offset;
  const Vector first = R + rotatedVector(Vector(-o.x, -o.y), phi);
  const Vector second = R + rotatedVector(Vector(-o.x, o.y), phi);
  // Only the sign is chosen here; a tie keeps +0.04. The size is fixed, so an offset whose y is
  // not 0.04 would be compared at one place and approached at another.
  o.y = first.getDistanceTo(P) > second.getDistanceTo(P) ? -0.04f : 0.04f;
  const Vector approachOffset(0, o.y);

  const Vector T = a.convertBallFromHeadToTorso();
  const float tx = std::fabs(T.x), ty = std::fabs(T.y);
  // The heading difference is wrapped, so a kick toward about 180 degrees can start.
  const float turn = std::fabs(GetNormalizeAngleDeg(theta - phi));
  bool window;
  if (k.toTarget) {
    window = tx >= 0.18f && tx <= 0.23f && ty <= 0.06f && turn < k.headingTol &&
             ws.ball->velocity.to2d().length() < 0.1f;
  } else {
    // The lower bound on ty keeps out a ball straight ahead between the feet, which the target
    // window accepts.
    window = tx >= 0.15f && tx <= 0.26f && ty >= 0.02f && ty <= 0.08f && turn < k.headingTol;
  }
  // s * T.y is the ball's sideways distance without its sign, so one coefficient set serves both
  // sides. A ball exactly in the middle counts as positive.
  const float s = T.y < 0 ? -1.0f : 1.0f;
  const float distance = (target - R).length();

  Behavior* c = a.currentBehavior;
  Behavior* const ik = a.ikPose;
  Behavior* const prev = a.omniWalkPrevCtrl;
  Behavior* const stabilise = a.zeroKick2;

  if (window && c != nullptr && c == a.omniWalkZMP) {
    if (k.toTarget) a.fastKickRunning = true;
    // The stance needs a fresh view of the ball.
    if (ws.clockTime == ws.lastVisionTime) {
      a.ikPose->init(Vector3f(0, 0.055f, -0.2f), Vector3f(0, -0.055f, -0.2f), 0.06f, Vector3f(0, 0, 0),
                     Vector3f(0, 0, 0));
      a.currentBehavior = ik;
      a.fastKickRunning = true;
    }
    // Without a fresh view the walk stays the current behavior, and the window is tested again on
    // the next call.
    return;
  }

  if (c != nullptr && c == ik && c->finished()) {
    if (k.toTarget) a.kickStartTime = ws.gameTime;
    a.currentBehavior = stabilise;
    if (stabilise != nullptr) stabilise->init();
    return;
  }

  if (c != nullptr && c == stabilise && c->finished()) {
    const Vector3f g = body.getGyroRate();
    const bool calm = k.toTarget ? (std::fabs(g.x) < 0.1f && std::fabs(g.y) < 0.1f && std::fabs(g.z) < 0.1f)
                                 : (std::fabs(g.x) < 5 && std::fabs(g.y) < 5 && std::fabs(g.z) < 2);
    // The finished pose stays current, so the gyro is read again on each call until the body is
    // calm enough.
    if (!calm) return;
    const float sty = s * T.y;
    // Kept for the closing motion: s is worked out anew on each call and could change sign while
    // the last step runs.
    a.fastKickFactor = s;
    if (k.toTarget) {
      a.kickContext = {T.x, sty, distance, 0};
    } else {
      a.kickContext = {T.x, sty};
    }
    const StepCoeffs& q = k.toTarget ? targetCoeffs(body.robotType, distance >= 7.5f) : directionCoeffs(body.robotType);
    // Example for type 2 by direction with T = (0.2, -0.05): sty is 0.05, q1 about 0.042, q2 about
    // 0.028, q3 about 0.712 and q4 about 0.495, which becomes a period of 0.50.
    const float q1 = q.q1.at(T.x, sty);
    const float q2 = q.q2.at(T.x, sty);
    const float q3 = TovAgentH::clampFastKickTurn(q.q3.at(T.x, sty));
    const float period = k.toTarget ? 0.58f : TovAgentH::fastKickPeriod(q.q4.at(T.x, sty));
    OmniWalkPrevCtrl* walk = a.omniWalkPrevCtrl;
    walk->walkToKickPlanner->period = period;
    walk->init();
    walk->SetPlanner(OmniWalkPrevCtrl::WALK_TO_KICK);
    walk->Start(s > 0 ? 0 : 1);
    if (s > 0) {
      walk->walkToKickPlanner->transitionPrep(Vector3f(q1, q2, q3), 1);
    } else {
      // Mirror image of the other side: sideways step and turn change sign, the forward part does
      // not. The example above gives (0.042, -0.028, -0.712).
      walk->walkToKickPlanner->transitionPrep(Vector3f(q1, -q2, -q3), 0);
    }
    // No init here, because walk is this same object and has already been initialised and given
    // its step.
    a.currentBehavior = prev;
    return;
  }

  if (c != nullptr && c == prev && c->finished()) {
    Behavior* closing;
    if (k.toTarget) {
      // Distance is measured afresh from the ball's present final position, while the side comes
      // from the stored factor.
      const bool longKick = distance >= 7.5f;
      if (a.fastKickFactor > 0) {
        closing = longKick ? a.fastKickContextDist : a.fastKickContextDist3to8;
      } else {
        closing = longKick ? a.fastKickContextDistLeft : a.fastKickContextDist3to8Left;
      }
    } else {
      closing = a.fastKickFactor > 0 ? a.fastKickContext : a.fastKickContextLeft;
    }
    a.currentBehavior = closing;
    if (closing != nullptr) {
      // Only keyframe motions adapt to the ball; others start as they are.
      if (auto* keyframes = dynamic_cast<SlotBehavior*>(closing)) keyframes->prepareContext(a.kickContext);
      closing->init();
    }
    // Cleared only once the closing motion is chosen; until then the flag keeps BehaveNormalPlayer
    // on the fast kick and away from the slow one.
    a.fastKickRunning = false;
    return;
  }

  a.goToShootPointChallenge(target, approachOffset, k.behind, true, false);
}

}  // namespace

float TovAgentH::fastKickPeriod(float q4) {
  if (q4 <= 0.32f) return 0.32f;
  // A whole number of 0.02 s control cycles.
  int hundredths = static_cast<int>(std::roundf(100 * q4));
  // An odd count goes up, never down: 0.45 gives 45, then 46, so 0.46.
  if (hundredths % 2 != 0) ++hundredths;
  return hundredths / 100.0f;
}

// Limits the turn to -45 to 90 degrees, in radians. It is applied before mirroring, so on the
// other side the range becomes -90 to 45.
float TovAgentH::clampFastKickTurn(float q3) {
  return std::max(static_cast<float>(-kPi / 4), std::min(static_cast<float>(kPi / 2), q3));
}

void TovAgentH::fastKickWithDirection(Vector target) {
  runFastKick(*this, target, FastKick{Vector(0.21f, 0.04f), 0.21f, false, 10});
}

// The approach distance is the full length of the offset, about 0.204, whereas the kick by
// direction uses only its x part.
void TovAgentH::fastKickToTarget(Vector target, float headingTol) {
  runFastKick(*this, target, FastKick{Vector(0.2f, 0.04f), Vector(0.2f, 0.04f).length(), true, headingTol});
}

}  // namespace agent
