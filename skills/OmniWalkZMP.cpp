/*
 * Turns step commands into a biped walk: planned footsteps give a zero-moment-point reference, a
 * controller turns that into centre-of-mass records for one step, and the legs follow by inverse
 * kinematics. The command setters store limited step values, which feed the footstep plan at the
 * next planning. execute runs each cycle: at a step end, or after init, it calls plan, which fills
 * comSamples and the foot slots, and between plans it only looks the records up by elapsed time.
 * Slot 0 of leftSteps and rightSteps is the step being walked, slot 1 the one after it. lastCom
 * and accumError carry the motion from one plan into the next, so init must clear both before a
 * fresh start.
 */
#include "skills/OmniWalkZMP.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "agent/Actions.h"
#include "geometry/Angle.h"
#include "geometry/HomogMatrix.h"
#include "geometry/RotationMatrix.h"
#include "geometry/Sine.h"
#include "geometry/Singleton.h"
#include "physics/AgentModel.h"
#include "skills/MatrixTextReader.h"
#include "skills/ZMPReference.h"
#include "skills/JointSpeedLimits.h"
#include "world/LaneClones.h"
#include "world/WorldState.h"

namespace {

const double kZmpSpeedLimit = JointSpeedLimits::kCommand;
const char* const kZmpMatrixFile = "movs/matrices.txt";

// Largest number of samples per step kept by the reference buffer; far above
// any step the walk plans (at most 999), it only keeps a stray stand-alone
// call from asking for unbounded memory.
const double kMaxSamplesPerStep = 100000;

// Preview sums computed side by side.
constexpr int kSumLanes = 8;

double limitZmp(double v, double lo, double hi) { return std::min(std::max(v, lo), hi); }

// Indices outside the reference read as 0, so callers may look past its end without a check of
// their own.
float sampleAxis(const OmniWalkZMP::ZMP* zmp, int n, int k, int axis) {
  if (zmp == nullptr || k < 0 || k >= n) return 0.0f;
  return axis == 0 ? zmp[k].position.x : zmp[k].position.y;
}

double sampleTimeAt(const OmniWalkZMP::ZMP* zmp, int n, int k) {
  if (zmp == nullptr || k < 0 || k >= n) return 0.0;
  return zmp[k].time;
}

// The preview term of `steps` steps: sums[k] is the sum over j < length(k) of gains[j] * z[k + j],
// added in the order of j, where length(k) = min(n - k, horizon), at least 0. Lengths never grow
// with k, so the last of a group's is common to all. Eight steps' sums side by side, each lane
// rounding as one sum alone: one sum is a chain of dependent additions, eight overlap. z holds
// kSumLanes readable values past steps + horizon.
LANE_CLONES void previewSumLanes(const double* gains, const double* z, int n, int horizon, int steps, double* sums) {
  typedef double D4 __attribute__((vector_size(32)));
  for (int k0 = 0; k0 < steps; k0 += kSumLanes) {
    const int lanes = std::min(kSumLanes, steps - k0);
    int length[kSumLanes];
    // A step near the end of the reference has fewer samples left than the horizon: with n = 100,
    // horizon 50 and k = 60 the sum has 40 terms, and from k = 100 on it has none.
    for (int l = 0; l < lanes; ++l) length[l] = std::max(0, std::min(n - (k0 + l), horizon));
    // For example, with 10 samples left at k0 and a longer horizon, the eight lengths are 10 down
    // to 3. The vector loop then adds 3 terms to each lane, and the scalar loop below gives lane 0
    // its other 7.
    const int common = length[lanes - 1];
    D4 low = {0, 0, 0, 0}, high = {0, 0, 0, 0};
    for (int j = 0; j < common; ++j) {
      const double g = gains[j];
      D4 zl, zh;
      // memcpy is used because z + k0 + j is rarely aligned for a 32-byte vector. Both halves are
      // read even when the last group has fewer than eight lanes, which is why z needs the padding
      // behind it.
      std::memcpy(&zl, z + k0 + j, sizeof zl);
      std::memcpy(&zh, z + k0 + 4 + j, sizeof zh);
      low += g * zl;
      high += g * zh;
    }
    double f[kSumLanes];
    std::memcpy(f, &low, sizeof low);
    std::memcpy(f + 4, &high, sizeof high);
    // Lanes past the last step were computed with the others but are dropped here, so sums is
    // written for k < steps only.
    for (int l = 0; l < lanes; ++l) {
      for (int j = common; j < length[l]; ++j) f[l] += gains[j] * z[k0 + l + j];
      sums[k0 + l] = f[l];
    }
  }
}

}  // namespace

