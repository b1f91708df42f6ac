/*
 * Drives the robot with three trained networks after a lead-in walk and a start posture. execute()
 * advances one cycle per call and branches on state; in the network states it samples the feet,
 * refreshes the observations and evaluates a network on every third cycle, resending the last
 * speeds in between. An observation holds current values, their changes since the previous sample
 * and a polynomial score computed from both. The previous samples are static, so two instances
 * running in turns would mix their histories. init() has to precede a new run, because it rewinds
 * state and picks the lead-in walk.
 */
#include "skills/NeuralRun.h"

#include <cmath>

#include "agent/Actions.h"
#include "geometry/Singleton.h"
#include "physics/AgentModel.h"
#include "skills/NeuralSkillSupport.h"
#include "skills/NeuralSprint.h"
#include "skills/OmniWalkZMP.h"
#include "skills/networks/NeuralNet.h"
#include "world/Ball.h"
#include "world/Player.h"
#include "world/WorldState.h"

namespace {

using Linear = NeuralSkillSupport::LinearTerm;
using Quadratic = NeuralSkillSupport::QuadraticTerm;

// Inputs of the run polynomial, in this order:
//  0, 1 gyro x, y; 2, 3 accelerometer y, z; 4..17 angles of joints 2..15;
//  18..21 angles of joints 18..21; 22, 23 changes of gyro x, y; 24, 25 changes
//  of accelerometer y, z; 26..39 changes of the angles of joints 2..15; 40, 41
//  changes of the angles of joints 18, 19; 42, 43 left contact y, z; 44 left
//  force z; 45, 46 right contact y, z; 47 right force z; 48 previous right
//  contact y; 49 previous right force y.
enum { kLeftContactY = 42, kLeftContactZ = 43, kRightContactY = 45, kRightContactZ = 46, kPrevRightContactY = 48 };

// Only these terms of the trained table are known; the shipped networks are
// trained against exactly this polynomial.
const Linear kLinear[] = {{kRightContactZ, -3.1079561723}, {kPrevRightContactY, -0.2023082936}};
const Quadratic kQuadratic[] = {{kRightContactZ, kRightContactZ, -12.8607003979},
                                {kLeftContactY, kLeftContactZ, -1.2824647093},
                                {kRightContactY, kPrevRightContactY, 0.5565090955},
                                {kRightContactY, kRightContactY, -0.5069133532}};
// The 2 and the 4 are the lengths of the two tables and have to change with them.
const NeuralSkillSupport::Polynomial kPolynomial = {0.4600391924, kLinear, 2, kQuadratic, 4};

struct NetFiles {
  const char* run;
  const char* stop;
  const char* kick;
};

// Indexed by robot type. A null name loads nothing, and load() then returns a null network for
// that role.
const NetFiles kFiles[5] = {{"W_3d5_.Run0.bin", "Z_2.RunStop0.bin", "Y_6_.RunKick0.bin"},
                            {"W_3d2.Run1.bin", nullptr, nullptr},
                            {"W_3d3_.Run2.bin", "Z_5.RunStop2.bin", "Y_9.RunKick2.bin"},
                            {nullptr, nullptr, nullptr},
                            {"W_3d6b.Run4.bin", "Z_4_.RunStop4.bin", "Y_8_.RunKick4.bin"}};

WorldState& world() { return Singleton<WorldState>::getInstance(); }

NeuralNet* load(std::unique_ptr<NeuralNet>& owner, const std::string& prefix, const char* file) {
  if (file) owner.reset(new NeuralNet(prefix + file));
  return owner.get();
}

// Names a network for the refusal report; without a file it falls back to the role, as in "for
// stopping".
std::string keyOf(const std::string& prefix, const char* file, const char* role) {
  return file ? prefix + file : std::string("for ") + role;
}

// Fills the value slots shared by the three observations from `first` on:
// gyro, accelerometer.
void putInertial(float* o, int first) {
  const AgentModel& model = Singleton<AgentModel>::getInstance();
  const Vector3f gyro = model.getGyroRate();
  const Vector3f acc = model.getAccRate();
  o[first] = gyro.x;
  o[first + 1] = gyro.y;
  o[first + 2] = gyro.z;
  o[first + 3] = acc.x;
  o[first + 4] = acc.y;
  o[first + 5] = acc.z;
}

}  // namespace

