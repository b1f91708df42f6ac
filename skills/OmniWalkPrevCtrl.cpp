/*
 * Walks by preview control: a planner supplies a queue of footsteps and the reference they imply,
 * and the centre of mass is steered to follow it. Each execute() handles the end of a step,
 * advances the centre of mass by one cycle, places both feet relative to it and turns them into
 * joint motion. Call init(), choose a planner with SetPlanner(), then build a queue with Start()
 * or Change() before executing. At the end of a normal step the queue is rebuilt around the
 * current motion, so the origin moves along with the robot.
 */
#include "skills/OmniWalkPrevCtrl.h"

#include <cmath>

#include "agent/Actions.h"
#include "geometry/Angle.h"
#include "geometry/RotationMatrix.h"
#include "geometry/SimulationCycle.h"
#include "geometry/Singleton.h"
#include "skills/CFootstepPlanner.h"
#include "skills/CFreeWalkPlanner.h"
#include "skills/CWalkKickPlanner.h"
#include "skills/CWalkToKickPlanner.h"
#include "skills/PreviewWalkCommon.h"
#include "world/GameState.h"
#include "world/WorldState.h"

namespace {

const char* const kMatrixFile = "skills/OmniWalk/matrices.txt";
const float kLegHeight = 0.19f;

// The column holds position, velocity and acceleration along one horizontal axis.
void setState(MatrixMxN& m, float a, float b, float c) {
  m.Get(0, 0) = a;
  m.Get(1, 0) = b;
  m.Get(2, 0) = c;
}

// Where a foot stands when the queue has no footstep of it yet.
Vector3f nominalFoot(bool left) { return Vector3f(0, left ? 0.055f : -0.055f, 0); }

}  // namespace

OmniWalkPrevCtrl::OmniWalkPrevCtrl()
    : Behavior("OmniWalkPrevCtrl"),
      walkKickPlanner(nullptr),
      walkToKickPlanner(nullptr),
      pitchOffset(2.0f),
      inclinationDivisor(1.5f),
      currentPlanner(nullptr),
      walkToKickMode(false),
      stepCount(0),
      lastStep(-1),
      jointTargets{},
      jointAngles{},
      jointSpeeds{},
      stepTime(0),
      freeWalkPlanner(nullptr),
      A(3, 3),
      B(3, 1),
      C(1, 3),
      Gp(1, 51),
      Kp(1, 4),
      storedPosition(0, 0),
      storedVelocity(0, 0),
      storedAcceleration(0, 0),
      storedSupport(0),
      storedControl(0, 0),
      storedErrorSum(0, 0),
      target(0, 0),
      controlX(0),
      controlY(0),
      errorSumX(0),
      errorSumY(0),
      zmpScratch(1, 1),
      stateScratch(3, 1) {
  // The planners are owned here and get a pointer back to this engine. currentPlanner merely
  // points at one of them, so the destructor does not delete it.
  walkKickPlanner = new CWalkKickPlanner(this);
  freeWalkPlanner = new CFreeWalkPlanner(this);
  walkToKickPlanner = new CWalkToKickPlanner(this);
  currentPlanner = freeWalkPlanner;
  legAngles.reserve(8);
}

OmniWalkPrevCtrl::~OmniWalkPrevCtrl() {
  delete walkKickPlanner;
  delete freeWalkPlanner;
  delete walkToKickPlanner;
}

void OmniWalkPrevCtrl::init() {
  // The matrices are loaded again only when their source has changed, so repeated init() calls
  // skip the parsing.
  if (matricesFrom != matrixFiles) {
    matricesFrom = matrixFiles;
    load(kMatrixFile);
  }
  walkToKickMode = false;
  stepCount = 0;
  // The step counter starts at 0, so -1 matches no step and means that no last step has been
  // chosen.
  lastStep = -1;
  for (com* c : {&currentCom, &nextCom}) {
    setState(c->x, 0, 0, 0);
    setState(c->y, 0, 0, 0);
  }
  stepTime = 0;
  controlX = controlY = errorSumX = errorSumY = 0;
  jointTargets[14] = -90;
  jointTargets[15] = -90;
  jointTargets[16] = 15;
  jointTargets[17] = -15;
}

bool OmniWalkPrevCtrl::finished() { return currentPlanner->Finished(); }