OmniWalkZMP::OmniWalkZMP()
    : Behavior("SKILL_OMNI_WALK_ZMP"),
      accumError{0, 0},
      hipWidth(0.11),
      previewHorizon(kMaxHorizon),
      previewGains{},
      B{},
      C{},
      A{},
      Kp{},
      Ac{},
      Bp{},
      Xp{},
      cl(0),
      sampleTime(0.002),
      jointTargets{},
      lastAngles{},
      lastSpeeds{},
      swingYaw(Vector3f(), Vector3f(), 0),
      supportYaw(Vector3f(), Vector3f(), 0),
      swingCurve(Vector3f(), Vector3f(), Vector3f(), 0),
      replan(true),
      stepHeight(0.06),
      stepX(0),
      stepY(0),
      period(0.8),
      comHeight(0.2),
      turn(0),
      pitchOffset(1),
      pitchDivisor(2),
      rollDivisor(2),
      maxStepChange(0.02),
      pendulumHeight(true),
      lastPeriod(0),
      lastStepX(0),
      lastStepY(0),
      lastTurn(0),
      prevAccumError(0, 0),
      stepChanged(false),
      optimizationMode(false),
      optimizationParams{},
      jointOffsets{},
      stepStartTime(0),
      analyticStartedX(false),
      analyticStartedY(false),
      analyticBoundary{},
      analyticSavedX{},
      analyticSavedY{},
      analyticMode(false),
      planSamples(0) {
  // Six steps at the longest period the plan accepts, plus the zero tail.
  zmpBuffer.reserve((kPlanSteps + 1) * (kComRecords - 1) + kComRecords + 1);
  // A step has at most kComRecords - 1 samples, because boundedPeriod caps the period, and needs
  // one more record for its end state.
  controllerBuffer.resize(kComRecords);
  previewSums.resize(kComRecords);
  // Covers the largest steps + horizon + kSumLanes that zmpPreviewController fills. Raising any of
  // these limits means raising this size too.
  axisSamples.resize(kComRecords + kMaxHorizon + 1 + kSumLanes);
  legAngles.reserve(8);
  // comSamples does not exist yet at this point, so init must not plan or read COM records. It
  // sets replan instead, and the first execute does the planning.
  init();
  comSamples.reset(new CoM[kComRecords]());
}

OmniWalkZMP::~OmniWalkZMP() = default;

// Puts the walk back to standing on both feet at the walk origin. The order matters: the robot
// type sets hipWidth, which the start feet need, and the sample spacing must be settled before a
// period is turned into a sample count.
void OmniWalkZMP::init() {
  WorldState& ws = Singleton<WorldState>::getInstance();
  analyticStartedX = false;
  analyticStartedY = false;
  pendulumHeight = true;
  turn = 0;
  stepStartTime = ws.clockTime;

  initZmpPreviewController();

  lastCom = CoM();

  if (optimizationMode) {
    stepHeight = optimizationParams[0];
    sampleTime = optimizationParams[1];
    pitchDivisor = optimizationParams[2];
    rollDivisor = optimizationParams[3];
    maxStepChange = optimizationParams[4];
  } else {
    pitchDivisor = 2;
    stepHeight = 0.06;
    rollDivisor = 2;
    sampleTime = 0.002;
    maxStepChange = 0.01;
  }
  // The sample spacing sizes every plan buffer: it must be a real positive time.
  if (!(sampleTime > 0) || !std::isfinite(sampleTime)) sampleTime = 0.002;

  // Runs after the parameters above and overrides some of them, in optimization mode too: type 1
  // replaces pitchDivisor, and the default branch replaces maxStepChange.
  switch (Singleton<AgentModel>::getInstance().robotType) {
    case 1:
      hipWidth = 0.11;
      comHeight = 0.22;
      pitchOffset = 7;
      pitchDivisor = 3;
      break;
    case 3:
      hipWidth = 0.132;
      comHeight = 0.22;
      pitchOffset = 5;
      break;
    default:  // 0, 2, 4
      hipWidth = 0.11;
      comHeight = 0.2;
      pitchOffset = 1;
      maxStepChange = 0.02;
      break;
  }

  // With hipWidth 0.11 the feet stand at y = 0.055 and y = -0.055. Both carry the support flag,
  // which makes the first step a double support.
  startLeft = setFoot(Vector(0, static_cast<float>(hipWidth / 2)), true, false, 0, 0);
  startRight = setFoot(Vector(0, static_cast<float>(-hipWidth / 2)), true, true, 0, 0);
  // plan takes the lift-off feet from slot 0 and the starting feet from slot 1, so both must hold
  // the standing pose before the first plan.
  leftSteps[0] = leftSteps[1] = startLeft;
  rightSteps[0] = rightSteps[1] = startRight;
  period = 0.8;
  stepX = stepY = 0;
  replan = true;
  stepChanged = false;
  lastPeriod = lastStepX = lastStepY = lastTurn = 0;
  for (float& o : jointOffsets) o = 0;
}

OmniWalkZMP::Foot OmniWalkZMP::setFoot(Vector position, bool support, bool side, double time, double angle) {
  Foot f;
  f.position = position;
  f.support = support;
  f.side = side;
  f.time = time;
  f.angle = angle;
  return f;
}

// ---------------------------------------------------------------- commands

double OmniWalkZMP::boundedPeriod(double p) const {
  const double lo = 2 * sampleTime;
  const double hi = (kComRecords - 1) * sampleTime;
  // Written as a negated comparison so that a NaN also ends up at the lower bound. With 0.002 s
  // samples that bound is 0.004 s.
  if (!(p >= lo)) return lo;
  if (p > hi) return hi;
  return p;
}

