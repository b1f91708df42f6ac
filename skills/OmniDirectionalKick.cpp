/*
 * Plays a kick whose foot path is planned once and then followed by the clock. init() loads the
 * parameter table and drops the old plan, computeTrajectory() must then succeed, and execute()
 * afterwards picks a phase from the time since init(), sets the target angles and lets
 * updatePose() turn them into joint speeds. Planning works relative to the midpoint between the
 * hips, with y mirrored and the robot's heading along x. On the way out the measured poses are
 * recorded, and the way back interpolates through them in reverse order.
 */
#include "skills/OmniDirectionalKick.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "agent/Actions.h"
#include "debug/LoggerMatlab.h"
#include "geometry/Angle.h"
#include "geometry/HomogMatrix.h"
#include "geometry/ResourceStream.h"
#include "geometry/Resources.h"
#include "geometry/RotationMatrix.h"
#include "geometry/Singleton.h"
#include "physics/AgentModel.h"
#include "physics/Joint.h"
#include "skills/KickMath.h"
#include "skills/JointSpeedLimits.h"
#include "world/Player.h"
#include "world/WorldState.h"

namespace {

const double kSpeedLimit = JointSpeedLimits::kCommand;
const char* const kTableFile = "movs/parametrosOmnikick.txt";

// Series names of the leg and shoulder samples: target, current, speed.
struct SampleNames {
  const char* target;
  const char* current;
  const char* speed;
};
// Entry i names the series of joint 2 + 2 * i, so the order must follow the leg's joint numbers.
// The right leg below does the same from joint 3.
const SampleNames kLeftLeg[6] = {
    {"oklHipDegTTarg", "oklHipDegTCurr", "oklHipEffT"},       {"oklHipDegXTarg", "oklHipDegXCurr", "oklHipEffX"},
    {"oklHipDegYTarg", "oklHipDegYCurr", "oklHipEffY"},       {"oklKneeDegTarg", "oklKneeDegCurr", "oklKneeEff"},
    {"oklAnkleDegYTarg", "oklAnkleDegYCurr", "oklAnkleEffY"}, {"oklAnkleDegXTarg", "oklAnkleDegXCurr", "oklAnkleEffX"}};
const SampleNames kRightLeg[6] = {
    {"okrHipDegTTarg", "okrHipDegTCurr", "okrHipEffT"},       {"okrHipDegXTarg", "okrHipDegXCurr", "okrHipEffX"},
    {"okrHipDegYTarg", "okrHipDegYCurr", "okrHipEffY"},       {"okrKneeDegTarg", "okrKneeDegCurr", "okrKneeEff"},
    {"okrAnkleDegYTarg", "okrAnkleDegYCurr", "okrAnkleEffY"}, {"okrAnkleDegXTarg", "okrAnkleDegXCurr", "okrAnkleEffX"}};
// These two belong to joints 14 and 16; joints 15 and 17 are driven but not sampled.
const SampleNames kShoulder[2] = {{"oklShoulderDegYTarg", "oklShoulderDegYCurr", "oklShoulderEffY"},
                                  {"oklShoulderDegXTarg", "oklShoulderDegXCurr", "oklShoulderEffX"}};

Vector3f kickJointPosition(int id) {
  const Joint* j = Singleton<AgentModel>::getInstance().getJoint(id);
  return j ? j->getPosition() : Vector3f();
}

void sample(const char* name, float value) { LoggerMatlab::getInstance()->log(name, value); }

}  // namespace

OmniDirectionalKick::OmniDirectionalKick()
    : Behavior("OmniDirectionalKick"),
      finishedFlag(false),
      kickFoot(-1),
      initTime(0),
      footAngle(0),
      param(nullptr),
      stanceDuration(0.5f),
      liftDuration(0.2f),
      kickDuration(0),
      retractDuration(0.5f),
      returnDuration(0.2f),
      recoverDuration(0.4f),
      endTime(0),
      stanceStart(0.1f),
      liftStart(0.6f),
      kickStart(0.8f),
      retractStart(0),
      returnStart(0),
      recoverStart(0),
      kickPath(Vector3f(), Vector3f(), Vector3f(), Vector3f(), 0),
      liftPath(Vector3f(), Vector3f(), 0),
      heading(0),
      planned(false) {
  for (int j = 0; j < kJoints; ++j) {
    targetAngle[j] = startPose[j] = stancePose[j] = liftPose[j] = kickPose[j] = 0;
    lastAngle[j] = lastSpeed[j] = 0;
  }
}

