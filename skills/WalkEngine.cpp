/*
 * Turns a queue of footsteps into leg joint speeds, one control cycle per call of execute(). Each
 * walking cycle ends a footstep that has run out, advances the centre of mass by preview control,
 * places both feet relative to it, leans them against the measured inclination and solves the
 * legs. The planner supplies footsteps and foot paths, while the engine keeps the time within the
 * step, the COM state and the summed tracking errors. Start() must fill the queue before execute()
 * does more than hold the legs still.
 */
#include "skills/WalkEngine.h"

#include <cmath>

#include "agent/Actions.h"
#include "geometry/Angle.h"
#include "geometry/RotationMatrix.h"
#include "geometry/SimulationCycle.h"
#include "geometry/Singleton.h"
#include "geometry/Vector.h"
#include "physics/AgentModel.h"
#include "skills/DribblePlanner.h"
#include "skills/FootstepPlanner.h"
#include "skills/FreeWalkPlanner.h"
#include "skills/FrontKickPlanner.h"
#include "skills/OmniDribblePlanner.h"
#include "skills/PreviewWalkCommon.h"
#include "skills/RunPlanner.h"
#include "world/Player.h"
#include "world/WorldState.h"

namespace {

// init() pairs this file with a COM height of 0.19 and the next one with 0.22; change height and
// file together.
const char* const kMatrices19 = "skills/WalkEngine/config/matrices19.txt";
const char* const kMatrices22 = "skills/WalkEngine/config/matrices22.txt";

// Clears the three entries of one axis state: position, velocity and acceleration.
void zeroState(MatrixMxN& m) {
  for (int i = 0; i < 3; ++i) m.Get(i, 0) = 0;
}

// A joint that does not exist reads as the origin, so the midpoints below can still be formed.
Vector3f engineJointPosition(int id) {
  const Joint* j = Singleton<AgentModel>::getInstance().getJoint(id);
  return j ? j->getPosition() : Vector3f(0, 0, 0);
}

// Direction from `from` to `to` in the own body's heading, length 1; zero
// when the points coincide (no body positions yet).
Vector3f bodyAxis(const Vector3f& from, const Vector3f& to) {
  Vector3f d = to - from;
  const Player* me = Singleton<WorldState>::getInstance().getMe();
  Vector h(d.x, d.y);
  // Only the horizontal part is turned into the body heading; z stays the height difference.
  h.rotate(-(me ? me->orientation : 0.0f));
  d.x = h.x;
  d.y = h.y;
  const float l = d.length();
  // Written as !(l > 0) so that a NaN length is caught as well as 0; dividing by either would
  // spoil the tilt angles.
  if (!(l > 0) || !std::isfinite(l)) return Vector3f(0, 0, 0);
  return d.normalize(1);
}

// Tilt of an axis in the sideways-vertical plane, 0 when upright.
float sidewaysTilt(const Vector3f& v) {
  // Leaning toward positive y gives a negative angle: for y 0.1 and z 0.995 the result is about
  // 1.471 - 1.571 = -0.1 rad.
  Vector a(v.y, v.z);
  Vector up(0, 1);
  a.normalize();
  up.normalize();
  return GetNormalizeAngleRad(std::atan2(a.y, a.x) - std::atan2(up.y, up.x));
}

}  // namespace

WalkEngine::WalkEngine(unsigned int type)
    : Behavior("WalkEngine"),
      robotType(type),
      currentPlanner(nullptr),
      jointTargets{},
      jointAngles{},
      jointSpeeds{},
      stepTime(0),
      planners{},
      comHeight(0.19f),
      hipWidth(0.11f),
      A(3, 3),
      B(3, 1),
      C(1, 3),
      Gp(1, 51),
      Kp(1, 4),
      controlX(0),
      controlY(0),
      errorSumX(0),
      errorSumY(0),
      legTilt{},
      trunkTilt{},
      zmpScratch(1, 1),
      stateScratch(3, 1) {
  // The engine owns all five planners and the array index must match EPlanner, because
  // ChangePlanner() indexes with it. currentPlanner merely points at one of them and is not
  // deleted separately.
  planners[FREE_WALK] = new FreeWalkPlanner(this, 0.2f, Vector3f(0, 0, 0));
  planners[DRIBBLE] = new DribblePlanner(this, 0.3f, Vector3f(0.25f, 0, 0));
  planners[OMNI_DRIBBLE] = new OmniDribblePlanner(this, 0.3f, Vector3f(0.25f, 0, 0));
  planners[FRONT_KICK] = new FrontKickPlanner(this, 0.3f, Vector3f(0.25f, 0, 0));
  planners[RUN] = new RunPlanner(this, 0.18f, Vector3f(0.25f, 0, 0));
  currentPlanner = planners[FREE_WALK];
  legAngles.reserve(8);
  init();
}