// c bounds the change of turn per step and m the turn itself, in degrees. Changes are measured
// from the last planned step, not the last command, so repeated calls within one step do not add
// up: after a step of 0.03, a request for 0.10 with maxStepChange 0.02 gives 0.05 however often it
// is sent.
void OmniWalkZMP::commandTurnAndSteps(double newPeriod, double x, double y, double newTurn, double c, double m) {
  const double xs = lastStepX + limitZmp(x - lastStepX, -maxStepChange, maxStepChange);
  const double ys = lastStepY + limitZmp(y - lastStepY, -0.02, 0.02);
  const double ts = lastTurn + limitZmp(newTurn - lastTurn, -c, c);
  const double v = std::max(std::fabs(xs), std::fabs(ys));
  // Longer steps leave less room to turn: with m = 17 and a step of 0.08 the limit is 13 degrees.
  // The two branches meet at v = 0.2, where 50 * v is 10.
  const double turnLimit = v < 0.2 ? m - 50 * v : m - 10;
  // A period that is not a number is dropped; others are kept inside what a
  // step's records can hold.
  if (std::isfinite(newPeriod)) period = boundedPeriod(newPeriod);
  stepX = xs;
  stepY = ys;
  turn = ts > 0 ? std::min(ts, turnLimit) : std::max(ts, -turnLimit);
  // On the server the robots carry the longest steps only straight: turning 6 to 18 degrees a step, they fell with
  // forward steps of 0.078 m and backward ones of 0.056 m, never with 0.067 and 0.034 (behaviour runner, types
  // 0, 2 and 4); in games the limit from 1 degree on left fewer players fallen than from 4 degrees on.
  if (std::fabs(turn) > kTurningStepTurn) stepX = limitZmp(stepX, -kTurningBackStep, kTurningForwardStep);
}

// Picks the turn limits for the shared command. fastTurn takes precedence over the tighter limits
// of robot type 1, and analyticMode replaces whatever was chosen before it.
void OmniWalkZMP::setWalkParameter(double newPeriod, double x, double y, double newTurn, bool fastTurn) {
  double c = 7, m = 17;
  if (fastTurn) {
    c = 12;
    m = 21;
  } else if (Singleton<AgentModel>::getInstance().robotType == 1) {
    c = 3;
    m = 8;
  }
  if (analyticMode) {
    c = 8;
    m = 17;
  }
  commandTurnAndSteps(newPeriod, x, y, newTurn, c, m);
}

void OmniWalkZMP::setDribbleParameter(double newPeriod, double x, double y, double newTurn, double maxTurnChange,
                                      double maxTurn) {
  commandTurnAndSteps(newPeriod, x, y, newTurn, maxTurnChange, maxTurn);
}

// Only stores the values. They take effect at the next init, which reads them because
// optimizationMode is now set.
void OmniWalkZMP::setOptimizationParams(double p0, double p1, double p2, double p3, double p4) {
  optimizationMode = true;
  optimizationParams[0] = p0;
  optimizationParams[1] = p1;
  optimizationParams[2] = p2;
  optimizationParams[3] = p3;
  optimizationParams[4] = p4;
}

// Gives the left foot relative to the midpoint of both feet, as they stood in the step that
// finished last. With the left foot at (0.10, 0.055) and the right at (0, -0.055) the result is
// (0.05, 0.055), and GetRFoot gives the opposite vector.
Vector3f OmniWalkZMP::GetLFoot() const {
  Vector mid = (prevStartLeft.position + prevStartRight.position) / 2;
  Vector d = prevStartLeft.position - mid;
  return Vector3f(d.x, d.y, 0);
}

Vector3f OmniWalkZMP::GetRFoot() const {
  Vector mid = (prevStartLeft.position + prevStartRight.position) / 2;
  Vector d = prevStartRight.position - mid;
  return Vector3f(d.x, d.y, 0);
}

// ---------------------------------------------------------------- cycle

void OmniWalkZMP::plan(double now) {
  replan = false;
  stepStartTime = now;
  // These copies must come before footGenerator2, which overwrites the slots. Old slot 0 is where
  // the feet are now, and old slot 1 is the step that begins, holding the landing point of the
  // swing foot.
  liftLeft = leftSteps[0];
  liftRight = rightSteps[0];
  startLeft = leftSteps[1];
  startRight = rightSteps[1];
  period = boundedPeriod(period);
  // The feet are planned with a turn of 0, so they keep the walk frame's axes. The commanded turn
  // acts through the leg yaw in execute.
  footGenerator2(stepX, stepY, 0, kPlanSteps, period, startLeft, startRight);
  int count = 0;
  const ZMP* zmp = zmpGenerator2(kPlanSteps, sampleTime, 0, count);
  lastTurn = turn;
  const int n = samplesPerStep();
  const CoM* com = analyticMode ? zmpAnalyticalController(zmp, count, lastCom)
                                : zmpPreviewController(zmp, count, lastCom);
  // Record n is copied as well because it is the state at the step's end, from which the next plan
  // starts. The copy is needed because the controller reuses its buffer.
  for (int i = 0; i <= n; ++i) comSamples[i] = com[i];
  lastCom = comSamples[n];
  planSamples = n;
}

void OmniWalkZMP::correctFoot(Vector3f& v, double pitch, double roll) const {
  const float cp = Cos(static_cast<float>(pitch)), sp = Sin(static_cast<float>(pitch));
  const float cr = Cos(static_cast<float>(roll)), sr = Sin(static_cast<float>(roll));
  const float x1 = cp * v.x + sp * v.z;
  const float z1 = -sp * v.x + cp * v.z;
  const float y2 = cr * v.y - sr * z1;
  const float z2 = sr * v.y + cr * z1;
  v = Vector3f(x1, y2, z2);
}

