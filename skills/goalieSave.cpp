/*
 * Steers the goalkeeper's joints with a neural network fed by the predicted ball path. init()
 * fixes the keeper's line and the ball's start point, which the later predictions rely on, so it
 * has to run first; until then finished() is true and execute() only counts. In a vision cycle
 * execute() refreshes the crossing estimate, builds the inputs, runs the network and passes its 20
 * outputs to execute_R or execute_L. The mirrored flag ties both ends together: inputs built from
 * the mirrored robot need their outputs sent back through the joint mirror.
 */
#include "skills/goalieSave.h"

#include <cmath>

#include "geometry/Singleton.h"
#include "physics/AgentModel.h"
#include "physics/BodyPart.h"
#include "physics/Joint.h"
#include "physics/JointControl.h"
#include "skills/TovGymCommons.h"
#include "skills/networks/NeuralNetwork.h"
#include "world/Ball.h"
#include "world/NewBallEstimator.h"
#include "world/Player.h"
#include "world/WorldState.h"
#include "world/GameConditions.h"

namespace {

// Paired joints are neighbours, so 2 swaps with 3 and 20 with 21, while 0 and 1 map to themselves.
// Applying the table twice gives the original index.
const int kSaveJointMirror[22] = {0, 1, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14, 17, 16, 19, 18, 21, 20};
const int kSavePartMirror[23] = {0, 1, 2, 4, 3, 6, 5, 8, 7, 10, 9, 12, 11, 14, 13, 16, 15, 18, 17, 20, 19, 22, 21};

// The set holds both joints of a pair or neither, so an index and its mirror get the same answer.
bool saveNegatedInMirror(int joint) { return joint == 4 || joint == 5 || joint == 12 || joint == 13 || joint >= 16; }

WorldState& saveWorld() { return Singleton<WorldState>::getInstance(); }

Vector3f savePartRelative(int id) {
  const BodyPart* part = Singleton<AgentModel>::getInstance().getBodyPart(id);
  return saveWorld().absoluteToRelativeCoordinates(part ? part->getPosition() : Vector3f());
}

// Tolerance of the degenerate cases of the crossing computation.
const float kTiny = 1e-6f;

}  // namespace

// Linear map, then a cut to the output range. For -10 to 10 onto -90 to 10, an input of 0 gives
// -40, and 12 computes to 20 and is cut to 10. inLow and inHigh must differ.
float normalizeValue2(float v, float inLow, float inHigh, float outLow, float outHigh) {
  float r = outLow + (v - inLow) / (inHigh - inLow) * (outHigh - outLow);
  if (r < outLow) r = outLow;
  if (r > outHigh) r = outHigh;
  return r;
}

goalieSave::goalieSave(Network network)
    : Behavior("GOALIE_SAVE"), net(network ? network : &NeuralNetwork::goalieSave) {
  // One joint per network output, in output order. The parts list must not outgrow prevPartPos,
  // which has seven entries.
  for (int j = 2; j <= 21; ++j) joints.push_back(j);
  parts = {2, 9, 10, 17, 18, 21, 22};
  input.reserve(128);
  action.resize(20);
}

void goalieSave::init() {
  done = false;
  step = -1;
  for (std::size_t i = 0; i < parts.size(); ++i) prevPartPos[i] = savePartRelative(parts[i]);
  // Starting on the goal line keeps |x| at least as large as that of a ball within the field, so
  // the first updateBallEstim() predicts a path instead of returning early.
  ballEst = Vector3f(-GameConditions().length / 2, 0, 0);
  lastBallPos = prevBallPos = prevBallEst = ballEstStep = Vector3f(0, 0, 0);
  WorldState& ws = saveWorld();
  const NewBallEstimator& be = ws.newBallEstimator;
  // With no sighting stored yet, start from where the world state has the ball.
  const Vector3f newest = be.observations.empty() ? ws.ball->position : be.observations.front();
  ballAtStart = Vector(newest.x, newest.y);
  startHeading = tovgym::commons::torso_ang();
  // The line is x = lineSlope * y + lineOffset. Heading 0 with the keeper at x = -14 gives slope 0
  // and offset -14. Both values and ballAtStart must be set before updateBallEstim() reads them.
  lineSlope = static_cast<float>(std::tan(static_cast<double>(startHeading) * 3.1415 / 180));
  const Vector3f own = ws.getMe()->position;
  lineOffset = own.x - lineSlope * own.y;
  updateBallEstim();
  mirrored = !(ballEst.y > 0);
}