void OmniDirectionalKick::init() {
  // The phases are timed from this moment and not from computeTrajectory(), so a late plan cuts
  // into the early phases.
  initTime = Singleton<WorldState>::getInstance().clockTime;
  finishedFlag = false;
  planned = false;
  // The pointer refers into paramTable and would dangle once the table is cleared.
  param = nullptr;
  paramTable.clear();
  readParamsFromFile(kTableFile);
}

// ------------------------------------------------------------------ table

void OmniDirectionalKick::splitString(std::string text, std::vector<std::string>& out, char sep) {
  out.clear();
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find(sep, start);
    if (end == std::string::npos) end = text.size();
    // Empty pieces are dropped: "a,,b" gives two fields, not three. A blank column in a table row
    // would thus move the later ones one place to the left.
    if (end > start) out.push_back(text.substr(start, end - start));
    start = end + 1;
  }
}

void OmniDirectionalKick::readParamsFromFile(std::string name) {
  const ResourceData* data = nullptr;
  try {
    data = &agent::res->at(name);
  } catch (const std::out_of_range&) {
    // A missing table ends the whole program, not just this skill.
    std::fprintf(stderr, "Missing file (%s)!\n", name.c_str());
    std::exit(1);
  }
  ResourceStream in(*data);
  std::string line;
  std::vector<std::string> fields;
  for (;;) {
    std::getline(in, line);
    // The last piece runs into the end of the data: it is the added 0 byte.
    if (in.eof() || in.fail()) break;
    if (line.empty() || line[0] == '#' || line[0] == '\0') continue;
    splitString(line, fields, ',');
    if (fields.size() < 10)
      std::fprintf(stderr, "%s: row \"%s\" has %u of 10 fields; the missing ones read 0\n", name.c_str(),
                   fields.empty() ? "" : fields[0].c_str(), static_cast<unsigned>(fields.size()));
    // Added fields are empty strings, which the conversions below read as 0.
    fields.resize(10);
    Params p;
    p.descricao = fields[0];
    // The order of these pointers is the column order of the file, from the second column to the
    // ninth.
    float* numbers[8] = {&p.a, &p.b, &p.hP0, &p.hP1, &p.hP2, &p.hP3, &p.duration, &p.footOffset};
    for (int i = 0; i < 8; ++i) *numbers[i] = static_cast<float>(std::strtod(fields[i + 1].c_str(), nullptr));
    p.footOrient = std::strtol(fields[9].c_str(), nullptr, 10) != 0;
    // The row's place in the file is its key: paramFromBallZoneDir() computes an index and never
    // looks at the name.
    paramTable.push_back(p);
  }
}

Params* OmniDirectionalKick::paramFromBallZoneDir(int foot) {
  const Vector3f ankle = foot == 1 ? leftAnkle : rightAnkle;
  const Vector3f p = ballRel - ankle;
  const Vector3f q = targetRel - ballRel;
  float a1 = std::atan2(p.y, p.x);
  // Mirroring the bearing for the left foot lets both feet share the same zones.
  if (foot == 1) a1 = -a1;
  const float a1deg = a1 * 180 / kPiFloat;
  // Cuts bearings from -112.5 up to 68.5 degrees into four zones of 45.25 degrees. A ball straight
  // ahead, at 0 degrees, gives 3.49 and so zone 3.
  const double zoneValue = (static_cast<double>(a1deg) + 112.5) * 4 / 181 + 1;
  // The table has rows for zones 1 to 4 only.
  if (!(zoneValue >= 1) || zoneValue >= 5) return nullptr;
  const int zone = static_cast<int>(zoneValue);
  float a2 = std::atan2(q.y, q.x);
  if (a2 < 0) a2 += 6.2831855f;
  // Nine slices of about 40 degrees, counted from straight ahead: 90 degrees gives 3.24, so
  // direction 3. The ninth slice, from about 321 degrees on, is folded into direction 1.
  int dir = static_cast<int>(a2 * 180 / kPiFloat * 9 / 361 + 1);
  if (dir == 9) dir = 1;
  if (dir < 1 || dir > 8) return nullptr;
  // Rows are grouped by zone with eight directions each, so zone 3 and direction 3 give 2 * 8 + 2
  // = 18. A full table has 32 rows; in a shorter one the test below turns a missing row into null.
  const std::size_t index = static_cast<std::size_t>((zone - 1) * 8 + (dir - 1));
  if (index >= paramTable.size()) return nullptr;
  return &paramTable[index];
}