bool OmniWalkPrevCtrl::load(const char* name) {
  return PreviewWalkCommon::loadMatrices(name, *matrixFiles, A, B, C, Gp, Kp);
}

// Selecting a planner empties its queue, so Start() or Change() must follow before walking. Call
// this after init(), which would clear the walk-to-kick mode again.
void OmniWalkPrevCtrl::SetPlanner(ePlanner p) {
  switch (p) {
    case FREE_WALK:
      currentPlanner = freeWalkPlanner;
      break;
    case WALK_KICK_0:
    case WALK_KICK_1:
    case WALK_KICK_2:
    case WALK_KICK_3:
      currentPlanner = walkKickPlanner;
      // The subtraction needs the four WALK_KICK values to be consecutive and in the same order as
      // eKick.
      walkKickPlanner->SetKick(static_cast<CWalkKickPlanner::eKick>(p - WALK_KICK_0));
      break;
    case WALK_TO_KICK:
      currentPlanner = walkToKickPlanner;
      walkToKickMode = true;
      break;
    default:
      break;
  }
  currentPlanner->SetFinished(false);
  currentPlanner->Clear();
}

// Starts from rest with the feet 11 cm apart and the centre of mass at the origin. Two entries of
// zero duration record where the feet stand, so the double support phase sits at index 2, where
// the lookups for the current step begin. A foot other than 0 or 1 leaves the queue empty, and
// execute() then just sends zero speeds.
void OmniWalkPrevCtrl::Start(int foot) {
  WorldState& ws = Singleton<WorldState>::getInstance();
  const Vector3f left(0, 0.055f, 0), right(0, -0.055f, 0), centre(0, 0, 0);

  walkKickPlanner->firstUpdate = true;
  walkKickPlanner->ballAtStart = ws.ball ? ws.ball->finalPosition.to2d() : Vector(0, 0);
  walkKickPlanner->SetTarget(target.x, target.y);
  walkKickPlanner->kickFoot = -1;

  setState(currentCom.x, 0, 0, 0);
  setState(currentCom.y, 0, 0, 0);
  // ComputeCOM() begins by copying nextCom over currentCom, so a state written to currentCom alone
  // would be lost in the next cycle.
  nextCom = currentCom;
  controlX = controlY = errorSumX = errorSumY = 0;

  currentPlanner->SetFinished(false);
  currentPlanner->Clear();
  const float p = currentPlanner->GetPeriod();
  const int mode = ws.gameState ? ws.gameState->playMode : 0;
  // Own kick-off, kick-in and goal kick leave time to settle first.
  const bool ownRestart =
      mode == GameState::OUR_KICKOFF || mode == GameState::OUR_KICKIN || mode == GameState::OUR_GOAL_KICK;
  const float d = ownRestart && !walkToKickMode ? 0.6f : 0.3f;

  stepTime = 0;
  const std::pair<float, float> still(0.0f, 0.0f);
  if (foot == 0) {
    currentPlanner->Add(CFootstep(right, still, 0, 0));
    currentPlanner->Add(CFootstep(left, still, 0, 1));
    currentPlanner->Add(CFootstep(centre, still, d, 2));
    currentPlanner->Add(CFootstep(right, still, p, 0));
  } else if (foot == 1) {
    currentPlanner->Add(CFootstep(left, still, 0, 1));
    currentPlanner->Add(CFootstep(right, still, 0, 0));
    currentPlanner->Add(CFootstep(centre, still, d, 2));
    currentPlanner->Add(CFootstep(left, still, p, 1));
  } else {
    return;  // no foot to start on: nothing to plan from
  }
  currentPlanner->Update();
}

// Rebuilds the queue in mid-walk without a double support phase. The two zero-length entries give
// the foot positions and the third is the running step, which makes the three entries execute()
// requires. The support foot comes first and third, so the steps alternate. Any support other than
// 0 or 1 leaves the queue empty.
void OmniWalkPrevCtrl::queueFromFeet(int support, const Vector3f& left, const Vector3f& right) {
  currentPlanner->SetFinished(false);
  currentPlanner->Clear();
  const float p = currentPlanner->GetPeriod();
  const std::pair<float, float> still(0.0f, 0.0f);
  stepTime = 0;
  if (support == 0) {
    currentPlanner->Add(CFootstep(right, still, 0, 0));
    currentPlanner->Add(CFootstep(left, still, 0, 1));
    currentPlanner->Add(CFootstep(right, still, p, 0));
  } else if (support == 1) {
    currentPlanner->Add(CFootstep(left, still, 0, 1));
    currentPlanner->Add(CFootstep(right, still, 0, 0));
    currentPlanner->Add(CFootstep(left, still, p, 1));
  } else {
    return;
  }
  currentPlanner->Update();
}