void OmniWalkZMP::execute() {
  WorldState& ws = Singleton<WorldState>::getInstance();
  const double now = ws.clockTime;
  double t = now - stepStartTime;
  stepChanged = false;
  // The small tolerance ends the step on the intended cycle when the clock difference lands a
  // rounding error short of the period: at 0.8 s, an elapsed 0.79996 already counts.
  if (t > period - 0.00005) {
    // The feet and error sums of the finished step are saved before plan replaces them. GetLFoot,
    // GetRFoot and the hip choice in computePose work from these copies.
    prevStartLeft = startLeft;
    prevStartRight = startRight;
    prevAccumError = Vector(static_cast<float>(accumError[0]), static_cast<float>(accumError[1]));
    stepChanged = true;
    plan(now);
    t = now - stepStartTime;
  } else if (replan) {
    plan(now);
    t = now - stepStartTime;
  }

  const Vector3f c = getCoM(t);

  const Player* me = ws.getMe();
  const double front = me ? me->inclinationFront : 0.0;
  const double side = me ? me->inclinationSide : 0.0;
  // Half or a third of the measured tilt is countered, plus a fixed offset: leaning forward by 10
  // with divisor 2 and offset 1 gives -6.
  const double pitch = -(front / pitchDivisor) - pitchOffset;
  const double roll = -(side / rollDivisor);

  const float tf = static_cast<float>(t);
  const float T = static_cast<float>(period);
  const float theta = static_cast<float>(turn);
  const bool leftSupports = leftSteps[0].support;
  const bool rightSupports = rightSteps[0].support;

  if (leftSupports != rightSupports) {
    const Foot& supportFoot = leftSupports ? leftSteps[0] : rightSteps[0];
    const Foot& lift = leftSupports ? liftRight : liftLeft;
    const Foot& land = leftSupports ? rightSteps[0] : leftSteps[0];
    // The curves are rebuilt each cycle, since a command may change turn or period in the middle
    // of a step.
    setStepCurves(swingCurve, supportYaw, swingYaw, lift, land, leftSupports, stepHeight, theta, T);

    // Leg targets are relative to the COM, so the support foot, fixed on the ground, still moves
    // backwards in this vector as the COM advances.
    Vector3f supportVec = Vector3f(supportFoot.position.x, supportFoot.position.y, 0) - c;
    Vector3f swingVec = swingCurve.getQuadraticPosition(tf) - c;
    correctFoot(supportVec, pitch, roll);
    correctFoot(swingVec, pitch, roll);
    const Vector3f supportOri(static_cast<float>(pitch), static_cast<float>(roll),
                              supportYaw.getLinearPosition(tf).x);
    const Vector3f swingOri(static_cast<float>(pitch), static_cast<float>(roll), swingYaw.getLinearPosition(tf).x);
    // computePose takes the positions left then right but the orientations right then left, so the
    // two calls are not plain mirror images.
    if (leftSupports)
      computePose(supportVec, swingVec, swingOri, supportOri);
    else
      computePose(swingVec, supportVec, supportOri, swingOri);
  } else {
    // Double support (the standing start); both flags clear never comes
    // out of a plan and is treated the same way.
    const Vector3f l = Vector3f(leftSteps[0].position.x, leftSteps[0].position.y, 0) - c;
    const Vector3f r = Vector3f(rightSteps[0].position.x, rightSteps[0].position.y, 0) - c;
    computePose(l, r, Vector3f(0, 0, 0), Vector3f(0, 0, 0));
  }

  // Shoulders lean against the torso's forward tilt; updatePose commands
  // them again afterwards in the same message.
  const double g = analyticMode ? 10 - front : 3 * (10 - front);
  Sine shoulder(0, T, 0, -90);
  const double shoulderTarget = shoulder(tf, 1) + g;
  Actions& actions = Singleton<Actions>::getInstance();
  actions.moveJoint(15, jointSpeed(15, shoulderTarget));
  actions.moveJoint(14, jointSpeed(14, shoulderTarget));

  updatePose();
}

// ---------------------------------------------------------------- centre of mass

bool OmniWalkZMP::load(const char* name) { return load(name, *matrixFiles); }