// ------------------------------------------------------------------ planning

void OmniDirectionalKick::computeRelativePositions(const Vector3f& target) {
  const WorldState& ws = Singleton<WorldState>::getInstance();
  hipMid = Vector3f::determineMidpoint(kickJointPosition(3), kickJointPosition(2));
  // The ankle pitch joints: the point the leg solver places (the roll axis lies 5 mm lower).
  leftAnkle = kickJointPosition(10) - hipMid;
  rightAnkle = kickJointPosition(11) - hipMid;
  ballRel = ws.ball->position - hipMid;
  targetRel = target - hipMid;
  heading = kPiFloat * (ws.getMe() ? ws.getMe()->orientation : 0.0f) / 180;

  // Mirrors y, and negates the heading with it because a mirror reverses the sense of rotation.
  // This must be done for each vector before the rotation below.
  hipMid.y = -hipMid.y;
  leftAnkle.y = -leftAnkle.y;
  rightAnkle.y = -rightAnkle.y;
  ballRel.y = -ballRel.y;
  targetRel.y = -targetRel.y;
  heading = -heading;

  const float c = std::cos(heading), s = std::sin(heading);
  for (Vector3f* v : {&leftAnkle, &rightAnkle, &ballRel, &targetRel}) {
    // Both old coordinates are kept because x is overwritten before y is computed. The rotation
    // puts the heading on the x axis: at 90 degrees the point (0, 1) becomes (1, 0). hipMid is
    // mirrored above but not rotated.
    const float x = v->x, y = v->y;
    v->x = c * x + s * y;
    v->y = -s * x + c * y;
  }
}

// Returns 1 for the left foot, 0 for the right and -1 when the ball is 0.35 or more from both
// ankles.
int OmniDirectionalKick::chooseFoot(Vector3f /*target*/) {
  const float dL = (ballRel - leftAnkle).length();
  const float dR = (ballRel - rightAnkle).length();
  if (dL >= 0.35f && dR >= 0.35f) return -1;
  const bool inBand = leftAnkle.y + 0.01f >= ballRel.y && ballRel.y >= rightAnkle.y - 0.01f;
  // A ball outside the strip between the ankles, widened by 0.01 on each side, goes to the nearer
  // foot. An exact tie falls through to the angle test.
  if (!inBand) {
    if (dL < dR) return 1;
    if (dL > dR) return 0;
  }
  const float tL = (targetRel - leftAnkle).length();
  const float tR = (targetRel - rightAnkle).length();
  const float bt = (targetRel - ballRel).length();
  // Law of cosines for the angle at the ankle between ball and target. With distances 0.2 to the
  // ball, 1.2 to the target and 1 between them the cosine is 1 and the angle 0: the foot is right
  // behind the ball. The smaller angle wins, and a tie goes to the left foot.
  const float angleL = std::acos((dL * dL + tL * tL - bt * bt) / (2 * dL * tL));
  const float angleR = std::acos((dR * dR + tR * tR - bt * bt) / (2 * dR * tR));
  return angleR >= angleL ? 1 : 0;
}

// Falls linearly with the distance from ankle to ball and joins the constant ends without a jump:
// 1.6375 at 0, 1 at 0.17, 0.85 at 0.21 and 0.7 at 0.25. computeTrajectory() applies it to two
// heights of the path, not to its duration.
float OmniDirectionalKick::speedFactor(float d) {
  if (d > 0.25f) return 0.7f;
  if (d < 0) return 1.6375f;
  return 1 - 3.7500002f * (d - 0.17f);
}