// Takes over from another motion: the feet come from the measured pose, and the centre of mass
// state and support foot from the stored values, which must be filled in beforehand.
void OmniWalkPrevCtrl::Change() {
  WorldState& ws = Singleton<WorldState>::getInstance();
  walkKickPlanner->firstUpdate = true;
  walkKickPlanner->ballAtStart = ws.ballPosition;
  walkKickPlanner->SetTarget(target.x, target.y);
  walkKickPlanner->kickFoot = -1;

  Vector3f pelvis, left, right, leftOrientation, rightOrientation;
  ComputeFeetRel2Pelvis(pelvis, left, right, leftOrientation, rightOrientation);
  left.z = 0;
  right.z = 0;
  // The midpoint of the feet becomes the origin. Feet at y 0.06 and -0.05 have their middle at
  // 0.005 and end up at 0.055 and -0.055.
  const Vector3f mid = Vector3f::determineMidpoint(left, right);
  left = left - mid;
  right = right - mid;

  setState(currentCom.x, storedPosition.x, storedVelocity.x, storedAcceleration.x);
  setState(currentCom.y, storedPosition.y, storedVelocity.y, storedAcceleration.y);
  nextCom = currentCom;
  // The accumulated error belongs to the earlier reference and would otherwise push the new motion
  // off course.
  errorSumX = errorSumY = 0;

  queueFromFeet(storedSupport, left, right);
}

bool OmniWalkPrevCtrl::Aborted() {
  return currentPlanner == walkKickPlanner && walkKickPlanner->Aborted();
}

Vector3f OmniWalkPrevCtrl::GetLFoot() {
  const CFootstep* f = currentPlanner->GetPreviousLeft(2);
  return f ? f->position : nominalFoot(true);
}

Vector3f OmniWalkPrevCtrl::GetRFoot() {
  const CFootstep* f = currentPlanner->GetPreviousRight(2);
  return f ? f->position : nominalFoot(false);
}

// During double support this reports the entry before it. After Start(0) that is the left foot, so
// the result is 1; an empty queue gives 2.
int OmniWalkPrevCtrl::GetPrevSupport() {
  if (currentPlanner->IsEmpty()) return 2;
  const CFootstep& cur = currentPlanner->GetCurrent();
  return cur.foot == 2 ? currentPlanner->GetFootstep(1).foot : cur.foot;
}

// ---------------------------------------------------------------- cycle

void OmniWalkPrevCtrl::sendZeroSpeeds() {
  // Left leg, right leg, then the arms.
  static const int kOrder[16] = {2, 4, 6, 8, 10, 12, 3, 5, 7, 9, 11, 13, 14, 16, 15, 17};
  Actions& actions = Singleton<Actions>::getInstance();
  for (int joint : kOrder) actions.moveJoint(joint, 0);
}