bool OmniWalkZMP::load(const char* name, const ResourceMap& files) {
  const std::string key = name ? name : "";
  auto it = files.find(key);
  if (it == files.end()) {
    std::fprintf(stderr, "Can not load file <%s> for reading!\n", key.c_str());
    return false;
  }
  MatrixTextReader r(it->second.content());

  // Moves on at least one line, then past any line starting with A, so the reader stops on the
  // first row of numbers. The B and C sections are reached the same way, and a section header met
  // early ends the rows before it.
  do {
    if (!r.nextLine()) break;
  } while (r.startsWith('A'));
  for (int row = 0; row < 3; ++row) {
    if (r.startsWith('B')) break;
    r.readRow(A[row], 3);
    r.nextLine();
  }
  while (r.startsWith('B') && r.nextLine()) {
  }
  for (int row = 0; row < 3; ++row) {
    if (r.startsWith('C')) break;
    r.readRow(&B[row], 1);
    r.nextLine();
  }
  while (r.startsWith('C') && r.nextLine()) {
  }
  r.readRow(C, 3);

  r.nextLine();  // "Kp"
  r.nextLine();
  r.readRow(Kp, 4);
  r.nextLine();  // "Ac"
  // From Kp on the layout is fixed: one header line, then the rows. The reader still stands on the
  // header here, so each row needs nextLine before readRow, the reverse of the loops above.
  for (int row = 0; row < 4; ++row) {
    r.nextLine();
    r.readRow(Ac[row], 4);
  }
  r.nextLine();  // "Bp"
  for (int row = 0; row < 4; ++row) {
    r.nextLine();
    r.readRow(&Bp[row], 1);
  }
  r.nextLine();  // "Xp"
  for (int row = 0; row < 4; ++row) {
    r.nextLine();
    r.readRow(&Xp[row], 1);
  }
  r.nextLine();  // "cl"
  r.nextLine();
  r.readRow(&cl, 1);
  return r.complete();
}

void OmniWalkZMP::initZmpPreviewController() {
  previewHorizon = kMaxHorizon;
  accumError[0] = accumError[1] = 0;
  // The gains depend only on the matrix file, so they are kept while the resource map is the same.
  // Computing them again would need a new load, because the loop below overwrites Xp.
  if (previewGainsFrom == matrixFiles) return;
  previewGainsFrom = matrixFiles;
  load(kZmpMatrixFile);

  previewGains[0] = -Kp[0];
  for (int j = 1; j <= kMaxHorizon; ++j) {
    // Each gain is cl * Bp'Xp, after which Xp is multiplied by the transpose of Ac. Advancing the
    // vector gives the next gain without forming powers of Ac. The product goes through next
    // because every component needs all four old values.
    previewGains[j] = cl * (Bp[0] * Xp[0] + Bp[1] * Xp[1] + Bp[2] * Xp[2] + Bp[3] * Xp[3]);
    double next[4];
    for (int r = 0; r < 4; ++r) next[r] = Ac[0][r] * Xp[0] + Ac[1][r] * Xp[1] + Ac[2][r] * Xp[2] + Ac[3][r] * Xp[3];
    for (int r = 0; r < 4; ++r) Xp[r] = next[r];
  }
}

// With a period of 0.8 s and 0.002 s samples this is 400. A remainder shorter than one sample is
// cut off.
int OmniWalkZMP::samplesPerStep() const { return static_cast<int>(boundedPeriod(period) / sampleTime); }

// Steps the cart-table model through one walking step, each axis on its own. It reads and updates
// accumError, so it must run once per planned step: a second call would add the same errors again.
const OmniWalkZMP::CoM* OmniWalkZMP::zmpPreviewController(const ZMP* zmp, int n, CoM start) {
  const int steps = samplesPerStep();
  for (int i = 0; i <= steps; ++i) controllerBuffer[i] = CoM();
  // previewGains has kMaxHorizon + 1 entries, counting the one for the current sample.
  const int horizon = std::min(std::max(previewHorizon, 0), kMaxHorizon + 1);

  for (int axis = 0; axis < 2; ++axis) {
    const Vector3f& s0 = axis == 0 ? start.xState : start.yState;
    double s[3] = {s0.x, s0.y, s0.z};
    double e = accumError[axis];
    Vector3f& first = axis == 0 ? controllerBuffer[0].xState : controllerBuffer[0].yState;
    first = Vector3f(static_cast<float>(s[0]), static_cast<float>(s[1]), static_cast<float>(s[2]));
    // The preview sums depend on the samples alone: the axis's samples as doubles, zeros past n
    // and past what the sums read.
    const int read = std::min(std::max(n, 0), steps + horizon);
    for (int k = 0; k < read; ++k) axisSamples[static_cast<std::size_t>(k)] = static_cast<double>(sampleAxis(zmp, n, k, axis));
    std::fill(axisSamples.begin() + read, axisSamples.begin() + steps + horizon + kSumLanes, 0.0);
    previewSumLanes(previewGains, axisSamples.data(), n, horizon, steps, previewSums.data());
    for (int k = 0; k < steps; ++k) {
      const double p = C[0] * s[0] + C[1] * s[1] + C[2] * s[2];
      // The tracking error is added before the control is formed, so u already reacts to this
      // sample: a reference of 0.05 against a model ZMP p of 0.03 adds 0.02 to e.
      e += static_cast<double>(sampleAxis(zmp, n, k, axis)) - p;
      const double f = previewSums[static_cast<std::size_t>(k)];
      // The control is the integral term, minus the feedback on position, velocity and
      // acceleration, minus the preview of coming samples. The preview lets the COM start moving
      // before the reference jumps to the next foot.
      const double u = Kp[0] * e - (Kp[1] * s[0] + Kp[2] * s[1] + Kp[3] * s[2]) - f;
      double next[3];
      for (int r = 0; r < 3; ++r) next[r] = A[r][0] * s[0] + A[r][1] * s[1] + A[r][2] * s[2] + B[r] * u;
      s[0] = next[0];
      s[1] = next[1];
      s[2] = next[2];
      Vector3f& rec = axis == 0 ? controllerBuffer[k + 1].xState : controllerBuffer[k + 1].yState;
      rec = Vector3f(static_cast<float>(s[0]), static_cast<float>(s[1]), static_cast<float>(s[2]));
    }
    accumError[axis] = e;
  }
  return controllerBuffer.data();
}

