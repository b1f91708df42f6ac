/*
 * Drives the legs through a walk planned one step at a time. When the step time runs out, execute
 * calls plan, which lays out the coming footsteps, samples their ZMP, builds the height curve and
 * solves for the COM. These stages must keep that order because each reads what the one before
 * stored. Between plans, execute looks up the COM for the elapsed time, makes the feet relative to
 * it, solves both legs and sends joint speeds. lastCom and the foot slots carry the motion into
 * the next step.
 */
#include "skills/RunningZMP.h"

#include <algorithm>
#include <cmath>

#include "geometry/Angle.h"
#include "geometry/Singleton.h"
#include "physics/AgentModel.h"
#include "skills/PreviewWalkCommon.h"
#include "skills/ZMPReference.h"
#include "agent/Actions.h"
#include "world/WorldState.h"

namespace {

// NaN passes through both comparisons unchanged, so a period needs its isfinite test before it is
// bounded.
double limitRun(double v, double lo, double hi) { return std::min(std::max(v, lo), hi); }

double clockTime() { return Singleton<WorldState>::getInstance().clockTime; }

}  // namespace

RunningZMP::RunningZMP()
    : Behavior("SKILL_RUNNING_ZMP"),
      accumError{0, 0},
      samplesPerStep(0),
      hipWidth(0.11),
      stepStartTime(0),
      sampleTime(0.002),
      legTargets{},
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
      turn(0),
      leanAngle(3.5),
      maxStepChange(0.02),
      lastStepX(0),
      lastStepY(0),
      lastTurn(0),
      heightMean(0.195),
      heightAmplitude1(-0.02),
      heightAmplitude2(0),
      prevAccumError(0, 0) {
  init();
  comSamples.reset(new CoM[kComRecords]());
  legAngles.reserve(8);
}

RunningZMP::~RunningZMP() = default;

RunningZMP::Foot2 RunningZMP::setFoot(Vector position, bool support, bool side, double time, double angle) {
  Foot2 f;
  f.position = position;
  f.support = support;
  f.side = side;
  f.time = time;
  f.angle = angle;
  return f;
}

void RunningZMP::init() {
  stepHeight = 0.06;
  stepX = stepY = 0;
  period = 0.8;
  turn = 0;
  leanAngle = 3.5;
  maxStepChange = 0.02;
  lastStepX = lastStepY = lastTurn = 0;
  heightMean = 0.195;
  heightAmplitude1 = -0.02;
  heightAmplitude2 = 0;
  hipWidth = 0.11;
  sampleTime = 0.002;
  lastCom.xState.x = 0;
  lastCom.yState.x = 0;
  stepStartTime = clockTime();
  startLeft = setFoot(Vector(0, 0.055f), true, false, 0, 0);
  startRight = setFoot(Vector(0, -0.055f), true, true, 0, 0);
  // Slot 1 is filled too because plan takes its starting feet from there.
  leftSteps[0] = leftSteps[1] = startLeft;
  rightSteps[0] = rightSteps[1] = startRight;
  // stepStartTime is now, so without this flag execute would wait a whole period before planning.
  replan = true;
}

double RunningZMP::boundedPeriod(double p) { return limitRun(p, kMinPeriod, kMaxPeriod); }

// Changes are measured from the last planned values, so calls between two plans do not add up:
// from 0, asking for x = 0.1 twice gives 0.02 both times, and 0.04 only after a plan.
void RunningZMP::setWalkParameter(double newPeriod, double x, double y, double newTurn, bool fastTurn) {
  const double xs = lastStepX + limitRun(x - lastStepX, -maxStepChange, maxStepChange);
  const double ys = lastStepY + limitRun(y - lastStepY, -0.02, 0.02);
  const double c = fastTurn ? 12 : 7;
  const double m = fastTurn ? 21 : 17;
  const double ts = lastTurn + limitRun(newTurn - lastTurn, -c, c);
  const double v = std::max(std::fabs(xs), std::fabs(ys));
  // Longer steps leave less room to turn: with m = 17, v = 0.1 allows 12 degrees, and at v = 0.2
  // both branches meet at 7.
  const double turnLimit = v < 0.2 ? m - 50 * v : m - 10;
  if (std::isfinite(newPeriod)) period = boundedPeriod(newPeriod);
  stepX = xs;
  stepY = ys;
  turn = limitRun(ts, -turnLimit, turnLimit);
}