WalkEngine::~WalkEngine() {
  for (FootstepPlanner* p : planners) delete p;
}

// Picks the leg dimensions and matrices for the robot type and clears the controller. The footstep
// queue and currentPlanner stay as they are, so a new walk still needs Start().
void WalkEngine::init() {
  switch (robotType) {
    case 1:
      comHeight = 0.22f;
      hipWidth = 0.11f;
      load(kMatrices22);
      break;
    case 3:
      comHeight = 0.22f;
      hipWidth = 0.132f;
      load(kMatrices22);
      break;
    default:
      // Types 0, 2 and 4 share their leg dimensions.
      comHeight = 0.19f;
      hipWidth = 0.11f;
      load(kMatrices19);
      break;
  }
  for (com* c : {&currentCom, &nextCom}) {
    zeroState(c->x);
    zeroState(c->y);
  }
  controlX = controlY = errorSumX = errorSumY = 0;
  const Player* me = Singleton<WorldState>::getInstance().getMe();
  // Player 1 gets 0 and the others -90, also when the own player is not known yet. These arm
  // targets hold until a walking cycle of execute() writes its own.
  const float shoulders = (me && me->unum == 1) ? 0.0f : -90.0f;
  jointTargets[14] = shoulders;
  jointTargets[15] = shoulders;
  jointTargets[16] = 0;
  jointTargets[17] = 0;
  stepTime = 0;
}

// Looks the name up in the map matrixFiles points at. The constructor has already loaded once from
// the default map, so after swapping the map call init() or load() again.
bool WalkEngine::load(const char* name) {
  return PreviewWalkCommon::loadMatrices(name, *matrixFiles, A, B, C, Gp, Kp);
}

bool WalkEngine::finished() { return currentPlanner->Finished(); }

void WalkEngine::Start(int foot) {
  zeroState(currentCom.x);
  zeroState(currentCom.y);
  // nextCom must be cleared too: ComputeCOM() begins by copying it into currentCom, and an old
  // value would bring the previous walk's motion back.
  nextCom.x = currentCom.x;
  nextCom.y = currentCom.y;
  controlX = controlY = errorSumX = errorSumY = 0;
  currentPlanner->Init(foot);
  stepTime = 0;
}

void WalkEngine::ChangePlanner(EPlanner n) {
  if (n < FREE_WALK || n > RUN) return;
  // The new planner continues from footsteps only a started walk has.
  if (currentPlanner->GetNumberOfSteps() < 4) return;
  // currentPlanner still points at the old planner during this call, so the walk to be continued
  // can be reached. stepTime is not reset, and the running footstep goes on from where it was.
  planners[n]->ContinuePrevWalk();
  currentPlanner = planners[n];
}

void WalkEngine::ChangeVelocity(float period, float vx, float vy, float vturn) {
  currentPlanner->ChangeVelocity(period, vx, vy, vturn);
}

void WalkEngine::ChangeParams(std::vector<float>& params) { currentPlanner->ChangeParams(params); }

int WalkEngine::GetPlannerID() { return currentPlanner->GetID(); }

int WalkEngine::GetLastFoot() { return hasCurrentStep() ? currentPlanner->GetCurrent().foot : 2; }

// The current footstep is entry 2 of the queue, the index used in execute() and ComputeCOM(), so
// fewer than three entries hold none.
bool WalkEngine::hasCurrentStep() const { return currentPlanner->GetNumberOfSteps() >= 3; }

// ---------------------------------------------------------------- cycle