// Uses the closed solution of the linear inverted pendulum over a constant ZMP instead of stepping
// a model. The curve passes through x0 at t1 and xf at t2, and tc is the pendulum's time constant,
// about 0.143 s for a height of 0.2.
const OmniWalkZMP::CoM* OmniWalkZMP::zmpAnalyticalController(const ZMP* zmp, int n, CoM start) {
  const int steps = samplesPerStep();
  for (int i = 0; i <= steps; ++i) controllerBuffer[i] = CoM();
  const float tc = std::sqrt(static_cast<float>(comHeight) / 9.81f);
  const float t1 = static_cast<float>(sampleTimeAt(zmp, n, 0));
  const float t2 = static_cast<float>(sampleTimeAt(zmp, n, steps - 1));

  for (int axis = 0; axis < 2; ++axis) {
    bool& started = axis == 0 ? analyticStartedX : analyticStartedY;
    float* saved = axis == 0 ? analyticSavedX : analyticSavedY;
    float x0, xf;
    // The first step starts at the given COM. Later ones start at saved[3], the end position of
    // the step before, which keeps the path joined. The end lies halfway between this step's
    // reference and the next one's: 0.055 and -0.055 give 0.
    if (!started) {
      x0 = axis == 0 ? start.xState.x : start.yState.x;
      xf = (sampleAxis(zmp, n, 0, axis) + sampleAxis(zmp, n, steps, axis)) / 2;
    } else {
      x0 = saved[3];
      xf = (sampleAxis(zmp, n, 0, axis) + sampleAxis(zmp, n, steps + steps / 2, axis)) / 2;
    }
    const float den = std::sinh((t1 - t2) / tc);
    for (int k = 0; k < steps; ++k) {
      const float t = static_cast<float>(k * sampleTime);
      const float p = sampleAxis(zmp, n, k, axis);
      // A step of a single sample has no span to bridge.
      const float x = den != 0 ? p + ((p - x0) * std::sinh((t2 - t) / tc) + (xf - p) * std::sinh((t1 - t) / tc)) / den
                               : p;
      Vector3f& rec = axis == 0 ? controllerBuffer[k].xState : controllerBuffer[k].yState;
      rec = Vector3f(x, 0, 0);
    }
    analyticBoundary[0] = t1;
    analyticBoundary[1] = t2;
    analyticBoundary[2] = x0;
    analyticBoundary[3] = xf;
    for (int i = 0; i < 4; ++i) saved[i] = analyticBoundary[i];
    started = true;
  }
  return controllerBuffer.data();
}

Vector3f OmniWalkZMP::getCoM(double t) {
  // Only the records of the current step are read, whatever the clock did.
  const double pos = t / sampleTime;
  int i = 0;
  // The position is cut down to a whole record: t = 0.013 with 0.002 s samples is 6.5 and reads
  // record 6. A negative or NaN position reads record 0, and a late one the step's last record.
  if (pos > 0) i = pos >= planSamples ? planSamples : static_cast<int>(pos);
  comState = comSamples[i];

  double z = comHeight;
  if (pendulumHeight) {
    // With the pendulum height the COM moves on an arc of radius comHeight about the support foot:
    // 0.12 away from it, a height of 0.2 drops to 0.16. In double support the left foot is the
    // centre.
    const Foot& support = leftSteps[0].support ? leftSteps[0] : rightSteps[0];
    const double d = Vector(comState.xState.x, comState.yState.x).getDistanceTo(support.position);
    // Beyond the pendulum length the height stays at 0 instead of NaN.
    z = std::sqrt(std::max(0.0, comHeight * comHeight - d * d));
  }
  return Vector3f(comState.xState.x, comState.yState.x, static_cast<float>(z));
}

// ---------------------------------------------------------------- legs and joints

std::vector<float> OmniWalkZMP::legInvKin(int leg, Vector3f position, Vector3f orientation) {
  solveLeg(leg, position, orientation);
  return legAngles;
}

void OmniWalkZMP::setStepCurves(Bezier& swingCurve, Bezier& supportYaw, Bezier& swingYaw, const Foot& lift,
                                const Foot& land, bool leftSupports, double stepHeight, float theta, float T) {
  const Vector3f a(lift.position.x, lift.position.y, 0);
  const Vector3f b(land.position.x, land.position.y, 0);
  Vector3f middle = Vector3f::determineMidpoint(a, b);
  middle.z = static_cast<float>(stepHeight);
  swingCurve.setQuadratic(a, middle, b, T);

  // A step opens the feet when the support foot is on the turning side.
  const bool opening = leftSupports ? theta >= 0 : theta < 0;
  // An opening step turns the legs apart and the next one closes them. With theta 10 and the left
  // foot supporting, the left yaw goes from 0 to 10 and the right from 0 to -10. The right foot
  // then supports from -10 back to 0 while the left swings from 10 to 0, so a steady turn has no
  // jump between steps.
  if (opening) {
    supportYaw.setLinear(Vector3f(0, 0, 0), Vector3f(theta, 0, 0), T);
    swingYaw.setLinear(Vector3f(0, 0, 0), Vector3f(-theta, 0, 0), T);
  } else {
    supportYaw.setLinear(Vector3f(-theta, 0, 0), Vector3f(0, 0, 0), T);
    swingYaw.setLinear(Vector3f(theta, 0, 0), Vector3f(0, 0, 0), T);
  }
}