const float NeuralRun::kPostureFrontGetup[20] = {0, 0, 0, 0, 40, 40, -10, -10, 1, 1,
                                                 0, 0, -75, -75, 10, -10, -90, 90, -90, 90};
const float NeuralRun::kPostureOtherGetup[20] = {0, 0, 0, 0, 30, 30, -20, -20, 0, 0,
                                                 0, 0, -66, -66, 60, -60, -55, 55, -90, 90};

// These survive init(). In the prev_obs arrays index 0 belongs to observation slot 2, because
// slots 0 and 1 (step and polynomial) have no change slot.
int NeuralRun::visual_interval = 0;
int NeuralRun::state_1_watchdog = 0;
bool NeuralRun::state_1_left_flag = false;
float NeuralRun::last_feet_data[12] = {};
float NeuralRun::real_dir_last = 0;
float NeuralRun::run_prev_obs[33] = {};
float NeuralRun::run_prev_feet[12] = {};
float NeuralRun::stop_prev_obs[38] = {};
float NeuralRun::stop_prev_feet[12] = {};
float NeuralRun::kick_prev_obs[41] = {};
float NeuralRun::kick_prev_feet[12] = {};

NeuralRun::NeuralRun(const std::string& prefix) : Behavior("NeuralRun") {
  setup();
  const unsigned type = NeuralSkillSupport::robotType();
  // A type of 5 or more has no row in the table and gets three null names.
  const NetFiles files = type < 5 ? kFiles[type] : NetFiles{nullptr, nullptr, nullptr};
  net_run = load(ownedRun, prefix, files.run);
  net_stop = load(ownedStop, prefix, files.stop);
  net_kick = load(ownedKick, prefix, files.kick);
  checkNetworks(keyOf(prefix, files.run, "running"), keyOf(prefix, files.stop, "stopping"),
                keyOf(prefix, files.kick, "kicking"));
}

NeuralRun::NeuralRun(NeuralNet* run, NeuralNet* stop, NeuralNet* kick) : Behavior("NeuralRun") {
  setup();
  net_run = run;
  net_stop = stop;
  net_kick = kick;
  checkNetworks("(given run network)", "(given stop network)", "(given kick network)");
}

// Defined here because the header only forward-declares NeuralNet and OmniWalkZMP, and unique_ptr
// needs the complete types to delete them.
NeuralRun::~NeuralRun() = default;

void NeuralRun::setup() {
  step = 0;
  for (int i = 0; i < 20; ++i) {
    posture[i] = NeuralSprint::kPosture[i];
    out_scale[i] = NeuralSprint::kOutScale[i];
    posture_front_getup[i] = kPostureFrontGetup[i];
    posture_other_getup[i] = kPostureOtherGetup[i];
  }
  setVar("stop", 0);
  setVar("kick", 0);
  setVar("x", 0);
  setVar("y", 0);
  walk.reset(new OmniWalkZMP());
}

// The widths 68, 78 and 84 equal the sizes of run_obs, stop_obs and kick_obs, so a changed
// observation layout has to change them too. One refused network disables the whole skill, since a
// run can hand over to either of the other two.
void NeuralRun::checkNetworks(const std::string& runKey, const std::string& stopKey, const std::string& kickKey) {
  std::string missing;
  const bool a = NeuralSkillSupport::usable(net_run, 68, runKey, missing);
  const bool b = NeuralSkillSupport::usable(net_stop, 78, stopKey, missing);
  const bool c = NeuralSkillSupport::usable(net_kick, 84, kickKey, missing);
  usable = a && b && c;
  if (!usable) NeuralSkillSupport::reportRefusal("NeuralRun", missing);
}