Vector3f RunningZMP::GetLFoot() const {
  const Vector m = (prevStartLeft.position + prevStartRight.position) / 2;
  const Vector l = prevStartLeft.position - m;
  return Vector3f(l.x, l.y, 0);
}

Vector3f RunningZMP::GetRFoot() const {
  const Vector m = (prevStartLeft.position + prevStartRight.position) / 2;
  const Vector r = prevStartRight.position - m;
  return Vector3f(r.x, r.y, 0);
}

// ---------------------------------------------------------------- plan

void RunningZMP::footGenerator2(double x, double y, float stepTurn, int n, double T, Foot2 left, Foot2 right) {
  n = std::min(std::max(n, 0), kMaxSteps - 1);
  leftSteps[0] = left;
  rightSteps[0] = right;
  Vector vL = Vector(0, static_cast<float>(hipWidth / 2)).rotate(static_cast<float>(left.angle));
  Vector vR = Vector(0, static_cast<float>(-hipWidth / 2)).rotate(static_cast<float>(right.angle));
  Vector s = Vector(static_cast<float>(x), static_cast<float>(y)).rotate(static_cast<float>(left.angle));

  // The centre from the swinging foot; two supporting feet start with the
  // right foot swinging.
  Vector c;
  // One foot swings per step. Clearing the left flag for the loop makes the right foot the first
  // to get a new position, while the centre is taken from the left.
  if (left.support && right.support) {
    leftSteps[0].support = false;
    c = left.position - vL;
  } else if (left.support) {
    c = right.position - vR;
  } else if (right.support) {
    c = left.position - vL;
  } else {
    c = right.position - vR;
  }

  for (int i = 1; i <= n; ++i) {
    s.rotate(stepTurn);
    vL.rotate(stepTurn);
    vR.rotate(stepTurn);
    // The centre moves by two step vectors per step. From standing with x = 0.05, the right foot
    // lands at 0.1 and then the left at 0.2.
    c += s * 2;
    const Foot2 pl = leftSteps[i - 1];
    Foot2& nl = leftSteps[i];
    // A foot that supported in the previous slot swings in this one, and its position here is
    // already the landing point.
    nl.position = pl.support ? c + vL : pl.position;
    nl.support = !pl.support;
    nl.side = pl.side;
    nl.time = pl.time + T;
    nl.angle = pl.angle + stepTurn;
    const Foot2 pr = rightSteps[i - 1];
    Foot2& nr = rightSteps[i];
    nr.position = pr.support ? c + vR : pr.position;
    nr.support = !pr.support;
    nr.side = pr.side;
    nr.time = pr.time + T;
    nr.angle = pr.angle + stepTurn;
    // Where a landing foot may go relative to the other one.
    if (!nr.support) {
      // Keeps the feet from landing too close or crossing. From standing feet at y = 0.055 and
      // -0.055, a sideways step of 0.02 would put the right foot at -0.015, only 0.07 away; the
      // clamp makes it -0.025.
      Vector d = nr.position - nl.position;
      d.x = static_cast<float>(limitRun(d.x, -0.2, 0.2));
      d.y = static_cast<float>(limitRun(d.y, -0.2, -0.08));
      nr.position = nl.position + d;
    }
    if (!nl.support) {
      Vector d = nl.position - nr.position;
      d.x = static_cast<float>(limitRun(d.x, -0.2, 0.2));
      d.y = static_cast<float>(limitRun(d.y, 0.08, 0.2));
      nl.position = nr.position + d;
    }
  }
  // Undoes the flag change above, so that a standing start still reads as standing in slot 0.
  leftSteps[0] = left;
  rightSteps[0] = right;
  lastStepX = x;
  lastStepY = y;
}