void OmniWalkPrevCtrl::execute() {
  // Only a queue built by Start, Change or Replan can be walked.
  if (currentPlanner->GetNumberOfSteps() < 3) {
    sendZeroSpeeds();
    return;
  }

  // 1. Step end.
  float D = currentPlanner->GetCurrent().duration;
  if (stepCount == lastStep) {
    // The last step is shortened to the walk-to-kick period plus an even
    // number of hundredths.
    const float d = walkToKickPlanner->period;
    // With a period of 0.4 and a step of 0.6, half the excess is 10 hundredths and the step
    // becomes 0.5. For a step of 0.5 it is 5, which is odd and goes up to 6, giving 0.46.
    float c = std::round((D - d) * 0.5f * 100);
    if (std::fmod(c, 2.0f) != 0) c += 1;
    D = c / 100 + d;
  }
  const double t = stepTime;
  // Step time is a sum of rounded cycle times, so it is compared within 5 ms. Durations must lie
  // that close to a multiple of the cycle, or the window is missed and the step does not end here.
  if (t > D - 0.005 && t < D + 0.005) {
    const int old = stepCount++;
    // The last step keeps its footstep in the queue, so the pose below can still be computed from
    // it.
    if (old == lastStep) {
      currentPlanner->SetFinished(true);
    } else {
      currentPlanner->Remove();
      if (!walkToKickMode) Replan();
    }
    // Removing a step or replanning may leave too few entries, so the test from the top is
    // repeated before the queue is read.
    if (currentPlanner->GetNumberOfSteps() < 3) {
      sendZeroSpeeds();
      return;
    }
  }

  // 2.-3.
  const CFootstep cur = currentPlanner->GetCurrent();
  const bool finalStep = currentPlanner->GetCurrent() == currentPlanner->GetLast();
  ComputeCOM(stepTime, false);

  // 4. Foot targets.
  Vector3f L(0, 0, 0), R(0, 0, 0), oL(0, 0, 0), oR(0, 0, 0);
  // Interpolates linearly over the step and needs a duration above zero. From 0 to 10 over 0.4 s,
  // a step time of 0.1 gives 2.5.
  auto lerp = [&](float a, float b) { return a + (b - a) / cur.duration * stepTime; };
  // The last footstep has no successor to swing towards, so the planner's closing swing is used
  // and the free foot keeps the yaw it had.
  if (finalStep) {
    const CFootstep& previous = currentPlanner->GetPrevious();
    if (cur.foot == 0) {
      R = cur.position;
      L = currentPlanner->GetLastSwing(stepTime);
      oR.z = lerp(cur.angles.first, cur.angles.second);
      oL.z = previous.angles.second;
    } else if (cur.foot == 1) {
      L = cur.position;
      R = currentPlanner->GetLastSwing(stepTime);
      oL.z = lerp(cur.angles.first, cur.angles.second);
      oR.z = previous.angles.second;
    }
  } else if (cur.foot == 2) {
    const CFootstep* left = currentPlanner->GetPreviousLeft(2);
    const CFootstep* right = currentPlanner->GetPreviousRight(2);
    L = left ? left->position : nominalFoot(true);
    R = right ? right->position : nominalFoot(false);
  } else if (cur.foot == 0 || cur.foot == 1) {
    const CFootstep& previous = currentPlanner->GetPrevious();
    const CFootstep& next = currentPlanner->GetNext();
    const float supportYaw = lerp(cur.angles.first, cur.angles.second);
    // The swing foot turns from the yaw at which its previous support ended to the one at which
    // its next begins.
    const float swingYaw = lerp(previous.angles.second, next.angles.first);
    const Vector3f swing = currentPlanner->GetSwingPosition(stepTime);
    if (cur.foot == 0) {
      R = cur.position;
      L = swing;
      oR.z = supportYaw;
      oL.z = swingYaw;
    } else {
      L = cur.position;
      R = swing;
      oL.z = supportYaw;
      oR.z = swingYaw;
    }
  }

  // 5. Feet relative to the COM; the legs are placed for a COM 0.19 m up.
  const Vector3f P(currentCom.x.Get(0, 0), currentCom.y.Get(0, 0), kLegHeight);
  Vector3f relL = L - P;
  Vector3f relR = R - P;

  // 6. Lean against the measured torso inclination while walking.
  if (!finalStep && !walkToKickMode) {
    const Player* me = Singleton<WorldState>::getInstance().getMe();
    const float front = me ? me->inclinationFront : 0.0f;
    const float side = me ? me->inclinationSide : 0.0f;
    // With the default settings a front inclination of 3 degrees gives -3 / 1.5 - 2 = -4 degrees.
    // Without a player object the inclination counts as 0 and the fixed -2 degrees remain.
    const float pitch = (-front / inclinationDivisor - pitchOffset) * kPiFloat / 180;
    const float roll = (-side / inclinationDivisor) * kPiFloat / 180;
    const RotationMatrix ry = GetRotationMatrixY(pitch), rx = GetRotationMatrixX(roll);
    // Roll is applied before pitch, and both feet must get the same order to keep their relative
    // placement. The feet receive the same tilt as orientation, while their yaw in z stays.
    relL = ry * (rx * relL);
    relR = ry * (rx * relR);
    oL.x = oR.x = pitch;
    oL.y = oR.y = roll;
  }

  // 7.
  ComputePose(relL, oL, relR, oR);
  UpdatePose();

  // 8.
  stepTime = static_cast<float>(static_cast<double>(stepTime) + kCycleSeconds);
  // Finishing is reported slightly early, from 95 percent of the final step: 0.38 s for a step of
  // 0.4 s.
  if (finalStep && static_cast<double>(stepTime) >= 0.95 * cur.duration) currentPlanner->SetFinished(true);
}