int OmniDirectionalKick::computeTrajectory(Vector3f target) {
  // Cleared first so that each early return of -1 leaves no plan, and execute() then finishes at
  // once.
  planned = false;
  for (int j = 0; j < kJoints; ++j) {
    lastSpeed[j] = 0;
    lastAngle[j] = kickmath::jointAngle(j);
  }
  computeRelativePositions(target);
  kickFoot = chooseFoot(target);
  if (kickFoot == -1) return -1;
  // No direction to kick in.
  if ((targetRel - ballRel).length() <= 0) return -1;
  param = paramFromBallZoneDir(kickFoot);
  if (param == nullptr) return -1;

  const Vector3f ankle = kickFoot == 0 ? rightAnkle : leftAnkle;
  const float k = speedFactor((ballRel - ankle).length());
  // A copy is scaled, so the table row keeps its values for the next plan.
  plannedRow = *param;
  plannedRow.hP1 *= k;
  plannedRow.hP3 *= k;
  const Params& r = plannedRow;

  footStart = ankle;
  const Vector3f u = (targetRel - ballRel).normalize(1);
  const Vector3f w = (ballRel - targetRel).normalize(1);
  auto off = [&r](float h) { return Vector3f(-r.footOffset, 0, h); };
  // The path starts above the foot, draws back behind the ball by a, passes to the ball and ends b
  // beyond it towards the target. With the ball at x = 0.2, the target straight ahead and a and b
  // both 0.1, the middle points lie at 0.1 and 0.2 and the last at 0.3, before footOffset is
  // subtracted.
  ctrlPoint0 = footStart + off(r.hP0);
  ctrlPoint1 = ballRel + w * r.a + off(r.hP1);
  ctrlPoint2 = ballRel + off(r.hP2);
  ctrlPoint3 = ballRel + u * r.b + off(r.hP3);

  footAngle = r.footOrient ? std::atan2(u.y, u.x) : 0.0f;
  if (kickFoot == 1) footAngle = -footAngle;

  // Each phase starts where the one before ends. A kick duration of 0.3 gives the kick 0.8 to 1.1,
  // retract to 1.6, return to 1.8 and recover to 2.2, which is endTime.
  stanceStart = 0.1f;
  stanceDuration = 0.5f;
  liftStart = 0.6f;
  liftDuration = 0.2f;
  kickStart = 0.8f;
  kickDuration = r.duration;
  retractStart = r.duration + 0.8f;
  retractDuration = 0.5f;
  returnStart = retractStart + 0.5f;
  returnDuration = 0.2f;
  recoverStart = returnStart + 0.2f;
  recoverDuration = 0.4f;
  endTime = recoverStart + 0.4f;
  planned = true;
  return 0;
}

// ------------------------------------------------------------------ cycle

void OmniDirectionalKick::copyAngles(float* out) {
  for (int j = 0; j < kJoints; ++j) out[j] = kickmath::jointAngle(j);
}

void OmniDirectionalKick::setLeg(int foot, const std::vector<float>& angles) {
  // The legs interleave: the left one has the even joints 2 to 12, the right one the odd joints 3
  // to 13. The vector must hold at least six angles.
  const int first = foot == 1 ? 2 : 3;
  for (int i = 0; i < 6; ++i) targetAngle[first + 2 * i] = angles[i];
}