const RunningZMP::ZMP2* RunningZMP::zmpGenerator2(int n, double dt, double, int& count) {
  n = std::min(std::max(n, 0), kMaxSteps - 1);
  count = ZMPReference::sample(leftSteps, rightSteps, n, dt, kMaxPeriod / 0.002, 1000, zmpBuffer);
  return zmpBuffer.data();
}

void RunningZMP::createHeightTrajectory(double count) {
  heightSamples.clear();
  const double T = period;
  const double w1 = 6.2831854820251465 / T, w2 = 12.566370964050293 / T;
  const double z0 = heightMean, a1 = heightAmplitude1, a2 = heightAmplitude2;
  // Standing holds the height the cosine curve has at t = 0, so the first moving step begins
  // without a jump.
  const bool standing = leftSteps[0].support && rightSteps[0].support;
  for (int i = 0; i < count; ++i) {
    HeightTrajectory h;
    if (standing) {
      h.height = z0 + a1 + a2;
    } else {
      const double t = i * sampleTime;
      // With the default values and a period of 0.8, the height rises from 0.175 to 0.215 at
      // mid-step and returns. The acceleration below is its second derivative.
      h.height = z0 + a1 * std::cos(w1 * t) + a2 * std::cos(w2 * t);
      h.heightAcceleration =
          (-39.47842025756836 / (T * T)) * a1 * std::cos(w1 * t) + (-157.91368103027344 / (T * T)) * a2 * std::cos(w2 * t);
    }
    heightSamples.push_back(h);
  }
}

// Eliminates forward, then substitutes back, without pivoting. That holds because the solver
// passes negative coefficients while the height is positive and the COM is not in free fall, so
// the diagonal outweighs its neighbours.
void RunningZMP::solveAxis(const std::vector<double>& a, const std::vector<double>& p, double start,
                           std::vector<double>& x) {
  const int n = static_cast<int>(std::min(a.size(), p.size()));
  x.assign(n, 0.0);
  if (n == 0) return;
  // The last row takes the sample after the window as equal to the last one, which turns 1 - 2a
  // into 1 - a.
  auto diagonal = [&](int i) { return i == n - 1 ? 1 - a[i] : 1 - 2 * a[i]; };
  upper.assign(n, 0.0);
  rhs.assign(n, 0.0);
  // The known start replaces x(-1) and moves to the right-hand side. With n = 1, a = -1, p = 0 and
  // start = 0.1 the result is 0.1 / 2 = 0.05.
  const double r0 = p[0] - a[0] * start;
  if (n == 1) {
    x[0] = r0 / diagonal(0);
    return;
  }
  upper[0] = a[0] / diagonal(0);
  rhs[0] = r0 / diagonal(0);
  for (int i = 1; i < n - 1; ++i) {
    const double m = diagonal(i) - a[i] * upper[i - 1];
    upper[i] = a[i] / m;
    rhs[i] = (p[i] - a[i] * rhs[i - 1]) / m;
  }
  x[n - 1] = (p[n - 1] - a[n - 1] * rhs[n - 2]) / (diagonal(n - 1) - a[n - 1] * upper[n - 2]);
  for (int i = n - 2; i >= 0; --i) x[i] = rhs[i] - upper[i] * x[i + 1];
}

const RunningZMP::CoM* RunningZMP::fastDynamicSolverWithSlideWindow(Vector start, const ZMP2* zmp, int n, double dt,
                                                                     std::vector<HeightTrajectory> heights) {
  n = std::max(0, std::min(n, static_cast<int>(heights.size())));
  coefficients.assign(n, 0.0);
  refX.assign(n, 0.0);
  refY.assign(n, 0.0);
  for (int i = 0; i < n; ++i) {
    // Follows from p = x - z / (z'' + g) * x'', with x'' as a central difference over dt. For z =
    // 0.175, z'' = 1.23 and dt = 0.002 it is about -3965. At the shortest period and default
    // amplitudes z'' reaches about -8.8, so the divisor stays positive.
    coefficients[i] = -heights[i].height / (dt * dt * (heights[i].heightAcceleration + 9.8));
    refX[i] = zmp[i].position.x;
    refY[i] = zmp[i].position.y;
  }
  solveAxis(coefficients, refX, start.x, solX);
  solveAxis(coefficients, refY, start.y, solY);
  solverBuffer.assign(static_cast<std::size_t>(n) + 1000, CoM());
  for (int i = 0; i < n; ++i) {
    solverBuffer[i].xState.x = static_cast<float>(solX[i]);
    solverBuffer[i].yState.x = static_cast<float>(solY[i]);
  }
  heights.clear();
  return solverBuffer.data();
}