void NeuralRun::resetHistories() {
  visual_interval = 0;
  state_1_watchdog = 0;
  state_1_left_flag = false;
  real_dir_last = 0;
  for (float& v : last_feet_data) v = 0;
  for (float& v : run_prev_obs) v = 0;
  for (float& v : run_prev_feet) v = 0;
  for (float& v : stop_prev_obs) v = 0;
  for (float& v : stop_prev_feet) v = 0;
  for (float& v : kick_prev_obs) v = 0;
  for (float& v : kick_prev_feet) v = 0;
}

// The walk is chosen once per start, so the whole lead-in stays on the same one even if the
// handover walk stops stepping meanwhile. With unusable networks gave_up makes finished() true at
// once, and execute() does nothing.
void NeuralRun::init() {
  state = -NeuralSkillSupport::kLeadInCycles;
  const double now = world().clockTime;
  const bool walking = handover != nullptr && NeuralSkillSupport::stillStepping(*handover, now);
  leadWalk = walking ? handover : walk.get();
  setVar("stop", 0);
  setVar("kick", 0);
  gave_up = !usable;
}

// The stop network is evaluated at steps 0 to 14; the increment after the last of these makes step
// 15 and ends the skill. The step count does not end a kick, so the caller decides when that is
// over.
bool NeuralRun::finished() { return gave_up || (state == 3 && step > 14); }

void NeuralRun::process_feet_data(bool reset) { NeuralSkillSupport::sampleFeet(feet_data, last_feet_data, reset); }

// Own orientation minus the bearing of the target, in degrees, so a target to the right is
// positive: facing 90 with the target at bearing 0 gives 90.
float NeuralRun::getRelativeAngle() {
  const Player* me = world().getMe();
  const float dx = getVar("x", 0) - me->position.x;
  const float dy = getVar("y", 0) - me->position.y;
  const float a = me->orientation -
                  static_cast<float>(std::atan2(static_cast<double>(dy), static_cast<double>(dx)) * 57.29577957855229);
  return NeuralSkillSupport::wrapBearing(a);
}

float NeuralRun::polynomial(const float* inputs) { return NeuralSkillSupport::evaluate(kPolynomial, inputs); }

// The 22 values skip joints 16 and 17; with 20 changes, 6 current foot values and 2 previous ones
// they fill u exactly. Call it after the change slots are written and before prevFeet is
// overwritten, or the last two inputs would repeat the current sample.
float NeuralRun::observationPolynomial(const float* o, int gyro, int acc, int angles, int delta,
                                       const float* prevFeet) const {
  float u[50];
  int n = 0;
  const int values[22] = {gyro,           gyro + 1,       acc + 1,        acc + 2,        angles,
                          angles + 1,     angles + 2,     angles + 3,     angles + 4,     angles + 5,
                          angles + 6,     angles + 7,     angles + 8,     angles + 9,     angles + 10,
                          angles + 11,    angles + 12,    angles + 13,    angles + 16,    angles + 17,
                          angles + 18,    angles + 19};
  for (int v : values) u[n++] = o[v];
  // Changes of the same values, without those of joints 20 and 21.
  for (int i = 0; i < 20; ++i) u[n++] = o[values[i] + delta];
  u[n++] = feet_data[1];
  u[n++] = feet_data[2];
  u[n++] = feet_data[5];
  u[n++] = feet_data[7];
  u[n++] = feet_data[8];
  u[n++] = feet_data[11];
  u[n++] = prevFeet[7];
  u[n++] = prevFeet[10];
  return polynomial(u);
}