void goalieSave::updateBallEstim() {
  prevBallEst = ballEst;
  Vector3f p(0, 0, 0);
  WorldState& ws = saveWorld();
  NewBallEstimator& be = ws.newBallEstimator;
  // Taken when the ball is farther from midfield than the last estimate, and, through the negated
  // comparison, when that estimate is NaN. ballEstStep keeps its earlier value here.
  if (!(std::fabs(ballEst.x) >= std::fabs(ws.ball->position.x))) {
    ballEst = be.estimationAvailable() ? be.estimatedPos(0.06f) : prevBallEst;
    crossCycles = 0;
    return;
  }
  Vector3f q = be.processNN(0);
  int i = 0;
  // Walk the predicted path while it is still on the field's side of the line.
  while (std::fabs(lineSlope * q.y + lineOffset) > std::fabs(q.x)) {
    p = q;
    ++i;
    // Bounds the search for a ball that never reaches the line; the previous estimate then serves
    // as the far point.
    if (i > 90) {
      q = prevBallEst;
      break;
    }
    q = be.processNN(i);
  }
  float yc, xc;
  const float dy = q.y - ballAtStart.y;
  if (std::fabs(dy) < kTiny) {
    // The ball runs along y = q.y: it meets the keeper's line there.
    yc = q.y;
    xc = lineSlope * yc + lineOffset;
  } else {
    // Intersects the line from the start point through q, x = m * y + k, with the keeper's line.
    // Start (0, 0) and q (-14.2, 1.42) give m = -10 and k = 0; against x = -14 the crossing is at
    // y = 1.4.
    const float m = (q.x - ballAtStart.x) / dy;
    const float k = q.x - m * q.y;
    if (!(std::fabs(m - lineSlope) >= kTiny) || !std::isfinite(m)) {
      ballEst = prevBallEst;  // parallel to the keeper's line: no crossing
      return;
    }
    yc = (lineOffset - k) / (m - lineSlope);
    xc = m * yc + k;
  }
  const float dx = q.x - p.x;
  // Share of the way from p to q at which the crossing lies: p.x = -13.8, q.x = -14.2 and xc = -14
  // give 0.5. Without movement in x, q itself is used.
  const float t = std::fabs(dx) < kTiny ? 1.0f : (xc - p.x) / dx;
  ballEst = p + (q - p) * t;
  ballEstStep = ballEst - p;
  crossCycles = static_cast<int>(std::roundf(3.0f * i - 3.0f * t));
}

const std::vector<float>& goalieSave::observe() {
  namespace tc = tovgym::commons;
  WorldState& ws = saveWorld();
  const Player* me = ws.getMe();
  input.clear();
  // The network knows its inputs only by position, so both branches and everything after them must
  // keep this order.
  input.push_back(me->position.z);
  if (!mirrored) {
    tc::joints_ang_R(input, joints);
    tc::joints_ang_vel_R(input, joints);
    tc::parts_pos_R(input, parts);
    tc::accelerometer(input);
    tc::gyro(input);
    input.push_back(me->orientation - startHeading);
    tc::feet_force_resist(input);
  } else {
    tc::joints_ang_L(input, joints);
    tc::joints_ang_vel_L(input, joints);
    tc::parts_pos_L(input, parts);
    tc::accelerometer_L(input);
    tc::gyro_L(input);
    input.push_back(startHeading - me->orientation);
    tc::feet_force_resist_L(input);
  }
  // Replaces the members themselves, so the next updateBallEstim() also starts from a finite
  // estimate.
  if (std::isnan(ballEst.x) || std::isnan(ballEstStep.x)) {
    // The end of the pitch on the own side.
    const float c = me->position.x;
    const float goalLine = GameConditions().length / 2;
    ballEst = Vector3f(c > 0 ? goalLine : -goalLine, 0, 0);
    ballEstStep = Vector3f(0, 0, 0);
  }
  const float ySign = mirrored ? -1.0f : 1.0f;
  const Vector3f est = ws.absoluteToRelativeCoordinates(ballEst);
  input.push_back(est.x);
  input.push_back(ySign * est.y);
  input.push_back(est.z);
  const Vector3f stepRel = ws.fieldTransform(ballEstStep);
  input.push_back(stepRel.x);
  input.push_back(ySign * stepRel.y);
  input.push_back(stepRel.z);
  input.push_back(static_cast<float>(crossCycles));
  for (std::size_t i = 0; i < parts.size(); ++i) {
    Vector3f r = savePartRelative(kSavePartMirror[parts[i]]);
    r.y *= ySign;
    // Movement since the previous call, whose position is overwritten below. A second observe() in
    // the same cycle would therefore change these inputs.
    const Vector3f d = r - prevPartPos[i];
    input.push_back(d.x);
    input.push_back(d.y);
    input.push_back(d.z);
    prevPartPos[i] = r;
  }
  return input;
}