bool WalkEngine::IsEndOfStep() {
  // For a duration of 0.2 s the limit is 0.195: the step goes on at stepTime 0.18 and ends at 0.2.
  // The margin absorbs the rounding of the summed cycle times.
  if (!hasCurrentStep()) return false;
  // Also ends footsteps whose duration is not a whole number of cycles.
  return static_cast<double>(stepTime) > static_cast<double>(currentPlanner->GetCurrent().duration) - 0.005;
}

// Drops the finished footstep before the planner updates its queue. The time restarts at 0, so an
// overshoot past the duration is not carried into the next step.
void WalkEngine::EndOfStep() {
  currentPlanner->Remove();
  currentPlanner->Update();
  stepTime = 0;
}

void WalkEngine::sendZeroSpeeds() {
  Actions& actions = Singleton<Actions>::getInstance();
  for (int joint = 2; joint <= 13; ++joint) actions.moveJoint(joint, 0);
}

void WalkEngine::execute() {
  if (currentPlanner->Finished() || !hasCurrentStep()) {
    sendZeroSpeeds();
    return;
  }
  // Done before the COM step, so that this cycle already uses the new footstep at time 0.
  if (IsEndOfStep()) {
    EndOfStep();
    // Removing a footstep may have left fewer than three, and GetCurrent() needs them.
    if (!hasCurrentStep()) {
      sendZeroSpeeds();
      return;
    }
  }
  const Footstep current = currentPlanner->GetCurrent();
  ComputeCOM(stepTime, false);

  Vector3f left(0, 0, 0), right(0, 0, 0);
  float leftYaw = 0, rightYaw = 0;
  // With both feet down, each foot rests where its last footstep before entry 2 put it, or 0.055 m
  // to its side if there is none. The yaws stay 0.
  if (current.foot == 2) {
    const Footstep* l = currentPlanner->GetPreviousLeft(2);
    const Footstep* r = currentPlanner->GetPreviousRight(2);
    left = l ? l->position : Vector3f(0, 0.055f, 0);
    right = r ? r->position : Vector3f(0, -0.055f, 0);
  } else if (current.foot == 0) {
    // Foot 0 means the right foot carries the body, so the left one follows the swing path; foot 1
    // is the mirror case.
    right = currentPlanner->GetSupportPosition(stepTime, 2);
    rightYaw = currentPlanner->GetSupportOrientation(stepTime, 2);
    left = currentPlanner->GetSwingPosition(stepTime);
    leftYaw = currentPlanner->GetSwingOrientation(stepTime);
  } else if (current.foot == 1) {
    left = currentPlanner->GetSupportPosition(stepTime, 2);
    leftYaw = currentPlanner->GetSupportOrientation(stepTime, 2);
    right = currentPlanner->GetSwingPosition(stepTime);
    rightYaw = currentPlanner->GetSwingOrientation(stepTime);
  }

  // ComputeCOM() has already put the following cycle into nextCom; the pose is built from
  // currentCom, the state of this cycle.
  const Vector3f com(currentCom.x.Get(0, 0), currentCom.y.Get(0, 0), comHeight);
  Vector3f leftRel = left - com;
  Vector3f rightRel = right - com;

  ComputeActiveBalance();

  // Lean against the measured torso inclination.
  const Player* me = Singleton<WorldState>::getInstance().getMe();
  const double front = me ? me->inclinationFront : 0.0f;
  const double side = me ? me->inclinationSide : 0.0f;
  // An upright torso still gives -3 degrees; a front inclination of 6 gives -6 / 1.5 - 3 = -7.
  const float pitchDeg = static_cast<float>(-front / 1.5 - 3);
  const float rollDeg = static_cast<float>(-side / 1.5);
  const float pitch = pitchDeg * kPiFloat / 180;
  const float roll = rollDeg * kPiFloat / 180;
  const RotationMatrix ry = GetRotationMatrixY(pitch), rx = GetRotationMatrixX(roll);
  // Both feet get the same rotation, roll first and then pitch, and the same angles go into
  // ComputePose() so that soles and positions agree.
  leftRel = ry * (rx * leftRel);
  rightRel = ry * (rx * rightRel);

  jointTargets[14] = -90;
  jointTargets[15] = -90;
  jointTargets[16] = -(roll * 180 / kPiFloat);
  jointTargets[17] = -(roll * 180 / kPiFloat);

  // ComputePose() fills the leg entries of jointTargets; UpdatePose() must follow, as it works
  // from those targets.
  ComputePose(leftRel, Vector3f(pitch, roll, leftYaw), rightRel, Vector3f(pitch, roll, rightYaw));
  UpdatePose();

  stepTime = static_cast<float>(static_cast<double>(stepTime) + kCycleSeconds);
}