void NeuralRun::compute_obs(int s) {
  float* o = run_obs;
  const float d = -world().getMe()->orientation;
  // With s == -1 the stored heading may stem from an earlier run, so the change is forced to 0.
  const float h = d - (s == -1 ? d : real_dir_last);
  real_dir_last = d;

  float r = getRelativeAngle();
  // The last smoothed bearing. For example, r = 175 against a memory of -170 differs by 345, so
  // the memory is used in place of r.
  const float m = run_prev_obs[0];
  // The target crossed the +-180 seam: keep the memory rather than swing through 0.
  if (r * m < 0 && std::fabs(r - m) > 270.0f) r = m;
  // Smoothing advances every cycle, not every network step. From a memory of 0, a bearing of 90
  // moves the input to 0.9 while s is 50 to 42 and to 6.3 below that, which makes the run turn
  // gently at first.
  const double w = s > 41 ? 0.01 : 0.07;
  o[2] = static_cast<float>(w * r + (1.0 - w) * m);

  putInertial(o, 3);
  // Only the force triples of the two feet go in directly; the contact points reach the run
  // network through the polynomial alone.
  for (int i = 0; i < 3; ++i) {
    o[9 + i] = feet_data[3 + i];
    o[12 + i] = feet_data[9 + i];
  }
  for (int j = 2; j <= 21; ++j) o[13 + j] = NeuralSkillSupport::jointAngle(j);

  run_prev_obs[0] = o[2];
  o[35] = h;
  // Starts at 3 because slot 2, the smoothed bearing, has no change slot; its memory was stored
  // just above.
  for (int k = 3; k <= 34; ++k) {
    o[k + 33] = o[k] - run_prev_obs[k - 2];
    run_prev_obs[k - 2] = o[k];
  }
  // A priming pass: it leaves the step and polynomial slots alone, and clearing the bearing memory
  // makes the next smoothing start from straight ahead.
  if (s == -1) {
    run_prev_obs[0] = 0;
    for (int i = 0; i < 12; ++i) run_prev_feet[i] = feet_data[i];
    return;
  }
  o[0] = static_cast<float>(s);
  o[1] = observationPolynomial(o, 3, 6, 15, 33, run_prev_feet);
  for (int i = 0; i < 12; ++i) run_prev_feet[i] = feet_data[i];
}

// Also runs during state 2, when its network is idle, so that its change slots already span a
// single cycle when a stop begins. Layout: inertial values 2 to 7, feet 8 to 19, joint angles 20
// to 39, changes 40 to 77.
void NeuralRun::compute_stop_obs(int s) {
  float* o = stop_obs;
  putInertial(o, 2);
  for (int i = 0; i < 12; ++i) o[8 + i] = feet_data[i];
  for (int j = 2; j <= 21; ++j) o[18 + j] = NeuralSkillSupport::jointAngle(j);
  for (int k = 2; k <= 39; ++k) {
    o[k + 38] = o[k] - stop_prev_obs[k - 2];
    stop_prev_obs[k - 2] = o[k];
  }
  if (s != -1) {
    o[0] = static_cast<float>(s);
    o[1] = observationPolynomial(o, 2, 5, 20, 38, stop_prev_feet);
  }
  for (int i = 0; i < 12; ++i) stop_prev_feet[i] = feet_data[i];
}

// Kept current during the run for the same reason as the stop observation. The ball in polar form
// sits at 8 to 10, which shifts feet to 11, joint angles to 23 and changes to 43.
void NeuralRun::compute_kick_obs(int s) {
  float* o = kick_obs;
  putInertial(o, 2);
  const Vector3f ball = world().ball->relativePosition.toPolar();
  o[8] = ball.x;
  o[9] = ball.y;
  o[10] = ball.z;
  for (int i = 0; i < 12; ++i) o[11 + i] = feet_data[i];
  for (int j = 2; j <= 21; ++j) o[21 + j] = NeuralSkillSupport::jointAngle(j);
  for (int k = 2; k <= 42; ++k) {
    o[k + 41] = o[k] - kick_prev_obs[k - 2];
    kick_prev_obs[k - 2] = o[k];
  }
  if (s != -1) {
    o[0] = static_cast<float>(s);
    o[1] = observationPolynomial(o, 2, 5, 23, 41, kick_prev_feet);
  }
  for (int i = 0; i < 12; ++i) kick_prev_feet[i] = feet_data[i];
}

