/*
 * Static helpers that let the learned skills read joints and sensors from the AgentModel singleton
 * and send joint speeds to the Actions singleton. In a skill's cycle, sensor and joint readings
 * become an observation, computeSpeeds turns network outputs into speeds, and sendSpeeds passes
 * these on. The helpers keep no state of their own: the last foot data and the sweep counters live
 * in variables the caller passes in. Posture, scale and speed arrays start at joint 2, so index i
 * belongs to joint i + 2.
 */
#include "skills/NeuralSkillSupport.h"

#include <cmath>
#include <cstdio>

#include "agent/Actions.h"
#include "geometry/Singleton.h"
#include "geometry/Vector3f.h"
#include "physics/AgentModel.h"
#include "physics/Joint.h"
#include "physics/Types.h"
#include "skills/OmniWalkZMP.h"
#include "skills/networks/NeuralNet.h"

float NeuralSkillSupport::evaluate(const Polynomial& p, const float* u) {
  double sum = p.c0;
  for (int i = 0; i < p.linearCount; ++i) sum += p.linear[i].a * static_cast<double>(u[p.linear[i].k]);
  for (int i = 0; i < p.quadraticCount; ++i) {
    const QuadraticTerm& t = p.quadratic[i];
    sum += t.b * static_cast<double>(u[t.k]) * static_cast<double>(u[t.l]);
  }
  return static_cast<float>(sum);
}

float NeuralSkillSupport::jointAngle(int joint) {
  const Joint* j = Singleton<AgentModel>::getInstance().getJoint(joint);
  return j ? j->getAngle() : 0.0f;
}

void NeuralSkillSupport::sendSpeeds(const float* speeds, int count) {
  Actions& actions = Singleton<Actions>::getInstance();
  for (int i = 0; i < count; ++i) actions.moveJoint(i + 2, speeds[i]);
}

void NeuralSkillSupport::driveToPosture(const float* posture, float gain) {
  Actions& actions = Singleton<Actions>::getInstance();
  // Proportional control: with a gain of 0.2, a joint 10 degrees above its posture gets speed -2,
  // and the speed shrinks as the joint closes in.
  for (int j = 2; j <= 21; ++j) actions.moveJoint(j, -gain * (jointAngle(j) - posture[j - 2]));
}

bool NeuralSkillSupport::postureReached(const float* posture) {
  bool reached = true;
  for (int j = 2; j <= 21; ++j)
    if (std::fabs(jointAngle(j) - posture[j - 2]) > 10.0f) reached = false;
  const AgentModel& model = Singleton<AgentModel>::getInstance();
  const Vector3f gyro = model.getGyroRate();
  const Vector3f acc = model.getAccRate();
  if (gyro.length() > 3.0f)
    reached = false;
  else if (acc.x > 3.0f)
    reached = false;
  else if (acc.y > 3.0f)
    reached = false;
  return reached;
}

void NeuralSkillSupport::sampleFeet(float* feetData, float* lastFeetData, bool reset) {
  const AgentModel& model = Singleton<AgentModel>::getInstance();
  const Vector3f lc = model.getFootContact(Types::LEFT);
  const Vector3f lf = model.getFootForce(Types::LEFT);
  const Vector3f rc = model.getFootContact(Types::RIGHT);
  const Vector3f rf = model.getFootForce(Types::RIGHT);
  const float fresh[12] = {lc.x, lc.y, lc.z, lf.x, lf.y, lf.z, rc.x, rc.y, rc.z, rf.x, rf.y, rf.z};
  if (reset)
    for (int i = 0; i < 12; ++i) lastFeetData[i] = 0;
  for (int i = 0; i < 12; ++i) feetData[i] = 0;
  for (int foot = 0; foot < 2; ++foot) {
    const int base = 6 * foot;
    bool changed = false;
    // A NaN never equals anything, so it always counts as changed.
    for (int i = base; i < base + 6; ++i)
      if (!(fresh[i] == lastFeetData[i])) changed = true;
    // An unchanged foot keeps the zeros written above. Each foot is judged alone, so one can read
    // as zeros while the other passes fresh values.
    if (!changed) continue;
    for (int i = base; i < base + 6; ++i) feetData[i] = lastFeetData[i] = fresh[i];
  }
}

// At most one turn is taken off or added, so the input has to lie in (-540, 540]. 190 becomes
// -170; 180 first goes to -180 and the second test brings it back to 180.
float NeuralSkillSupport::wrapBearing(float a) {
  if (a >= 180.0f) a -= 360.0f;
  if (a <= -180.0f) a += 360.0f;
  return a;
}

bool NeuralSkillSupport::usable(const NeuralNet* net, int inputs, const std::string& key, std::string& missing) {
  if (net && net->out && net->nIn == inputs && net->nOut >= 20) return true;
  if (!missing.empty()) missing += ", ";
  missing += key;
  return false;
}

void NeuralSkillSupport::reportRefusal(const char* skill, const std::string& missing) {
  std::fprintf(stderr, "%s: robot type %u has no usable network %s; the skill will not run\n", skill, robotType(),
               missing.c_str());
  std::fflush(stderr);
}

unsigned NeuralSkillSupport::robotType() { return Singleton<AgentModel>::getInstance().robotType; }

void NeuralSkillSupport::computeSpeeds(const float* out, bool zeroed, const float* scale, const float* posture,
                                       float* speeds) {
  for (int i = 0; i < 20; ++i) {
    const float o = zeroed ? 0.0f : out[i];
    // An output of 0.7 with scale 90 and posture 0 asks for 9 degrees; a joint now at 2 degrees
    // then gets speed (9 - 2) / 7 = 1.
    const float target = (o / 7.0f) * scale[i] + posture[i];
    speeds[i] = (target - jointAngle(i + 2)) / 7.0f;
  }
}

void NeuralSkillSupport::sweepHead(int& staleCycles, bool& turningLeft, bool& gaveUp) {
  ++staleCycles;
  if (staleCycles <= 2) return;
  Actions& actions = Singleton<Actions>::getInstance();
  if (turningLeft) {
    actions.moveJoint(0, 1);
    if (jointAngle(0) > 89.0f) turningLeft = false;
  } else {
    actions.moveJoint(0, -1);
    // The flag is only set here, so the caller has to clear it before a new start.
    if (jointAngle(0) < -89.0f) gaveUp = true;
  }
}

void NeuralSkillSupport::stepInPlace(OmniWalkZMP& walk) {
  const unsigned type = robotType();
  if (type == 0)
    walk.setDribbleParameter(0.14, 0, 0, 0, 8.5779, 13.9411);
  else if (type == 4)
    walk.setDribbleParameter(0.14, 0, 0, 0, 14.0117, 16.1226);
  else
    walk.setWalkParameter(0.14, 0, 0, 0, true);
  walk.stepHeight = 0.065;
  walk.comHeight = (type == 1 || type == 3) ? 0.22 : 0.2;
  walk.execute();
}

bool NeuralSkillSupport::stillStepping(const OmniWalkZMP& walk, double now) {
  return now - walk.stepStartTime <= walk.period + 0.03;
}

// A negative result implies that the walk is not null, which is why the skills can dereference it
// in their lead-in states without a test.
int NeuralSkillSupport::leadInStart(const OmniWalkZMP* walk, double now) {
  return walk != nullptr && stillStepping(*walk, now) ? -kLeadInCycles : 0;
}