void goalieSave::execute_R(std::vector<float>& out) {
  AgentModel& model = Singleton<AgentModel>::getInstance();
  JointControl& control = Singleton<JointControl>::getInstance();
  for (std::size_t i = 0; i < joints.size() && i < out.size(); ++i) {
    const Joint* joint = model.getJoint(joints[i]);
    if (!joint) continue;
    const float target = normalizeValue2(out[i], -10, 10, joint->getMin(), joint->getMax());
    control.setJointTarget(joints[i], target, 0.3f, -1, -1);
  }
  control.commit();
}

void goalieSave::execute_L(std::vector<float>& out) {
  AgentModel& model = Singleton<AgentModel>::getInstance();
  JointControl& control = Singleton<JointControl>::getInstance();
  for (std::size_t i = 0; i < joints.size() && i < out.size(); ++i) {
    const Joint* joint = model.getJoint(joints[i]);
    if (!joint) continue;
    // Scaled with the range of the joint the network believes it drives, then sent to its partner:
    // 20 degrees for joint 4 becomes -20 for joint 5.
    float target = normalizeValue2(out[i], -10, 10, joint->getMin(), joint->getMax());
    const int m = kSaveJointMirror[joints[i]];
    if (saveNegatedInMirror(m)) target = -target;
    control.setJointTarget(m, target, 0.3f, -1, -1);
  }
  control.commit();
}

bool goalieSave::is_vision_updated() const { return saveWorld().clockTime == saveWorld().lastVisionTime; }

void goalieSave::execute() {
  // Counts calls without new vision too, so the step limits below are not numbers of network runs.
  ++step;
  if (finished()) return;
  if (!is_vision_updated()) return;
  updateBallEstim();
  // The side may still change during steps 0 to 5; afterwards it stays fixed, so the robot does
  // not swap sides in the middle of a save.
  if (step <= 5) mirrored = !(ballEst.y > 0);
  const float* out = net(observe().data());
  for (int i = 0; i < 20; ++i) action[i] = out[i];
  if (mirrored)
    execute_L(action);
  else
    execute_R(action);
  // The old displacement has to be taken before the two positions shift. They start at the origin,
  // so the first displacement is as large as the ball's own position, which is why the course
  // check waits until step 7.
  const Vector3f dPrev = lastBallPos - prevBallPos;
  prevBallPos = lastBallPos;
  lastBallPos = tovgym::commons::ball_pos();
  if (step > 6) {
    const Vector3f dNew = lastBallPos - prevBallPos;
    const bool changedCourse = std::fabs(static_cast<double>(dNew.x) - dPrev.x) > 0.1 ||
                               std::fabs(static_cast<double>(dNew.y) - dPrev.y) > 0.1 ||
                               std::fabs(static_cast<double>(dNew.z) - dPrev.z) > 0.1;
    // A displacement in x going from -0.5 to -0.3 differs by 0.2 and ends the save. The targets of
    // this cycle have already been sent by then.
    if (step > 80 || std::fabs(tovgym::commons::ball_pos_noiseless().x) > 14.5f || changedCourse) done = true;
  }
}