Vector3f RunningZMP::getCoM(double t) {
  // Never outside the records and heights of the current plan.
  const int last = std::min(std::max(samplesPerStep, 1), static_cast<int>(heightSamples.size())) - 1;
  // With no heights planned yet, the last known COM at the mean height is used.
  if (last < 0) return Vector3f(lastCom.xState.x, lastCom.yState.x, static_cast<float>(heightMean));
  double f = std::floor(t / sampleTime);
  // The negated test also catches NaN; the minimum below is taken in double, so a huge t cannot
  // overflow the int.
  if (!(f >= 0)) f = 0;
  const int i = static_cast<int>(std::min(f, static_cast<double>(last)));
  return Vector3f(comSamples[i].xState.x, comSamples[i].yState.x, static_cast<float>(heightSamples[i].height));
}

void RunningZMP::plan(double now) {
  stepStartTime = now;
  // Slot 1 of the old plan becomes the new start, and the old slot 0 is kept as the place each
  // foot lifts from. Both must be read before footGenerator2 overwrites the slots.
  startLeft = leftSteps[1];
  startRight = rightSteps[1];
  replan = false;
  liftLeft = leftSteps[0];
  liftRight = rightSteps[0];
  period = boundedPeriod(std::isfinite(period) ? period : 0.8);
  // Gives 3 steps at a period of 0.8 and 8 at 0.3; only the first step's COM samples are kept
  // below.
  const int n = std::min(static_cast<int>(2.5 / period), kMaxSteps - 1);
  // The planned feet get no turn; it acts through the yaw curves that execute sets.
  footGenerator2(stepX, stepY, 0, n, period, startLeft, startRight);
  int count = 0;
  const ZMP2* zmp = zmpGenerator2(n, sampleTime, 0, count);
  lastTurn = turn;
  samplesPerStep = std::min(static_cast<int>(period / sampleTime), kComRecords);
  createHeightTrajectory(std::max(samplesPerStep, count));
  const CoM* com =
      fastDynamicSolverWithSlideWindow(Vector(lastCom.xState.x, lastCom.yState.x), zmp, count, sampleTime, heightSamples);
  for (int i = 0; i < samplesPerStep; ++i) comSamples[i] = com[i];
  // The next solve starts from lastCom, so storing the end of this step keeps the COM path
  // continuous.
  if (samplesPerStep > 0) lastCom = comSamples[samplesPerStep - 1];
}

// ---------------------------------------------------------------- cycle