void OmniWalkZMP::solveLeg(int leg, const Vector3f& position, const Vector3f& orientation) {
  solveLegAngles(ik, leg, position, orientation, legAngles);
}

void OmniWalkZMP::solveLegAngles(InverseKinematics& ik, int leg, const Vector3f& position,
                                 const Vector3f& orientation, std::vector<float>& legAngles) {
  const float ca = Cos(orientation.x), sa = Sin(orientation.x);
  const float cb = Cos(orientation.y), sb = Sin(orientation.y);
  const float cg = Cos(orientation.z), sg = Sin(orientation.z);
  const RotationMatrix ry(Vector3f(ca, 0, sa), Vector3f(0, 1, 0), Vector3f(-sa, 0, ca));
  const RotationMatrix rx(Vector3f(1, 0, 0), Vector3f(0, cb, -sb), Vector3f(0, sb, cb));
  const RotationMatrix rz(Vector3f(cg, -sg, 0), Vector3f(sg, cg, 0), Vector3f(0, 0, 1));
  // orientation holds pitch, roll and yaw in x, y and z. Yaw is the innermost rotation, so it
  // turns the foot about its own vertical axis before the tilt is applied.
  const HomogMatrix foot(ry * rx * rz, position);
  // Out-of-reach poses are commanded as solved (clamped by the solver).
  ik.calcLegJoints(foot, legAngles, leg != 0);
  legAngles.resize(6);
  // Converts the solver's signs to those of the robot's joints: angles 1 and 5 are flipped for the
  // left leg only, angles 2 to 4 for both legs.
  if (leg != 0) {
    legAngles[1] = -legAngles[1];
    legAngles[5] = -legAngles[5];
  }
  legAngles[2] = -legAngles[2];
  legAngles[3] = -legAngles[3];
  legAngles[4] = -legAngles[4];
}

void OmniWalkZMP::computePose(Vector3f leftPosition, Vector3f rightPosition, Vector3f rightOrientation,
                              Vector3f leftOrientation) {
  // Both legs share legAngles, so the left result must be copied out before the right leg is
  // solved. Left joints take the even indices 2 to 12 and right joints the odd ones 3 to 13.
  solveLeg(1, leftPosition, leftOrientation);
  for (int i = 0; i < 6; ++i) jointTargets[2 + 2 * i] = legAngles[i];
  solveLeg(0, rightPosition, rightOrientation);
  for (int i = 0; i < 6; ++i) jointTargets[3 + 2 * i] = legAngles[i];

  const Player* me = Singleton<WorldState>::getInstance().getMe();
  const float front = me ? me->inclinationFront : 0.0f;
  // Support alternates, so in steady stepping the leg that supported the last finished step is now
  // the swinging one, and the tilt correction goes to its hip.
  const int hip = (!prevStartLeft.support && prevStartRight.support) ? 7 : 6;
  // A tilt between 0 and 20 changes nothing. Leaning back by 5 adds 25 to the hip target, and
  // leaning forward by 25 takes 10 away.
  if (front < 0)
    jointTargets[hip] += 20 - front;
  else if (front > 20)
    jointTargets[hip] -= front - 15;

  // Read after the correction, so the arms follow it too. The coupling is crosswise: joints 14 and
  // 20 follow the right hip, 15 and 21 the left.
  const float hipLeft = jointTargets[6], hipRight = jointTargets[7];
  jointTargets[14] = hipRight - 20;
  jointTargets[15] = hipLeft - 20;
  jointTargets[16] = 0;
  jointTargets[17] = 0;
  jointTargets[18] = -80;
  jointTargets[19] = 80;
  jointTargets[20] = -(hipRight - 10);
  jointTargets[21] = hipLeft - 10;
}

// Turns the remaining angle into a speed command and records it with the current angle. With a
// 0.02 s cycle the divisor is 4, so a difference of 10 gives 2.5 before the limit is applied.
double OmniWalkZMP::predictEffector(int joint, double current, double target) {
  if (joint < 0 || joint >= 22) return 0;
  const double dt = Singleton<WorldState>::getInstance().deltaTime;
  const double diff = target - current;
  double speed;
  if (dt > 0 && std::isfinite(dt))
    speed = diff * (1 / (200 * dt));
  else  // no usable clock step: full speed toward the target
    speed = diff > 0 ? kZmpSpeedLimit : (diff < 0 ? -kZmpSpeedLimit : 0);
  if (speed > kZmpSpeedLimit) speed = kZmpSpeedLimit;
  if (speed < -kZmpSpeedLimit) speed = -kZmpSpeedLimit;
  // Infinite speeds were already cut to the limit above, so this catches NaN, for which both
  // comparisons are false.
  if (!std::isfinite(speed)) speed = 0;
  lastSpeeds[joint] = static_cast<float>(speed);
  lastAngles[joint] = static_cast<float>(current);
  return speed;
}

float OmniWalkZMP::jointSpeed(int joint, double target) {
  const Joint* j = Singleton<AgentModel>::getInstance().getJoint(joint);
  const double current = j ? j->getAngle() : 0.0;
  return static_cast<float>(predictEffector(joint, current, target));
}