void NeuralRun::compute_action() {
  NeuralNet* net = net_run;
  const float* input = run_obs;
  if (state == 3) {
    net = net_stop;
    input = stop_obs;
  } else if (state == 4) {
    net = net_kick;
    input = kick_obs;
  }
  // Returning early leaves speeds as they were, so the next commit repeats the previous command.
  if (!net || !net->out) return;
  net->compute_NN(input);
  NeuralSkillSupport::computeSpeeds(net->out, state == 3 && step > 13, out_scale, posture, speeds);
}

void NeuralRun::commit_actions() { NeuralSkillSupport::sendSpeeds(speeds, 20); }

void NeuralRun::leadInStep() {
  // leadWalk is null until init() has run; the own walk covers that case.
  NeuralSkillSupport::stepInPlace(leadWalk != nullptr ? *leadWalk : *walk);
  ++state;
}

void NeuralRun::execute() {
  if (!usable) return;
  Actions& actions = Singleton<Actions>::getInstance();
  if (state == 2 || state == 3) setVar("runningAt", static_cast<float>(world().clockTime));
  if (state < 0) {
    leadInStep();
    return;
  }
  if (state == 0) {
    const WorldState& ws = world();
    // For half a second after getting up the posture depends on how the robot rose, and the test
    // for the start posture waits until that time is over.
    if (ws.clockTime - ws.lastGetupEndTime < 0.5f) {
      NeuralSkillSupport::driveToPosture(ws.lastGetupFrontOrSide ? posture_front_getup : posture_other_getup, 0.2f);
      return;
    }
    if (!NeuralSkillSupport::postureReached(posture)) {
      NeuralSkillSupport::driveToPosture(posture, 0.1f);
      return;
    }
    // Seeds the foot and observation memories from this start, so the first changes are not
    // measured against an earlier run.
    process_feet_data(true);
    compute_obs(-1);
    state_1_watchdog = 0;
    state_1_left_flag = true;
    state = 1;
    return;
  }
  if (state == 1) {
    const float fresh = getRelativeAngle();
    // From a zero memory the priming pass stores 0.07 of the bearing: 30 degrees leaves 2.1, the
    // two differ and the run starts. A bearing of 0 matches, so the head sweep goes on.
    if (run_obs[2] == fresh) {
      process_feet_data(false);
      compute_obs(-1);
      NeuralSkillSupport::sweepHead(state_1_watchdog, state_1_left_flag, gave_up);
      return;
    }
    process_feet_data(false);
    compute_obs(0);
    compute_action();
    commit_actions();
    step = 50;
    state = 2;
    // The speeds just sent are repeated for two more cycles before the run network is evaluated
    // again.
    visual_interval = 2;
    actions.moveJoint(0, 0);
    return;
  }
  if (state == 2) {
    // Stop is tested first and wins when both are set. visual_interval is left alone, so the last
    // run speeds finish their three cycles before the new network takes over.
    if (getVar("stop", 0) > 0) {
      state = 3;
      step = 0;
    } else if (getVar("kick", 0) > 0) {
      state = 4;
      step = 0;
    }
  }
  if (state < 2 || state > 4) return;
  process_feet_data(false);
  if (state == 2) {
    compute_obs(step);
    compute_stop_obs(step);
    compute_kick_obs(step);
  } else if (state == 3) {
    compute_stop_obs(step);
  } else {
    compute_kick_obs(step);
  }
  // The observations above are refreshed on these cycles too; skipping them would stretch the
  // changes over three cycles instead of one.
  if (visual_interval >= 1) {
    commit_actions();
    --visual_interval;
    return;
  }
  visual_interval = 2;
  compute_action();
  commit_actions();
  if (state == 2) {
    // The run counts down from 50 and then stays at 0, while stop and kick count up from 0. One
    // step lasts three cycles.
    if (step > 0) --step;
  } else {
    ++step;
  }
}