void RunningZMP::execute() {
  const double now = clockTime();
  double t = now - stepStartTime;
  // The small margin ends a step whose t falls just short by rounding. The start feet are saved
  // first because plan replaces them.
  if (t > period - 0.00005) {
    prevStartLeft = startLeft;
    prevStartRight = startRight;
    prevAccumError = Vector(static_cast<float>(accumError[0]), static_cast<float>(accumError[1]));
    plan(now);
    t = 0;
  } else if (replan) {
    plan(now);
    t = 0;
  }
  const Vector3f c = getCoM(t);
  const bool leftSupports = leftSteps[0].support, rightSupports = rightSteps[0].support;
  const float a = static_cast<float>(-leanAngle);
  // Rotates a COM-relative point about y. At the default 3.5 degrees a foot 0.2 m straight below
  // goes to about (0.012, 0, -0.2); the same angle is passed as the pitch of both feet.
  auto lean = [a](Vector3f v) {
    const float ca = Cos(a), sa = Sin(a);
    return Vector3f(ca * v.x + sa * v.z, v.y, ca * v.z - sa * v.x);
  };
  const float tf = static_cast<float>(t);
  if (leftSupports != rightSupports) {
    const Foot2& support = leftSupports ? leftSteps[0] : rightSteps[0];
    const Foot2& lift = leftSupports ? liftRight : liftLeft;
    const Foot2& land = leftSupports ? rightSteps[0] : leftSteps[0];
    OmniWalkZMP::setStepCurves(swingCurve, supportYaw, swingYaw, lift, land, leftSupports, stepHeight,
                               static_cast<float>(turn), static_cast<float>(period));
    const Vector3f supportRel = lean(Vector3f(support.position.x, support.position.y, 0) - c);
    const Vector3f swingRel = lean(swingCurve.getQuadraticPosition(tf) - c);
    const Vector3f supportOri(a, 0, supportYaw.getLinearPosition(tf).x);
    const Vector3f swingOri(a, 0, swingYaw.getLinearPosition(tf).x);
    if (leftSupports)
      computePose(supportRel, swingRel, swingOri, supportOri);
    else
      computePose(swingRel, supportRel, supportOri, swingOri);
  } else if (leftSupports) {
    const Vector3f l = Vector3f(leftSteps[0].position.x, leftSteps[0].position.y, 0) - c;
    const Vector3f r = Vector3f(rightSteps[0].position.x, rightSteps[0].position.y, 0) - c;
    computePose(l, r, Vector3f(0, 0, 0), Vector3f(0, 0, 0));
  }
  // Neither foot supporting: the previous targets stay.
  updatePose();
}

// ---------------------------------------------------------------- legs and joints

std::vector<float> RunningZMP::legInvKin(int leg, Vector3f position, Vector3f orientation) {
  std::vector<float> angles;
  OmniWalkZMP::solveLegAngles(ik, leg, position, orientation, angles);
  return angles;
}

// The right orientation comes before the left, unlike the positions; as the types are equal,
// swapped arguments would still compile.
void RunningZMP::computePose(Vector3f leftPosition, Vector3f rightPosition, Vector3f rightOrientation,
                             Vector3f leftOrientation) {
  OmniWalkZMP::solveLegAngles(ik, 1, leftPosition, leftOrientation, legAngles);
  // legAngles serves both legs, so the left result is copied out before the right solve. Entry k
  // of legTargets drives joint k + 2.
  for (int i = 0; i < 6; ++i) legTargets[2 * i] = legAngles[i];
  OmniWalkZMP::solveLegAngles(ik, 0, rightPosition, rightOrientation, legAngles);
  for (int i = 0; i < 6; ++i) legTargets[2 * i + 1] = legAngles[i];
}

double RunningZMP::predictEffector(int joint, double current, double target) {
  if (joint < 0 || joint >= 22) return 0;
  const float speed = PreviewWalkCommon::jointSpeed(static_cast<float>(target), static_cast<float>(current),
                                                    Singleton<WorldState>::getInstance().deltaTime);
  lastSpeeds[joint] = speed;
  lastAngles[joint] = static_cast<float>(current);
  return speed;
}

void RunningZMP::updatePose() {
  struct Output {
    int joint;
    float target;
  };
  // Joints 14 to 17 hold fixed angles; joints 0 and 1 get no command here.
  const Output order[16] = {{2, legTargets[0]},  {4, legTargets[2]},  {6, legTargets[4]},  {8, legTargets[6]},
                            {10, legTargets[8]}, {12, legTargets[10]}, {3, legTargets[1]},  {5, legTargets[3]},
                            {7, legTargets[5]},  {9, legTargets[7]},  {11, legTargets[9]}, {13, legTargets[11]},
                            {14, -90},           {16, 5},             {15, -90},           {17, -5}};
  const AgentModel& model = Singleton<AgentModel>::getInstance();
  Actions& actions = Singleton<Actions>::getInstance();
  for (const Output& o : order) {
    const Joint* j = model.getJoint(o.joint);
    const double angle = j ? j->getAngle() : 0.0;
    actions.moveJoint(o.joint, static_cast<float>(predictEffector(o.joint, angle, o.target)));
  }
}