void OmniWalkZMP::updatePose() {
  static const int kOrder[20] = {2, 4, 6, 8, 10, 12, 3, 5, 7, 9, 11, 13, 14, 16, 18, 20, 15, 17, 19, 21};
  Actions& actions = Singleton<Actions>::getInstance();
  for (int joint : kOrder) {
    // Offsets are added to a local copy, so they do not build up in jointTargets over the cycles.
    // Their order differs from the joints': joints 10 and 11 use entry 3, joints 12 and 13 entry
    // 2.
    double target = jointTargets[joint];
    switch (joint) {
      case 4:
      case 5:
        target += jointOffsets[0];
        break;
      case 6:
      case 7:
        target += jointOffsets[1];
        break;
      case 10:
      case 11:
        target += jointOffsets[3];
        break;
      case 12:
      case 13:
        target += jointOffsets[2];
        break;
      case 14:
      case 15:
        target -= 90;
        break;
      default:
        break;
    }
    actions.moveJoint(joint, jointSpeed(joint, target));
  }
}

// ---------------------------------------------------------------- plan

void OmniWalkZMP::footGenerator2(double x, double y, float stepTurn, int n, double T, Foot left, Foot right) {
  // Slot n is written below, so n must stay under kMaxSteps.
  n = std::min(std::max(n, 0), kMaxSteps - 1);
  leftSteps[0] = left;
  rightSteps[0] = right;

  Vector vL = Vector(0, static_cast<float>(hipWidth / 2)).rotate(static_cast<float>(leftSteps[0].angle));
  Vector vR = Vector(0, static_cast<float>(-hipWidth / 2)).rotate(static_cast<float>(rightSteps[0].angle));
  Vector s = Vector(static_cast<float>(x), static_cast<float>(y)).rotate(static_cast<float>(leftSteps[0].angle));

  Vector c;
  // c is the body centre, found by taking the hip offset off the swing foot's landing point. From
  // double support the left foot counts as the swing foot of slot 0, so in step 1 the left foot
  // supports and the right one swings.
  if (leftSteps[0].support && rightSteps[0].support) {
    leftSteps[0].support = false;
    c = leftSteps[0].position - vL;
  } else if (leftSteps[0].support) {
    c = rightSteps[0].position - vR;
  } else if (rightSteps[0].support) {
    c = leftSteps[0].position - vL;
  } else {
    c = rightSteps[0].position - vR;
  }

  for (int i = 1; i <= n; ++i) {
    s.rotate(stepTurn);
    vL.rotate(stepTurn);
    vR.rotate(stepTurn);
    // The centre moves two step lengths per step, so x is half the distance between successive
    // landings: x = 0.03 puts them at 0.06, 0.12 and 0.18.
    c += s * 2;

    const Foot pl = leftSteps[i - 1];
    Foot& nl = leftSteps[i];
    // The foot that supported before swings now and lands beside the new centre, while the other
    // stays where it is.
    nl.position = pl.support ? c + vL : pl.position;
    nl.support = !pl.support;
    nl.side = pl.side;
    nl.time = pl.time + T;
    nl.angle = static_cast<float>(pl.angle + stepTurn);

    const Foot pr = rightSteps[i - 1];
    Foot& nr = rightSteps[i];
    nr.position = pr.support ? c + vR : pr.position;
    nr.support = !pr.support;
    nr.side = pr.side;
    nr.time = pr.time + T;
    nr.angle = static_cast<float>(pr.angle + stepTurn);

    // Landing limits relative to the other foot, in the walk frame.
    if (!nr.support) {
      // Keeps the feet from crossing or spreading too far. Stepping left with y = 0.02 from
      // standing, the right foot would land at -0.015, only 0.07 from the left one, and is moved
      // to -0.055. c is not corrected, so the left foot still lands at 0.135 in the next step.
      Vector d = nr.position - nl.position;
      d.x = static_cast<float>(limitZmp(d.x, -0.2, 0.2));
      d.y = static_cast<float>(limitZmp(d.y, -0.25, -0.11));
      nr.position = nl.position + d;
    }
    if (!nl.support) {
      Vector d = nl.position - nr.position;
      d.x = static_cast<float>(limitZmp(d.x, -0.2, 0.2));
      d.y = static_cast<float>(limitZmp(d.y, 0.11, 0.25));
      nl.position = nr.position + d;
    }
  }

  // Restores the support flag cleared for double support, since execute reads slot 0 to tell which
  // foot carries the robot.
  leftSteps[0] = left;
  rightSteps[0] = right;
  lastPeriod = T;
  // Remembered here, when a step is really planned, so the change limits in commandTurnAndSteps
  // count per step and not per command.
  lastStepX = x;
  lastStepY = y;
}

const OmniWalkZMP::ZMP* OmniWalkZMP::zmpGenerator2(int n, double dt, double /*ignored*/, int& count) {
  n = std::min(std::max(n, 0), kMaxSteps);
  count = ZMPReference::sample(leftSteps, rightSteps, n, dt, kMaxSamplesPerStep, kComRecords, zmpBuffer);
  // Points into zmpBuffer, which the next call refills, so the samples must be used before then.
  return zmpBuffer.data();
}