void OmniDirectionalKick::execute() {
  if (!planned) {
    // Nothing was planned since init(): there is no kick to play.
    finishedFlag = true;
    return;
  }
  const WorldState& ws = Singleton<WorldState>::getInstance();
  const float t = ws.clockTime - initTime;
  // Targets start out as the present angles, so a joint that the phase does not set, such as those
  // of the supporting leg during the kick, is asked to stay where it is.
  copyAngles(targetAngle);

  int phase = 0;
  // Each interval excludes its start and includes its end, so the neighbours do not overlap. The
  // lengths of lift and kick come from the paths, which phase 1 fills in; without a cycle in phase
  // 1 they would not be set for this plan.
  if (stanceStart < t && t <= stanceStart + stanceDuration) phase = 1;
  if (liftStart < t && t <= liftStart + liftPath.getDuration()) phase = 2;
  if (kickStart < t && t <= kickStart + kickPath.getDuration()) phase = 3;
  if (retractStart < t && t <= retractStart + retractDuration) phase = 4;
  if (returnStart < t && t <= returnStart + returnDuration) phase = 5;
  if (recoverStart < t && t <= recoverStart + recoverDuration)
    phase = 6;
  else if (t > endTime)
    phase = 7;

  // Both feet move to the kicking side relative to the hips, which brings the body over the other
  // foot. For a left kick the right foot goes from y = -0.055 to 0.01, nearly under the hip
  // midpoint, and the left from 0.055 to 0.12.
  const float shift = kickFoot == 1 ? 0.065f : -0.065f;
  switch (phase) {
    case 7: {
      Actions& actions = Singleton<Actions>::getInstance();
      for (int j = 0; j < kJoints; ++j) actions.moveJoint(j, 0);
      finishedFlag = true;
      break;
    }
    case 0:
      // Overwritten on each cycle before the stance, so the last measured pose remains as the goal
      // of the recovery.
      copyAngles(startPose);
      break;
    case 1: {
      const float s = (t - stanceStart) * shift / stanceDuration;
      const Vector3f left(-0.02f, 0.055f + s, -0.2f);
      const Vector3f right(-0.02f, -0.055f + s, -0.2f);
      const Vector3f pitch(-0.05235988f, 0, 0);
      setLeg(1, legInvKin(1, left, pitch));
      setLeg(0, legInvKin(0, right, pitch));
      const Vector3f d(0, shift, 0);
      // The plan was made before the hips moved sideways, so the points are shifted by the full
      // displacement to match the finished stance.
      kickPath.setCubic(ctrlPoint0 + d, ctrlPoint1 + d, ctrlPoint2 + d, ctrlPoint3 + d, kickDuration);
      liftPath.setLinear(footStart + d, ctrlPoint0 + d, liftDuration);
      copyAngles(stancePose);
      break;
    }
    case 2:
    case 3: {
      const Vector3f pos =
          phase == 2 ? liftPath.getLinearPosition(t - liftStart) : kickPath.getCubicPosition(t - kickStart);
      setLeg(kickFoot, legInvKin(kickFoot, pos, Vector3f(0, 0, 0)));
      sample("trajX", pos.x);
      sample("trajY", pos.y);
      sample("trajZ", pos.z);
      // Stores the measured angles, not the targets, so the way back starts from where the joints
      // really were.
      copyAngles(phase == 2 ? liftPose : kickPose);
      break;
    }
    case 4:
    case 5:
    case 6: {
      // Retraces the poses in reverse: kick to lift, lift to stance, stance to start.
      const float* from = phase == 4 ? kickPose : phase == 5 ? liftPose : stancePose;
      const float* to = phase == 4 ? liftPose : phase == 5 ? stancePose : startPose;
      const float start = phase == 4 ? retractStart : phase == 5 ? returnStart : recoverStart;
      const float length = phase == 4 ? retractDuration : phase == 5 ? returnDuration : recoverDuration;
      // Linear in time: from 20 to 50 degrees over 0.5 s, 0.1 s into the phase asks for 26.
      // Starting at joint 2 leaves joints 0 and 1 at their present angles.
      for (int j = 2; j < kJoints; ++j) targetAngle[j] = from[j] + (to[j] - from[j]) / length * (t - start);
      break;
    }
    default:
      break;
  }

  updatePose();

  if (phase == 2 || phase == 3) {
    Vector3f foot = kickJointPosition(11) - Vector3f::determineMidpoint(kickJointPosition(3), kickJointPosition(2));
    foot.y = -foot.y;
    sample("footTrajX", foot.x);
    sample("footTrajY", foot.y);
    sample("footTrajZ", foot.z);
  }
}

// ------------------------------------------------------------------ joints

std::vector<float> OmniDirectionalKick::legInvKin(int leg, Vector3f pos, Vector3f ori) {
  return kickmath::legPose(ik, leg, pos, ori);
}