void WalkEngine::axisStep(MatrixMxN& state, MatrixMxN& next, float control) {
  PreviewWalkCommon::axisStep(A, B, state, next, control, stateScratch);
}

void WalkEngine::ComputeCOM(float t, bool fromStart) {
  currentCom.x = nextCom.x;
  currentCom.y = nextCom.y;
  const int s = fromStart ? 0 : 2;
  const Vector3f ref = currentPlanner->GetSupportPosition(t, s);

  float previewX = 0, previewY = 0;
  for (int j = 0; j < 50; ++j) {
    // The 50 samples run from t + 0.02 to t + 1.00 s, usually past the end of the current
    // footstep, so the planner must answer for later footsteps too.
    const Vector3f r = currentPlanner->GetSupportPosition(static_cast<float>(t + (j + 1) * kCycleSeconds), s);
    previewX += Gp.Get(0, j) * r.x;
    previewY += Gp.Get(0, j) * r.y;
  }
  // errorSumX and errorSumY carry over from cycle to cycle, which is why Start() and init() set
  // them to 0.
  controlX = PreviewWalkCommon::previewControl(C, Kp, currentCom.x, ref.x, previewX, errorSumX, zmpScratch);
  controlY = PreviewWalkCommon::previewControl(C, Kp, currentCom.y, ref.y, previewY, errorSumY, zmpScratch);

  axisStep(currentCom.x, nextCom.x, controlX);
  axisStep(currentCom.y, nextCom.y, controlY);
}

Vector3f WalkEngine::GetFeet2Hip() {
  const Vector3f feet = Vector3f::determineMidpoint(engineJointPosition(10), engineJointPosition(11));
  const Vector3f hips = Vector3f::determineMidpoint(engineJointPosition(2), engineJointPosition(3));
  return bodyAxis(feet, hips);
}

Vector3f WalkEngine::GetHip2Neck() {
  const Vector3f hips = Vector3f::determineMidpoint(engineJointPosition(2), engineJointPosition(3));
  return bodyAxis(hips, engineJointPosition(0));
}

void WalkEngine::ComputeActiveBalance() {
  const Vector3f v = GetFeet2Hip(), w = GetHip2Neck();
  legTilt[0] = legTilt[1] = sidewaysTilt(v);
  trunkTilt[0] = trunkTilt[1] = sidewaysTilt(w);
}

// The speed is returned for any joint number, but stored only for 0 to 21, the size of the arrays.
float WalkEngine::PredictEffector(int joint, float angle, float target) {
  const float speed = PreviewWalkCommon::jointSpeed(target, angle, Singleton<WorldState>::getInstance().deltaTime);
  if (joint >= 0 && joint < 22) {
    jointAngles[joint] = angle;
    jointSpeeds[joint] = speed;
  }
  return speed;
}

std::vector<float> WalkEngine::LegInvKin(int leg, Vector3f position, Vector3f orientation) {
  std::vector<float> angles;
  PreviewWalkCommon::legInvKin(ik, leg, position, orientation, angles);
  return angles;
}

void WalkEngine::ComputePose(Vector3f leftPosition, Vector3f leftOrientation, Vector3f rightPosition,
                             Vector3f rightOrientation) {
  PreviewWalkCommon::computePose(ik, legAngles, jointTargets, leftPosition, leftOrientation, rightPosition,
                                 rightOrientation);
}

void WalkEngine::UpdatePose() { PreviewWalkCommon::updatePose(jointTargets, jointAngles, jointSpeeds); }

void WalkEngine::ComputeFeetRel2Pelvis(Vector3f& pelvis, Vector3f& left, Vector3f& right,
                                       Vector3f& leftOrientation, Vector3f& rightOrientation) {
  PreviewWalkCommon::computeFeetRel2Pelvis(pelvis, left, right, leftOrientation, rightOrientation);
}