void OmniWalkPrevCtrl::axisStep(MatrixMxN& state, MatrixMxN& next, float control) {
  PreviewWalkCommon::axisStep(A, B, state, next, control, stateScratch);
}

// Moves the centre of mass on by one cycle, so it must run once per cycle. The control for each
// axis combines the present state, the accumulated error and a weighted sum of the next 50
// reference points, the first of them one cycle ahead. The axes are independent and share the same
// matrices.
void OmniWalkPrevCtrl::ComputeCOM(float t, bool fromStart) {
  currentCom.x = nextCom.x;
  currentCom.y = nextCom.y;
  // Index 2 is the running step, behind the two entries that record the feet; fromStart reads from
  // the head of the queue instead.
  const int i0 = fromStart ? 0 : 2;
  const Vector3f ref = currentPlanner->GetZMP(t, i0);

  float sumX = 0, sumY = 0;
  for (int j = 0; j < 50; ++j) {
    const Vector3f r = currentPlanner->GetZMP(static_cast<float>(t + kCycleSeconds * (j + 1)), i0);
    sumX += Gp.Get(0, j) * r.x;
    sumY += Gp.Get(0, j) * r.y;
  }
  controlX = PreviewWalkCommon::previewControl(C, Kp, currentCom.x, ref.x, sumX, errorSumX, zmpScratch);
  controlY = PreviewWalkCommon::previewControl(C, Kp, currentCom.y, ref.y, sumY, errorSumY, zmpScratch);

  axisStep(currentCom.x, nextCom.x, controlX);
  axisStep(currentCom.y, nextCom.y, controlY);
}

// Shifts the origin to the upcoming centre of mass, which keeps coordinates small however far the
// robot walks. If that point is at x 0.04, a foot at 0.10 is queued at 0.06. Unlike Start() and
// Change(), this keeps the accumulated error, since the motion continues.
void OmniWalkPrevCtrl::Replan() {
  const Vector3f c(nextCom.x.Get(0, 0), nextCom.y.Get(0, 0), 0);
  const CFootstep* left = currentPlanner->GetPreviousLeft(2);
  const CFootstep* right = currentPlanner->GetPreviousRight(2);
  // Positions are taken by value here because queueFromFeet() clears the queue that these pointers
  // refer to.
  const Vector3f relL = (left ? left->position : nominalFoot(true)) - c;
  const Vector3f relR = (right ? right->position : nominalFoot(false)) - c;
  int support = 2;
  if (!currentPlanner->IsEmpty()) {
    const CFootstep& cur = currentPlanner->GetCurrent();
    support = cur.foot == 2 ? currentPlanner->GetFootstep(1).foot : cur.foot;
  }

  // The COM becomes the new origin and keeps its motion.
  setState(currentCom.x, 0, nextCom.x.Get(1, 0), nextCom.x.Get(2, 0));
  setState(currentCom.y, 0, nextCom.y.Get(1, 0), nextCom.y.Get(2, 0));
  nextCom = currentCom;

  queueFromFeet(support, relL, relR);
}

void OmniWalkPrevCtrl::ComputeFeetRel2Pelvis(Vector3f& pelvis, Vector3f& left, Vector3f& right,
                                             Vector3f& leftOrientation, Vector3f& rightOrientation) {
  PreviewWalkCommon::computeFeetRel2Pelvis(pelvis, left, right, leftOrientation, rightOrientation);
}

std::vector<float> OmniWalkPrevCtrl::LegInvKin(int leg, Vector3f position, Vector3f orientation) {
  std::vector<float> angles;
  PreviewWalkCommon::legInvKin(ik, leg, position, orientation, angles);
  return angles;
}

void OmniWalkPrevCtrl::ComputePose(Vector3f leftPosition, Vector3f leftOrientation, Vector3f rightPosition,
                                   Vector3f rightOrientation) {
  PreviewWalkCommon::computePose(ik, legAngles, jointTargets, leftPosition, leftOrientation, rightPosition,
                                 rightOrientation);
}

void OmniWalkPrevCtrl::UpdatePose() { PreviewWalkCommon::updatePose(jointTargets, jointAngles, jointSpeeds); }