double OmniDirectionalKick::predictEffector(int joint, double angle, double target) {
  const double speed = kickmath::stepSpeed(angle, target, kSpeedLimit);
  // The speed is still returned for a joint outside the arrays; only the record is skipped. The
  // recorded speed is what the samples log.
  if (joint >= 0 && joint < kJoints) {
    lastAngle[joint] = static_cast<float>(angle);
    lastSpeed[joint] = static_cast<float>(speed);
  }
  return speed;
}

void OmniDirectionalKick::sendLegSamples(int firstJoint) {
  const SampleNames* names = firstJoint == 2 ? kLeftLeg : kRightLeg;
  for (int i = 0; i < 6; ++i) {
    const int j = firstJoint + 2 * i;
    sample(names[i].target, targetAngle[j]);
    sample(names[i].current, kickmath::jointAngle(j));
    sample(names[i].speed, lastSpeed[j]);
  }
}

void OmniDirectionalKick::updatePose() {
  Actions& actions = Singleton<Actions>::getInstance();
  auto drive = [&](int j) {
    actions.moveJoint(j, static_cast<float>(predictEffector(j, kickmath::jointAngle(j), targetAngle[j])));
  };
  for (int first : {2, 3}) {
    for (int i = 0; i < 6; ++i) drive(first + 2 * i);
    // Comes after the leg's joints have been driven, because the samples read the speeds that
    // drive() has just recorded.
    sendLegSamples(first);
  }
  drive(14);
  drive(16);
  for (int i = 0; i < 2; ++i) {
    const int j = 14 + 2 * i;
    sample(kShoulder[i].target, targetAngle[j]);
    sample(kShoulder[i].current, kickmath::jointAngle(j));
    sample(kShoulder[i].speed, lastSpeed[j]);
  }
  drive(15);
  drive(17);
}

void OmniDirectionalKick::updatePose(float kp, float ki, float kd) {
  // -1 stands for the built-in gain; ki and kd are passed on as given.
  if (kp == -1) kp = 0.45633233f;
  Actions& actions = Singleton<Actions>::getInstance();
  for (int first : {2, 3}) {
    const SampleNames* names = first == 2 ? kLeftLeg : kRightLeg;
    for (int i = 0; i < 6; ++i) {
      const int j = first + 2 * i;
      // Only the leg joints go through their PID controllers; the arm joints at the end use the
      // same speed rule as the plain updatePose().
      actions.moveJoint(j, pid[j].getOutput(kickmath::jointAngle(j), targetAngle[j], kp, ki, kd));
    }
    for (int i = 0; i < 6; ++i) {
      const int j = first + 2 * i;
      sample(names[i].target, targetAngle[j]);
      sample(names[i].current, kickmath::jointAngle(j));
      sample(names[i].speed, lastSpeed[j]);
    }
  }
  for (int j : {14, 16, 15, 17})
    actions.moveJoint(j, static_cast<float>(predictEffector(j, kickmath::jointAngle(j), targetAngle[j])));
}

void OmniDirectionalKick::computeLegIKold(Vector3f pos, bool useFootAngle) {
  if (kickFoot != 0 && kickFoot != 1) return;
  RotationMatrix r;
  if (useFootAngle) r = GetRotationMatrixZ(footAngle);
  std::vector<float> a;
  ik.calcLegJoints(HomogMatrix(r, pos), a, kickFoot != 0);
  // setLeg() and the line below read six angles, so a shorter solver result is filled up with
  // zeros.
  a.resize(6, 0.0f);
  // Three of the solver's angles change sign on their way to the joints.
  setLeg(kickFoot, {a[0], a[1], -a[2], -a[3], -a[4], a[5]});
}

void OmniDirectionalKick::copyPoseFromAgent(float* out) { copyAngles(out); }

// t is the time since the start of a span of length T, which must not be 0. Values of t beyond T
// run on past b.
float OmniDirectionalKick::linearInterpolation(float a, float b, float t, float T) { return a + (b - a) / T * t; }

float OmniDirectionalKick::linearInterpolation(float x, float x0, float x1, float y0, float y1) {
  // Maps x from the range x0 to x1 onto y0 to y1: 2 within 0 to 4 becomes 15 within 10 to 20. x0
  // and x1 must differ, and an x outside the range is extrapolated, not clamped.
  return y0 + (x - x0) * ((y1 - y0) / (x1 - x0));
}
