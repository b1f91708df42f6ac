/*
 * Drives the robot through a sprint as a state machine that advances by one execute() call per
 * cycle. init() picks the first state from what the robot was doing before. In the sprint and stop
 * states each cycle samples the feet, builds the observation and sends speeds, while a network
 * computes new speeds only on each third cycle. The feet must be sampled before compute_obs(),
 * which copies them and also moves the history forward, so it should run once per cycle. That
 * history is static and therefore shared by all instances.
 */
#include "skills/NeuralSprint.h"

#include <cmath>

#include "agent/Actions.h"
#include "geometry/Singleton.h"
#include "physics/AgentModel.h"
#include "skills/NeuralSkillSupport.h"
#include "skills/OmniWalkZMP.h"
#include "skills/networks/NeuralNet.h"
#include "world/Player.h"
#include "world/WorldState.h"

namespace {

using Linear = NeuralSkillSupport::LinearTerm;
using Quadratic = NeuralSkillSupport::QuadraticTerm;

// Indices are observation slots. Only these terms of the trained table are
// known; the shipped networks are trained against exactly this polynomial.
const Linear kSprintLinear[] = {{17, -1.46826498}, {56, 1.25478145}, {11, -0.625089}};
// Slots 11 and 17 hold the z of the left and right foot contact points, and slots 50 and 56 their
// changes since the previous observation (slot + 39). Moving a slot in compute_obs() would
// silently change what these terms mean.
const Quadratic kSprintQuadratic[] = {{11, 50, 79.22787169},
                                {17, 17, -43.8752139},
                                {17, 56, 43.75955635},
                                {11, 17, -42.74721655},
                                {11, 11, -39.06067438}};
const NeuralSkillSupport::Polynomial kSprintPolynomial = {0.54559315, kSprintLinear, 3, kSprintQuadratic, 5};

struct SprintNetFiles {
  const char* sprint;
  const char* stop;
};

// By robot type; types 1 and 3 have none.
const SprintNetFiles kSprintFiles[5] = {{"S_12h7c_.Sprint0.bin", "T_12a4_.SprintStop0.bin"},
                            {nullptr, nullptr},
                            {"S_12h7e_.Sprint2.bin", "T_12a2_.SprintStop2.bin"},
                            {nullptr, nullptr},
                            {"S_12h7j.Sprint4.bin", "T_12a4_.SprintStop0.bin"}};

WorldState& sprintWorld() { return Singleton<WorldState>::getInstance(); }

}  // namespace

const float NeuralSprint::kPosture[20] = {0, 0, 0, 0, 30, 30, -60, -60, 30, 30,
                                          0, 0, -90, -90, 0, 0, -90, 90, -90, 90};
const float NeuralSprint::kOutScale[20] = {90, 90, 45, 45, 100, 100, 130, 130, 75, 75,
                                           45, 45, 120, 120, 95, 95, 120, 120, 90, 90};

int NeuralSprint::visual_interval = 0;
int NeuralSprint::state_1_watchdog = 0;
bool NeuralSprint::state_1_left_flag = false;
float NeuralSprint::real_dir_last = 0;
// Entry 0 holds the smoothed heading of slot 2; entry k - 2 holds slot k for k from 3 to 40.
float NeuralSprint::prev_obs[39] = {};
float NeuralSprint::last_feet_data[12] = {};

NeuralSprint::NeuralSprint(const std::string& prefix) : Behavior("NeuralSprint") {
  setup();
  const unsigned type = NeuralSkillSupport::robotType();
  // The range test keeps an unknown robot type from reading past the table; it ends up without
  // networks, like types 1 and 3.
  const SprintNetFiles files = type < 5 ? kSprintFiles[type] : SprintNetFiles{nullptr, nullptr};
  if (files.sprint) {
    ownedSprint.reset(new NeuralNet(prefix + files.sprint));
    ownedStop.reset(new NeuralNet(prefix + files.stop));
  }
  net_sprint = ownedSprint.get();
  net_stop = ownedStop.get();
  checkNetworks(files.sprint ? prefix + files.sprint : "for sprinting",
                files.stop ? prefix + files.stop : "for stopping");
}

NeuralSprint::NeuralSprint(NeuralNet* sprint, NeuralNet* stop) : Behavior("NeuralSprint") {
  setup();
  net_sprint = sprint;
  net_stop = stop;
  checkNetworks("(given sprint network)", "(given stop network)");
}

NeuralSprint::~NeuralSprint() = default;

void NeuralSprint::setup() {
  step = 0;
  for (int i = 0; i < 20; ++i) {
    posture[i] = kPosture[i];
    out_scale[i] = kOutScale[i];
  }
  setVar("stop", 0);
  setVar("x", 0);
  setVar("y", 0);
}

void NeuralSprint::checkNetworks(const std::string& sprintKey, const std::string& stopKey) {
  std::string missing;
  // Both checks run before the results are combined, so the report names both networks when both
  // are unfit.
  const bool a = NeuralSkillSupport::usable(net_sprint, 80, sprintKey, missing);
  const bool b = NeuralSkillSupport::usable(net_stop, 80, stopKey, missing);
  usable = a && b;
  if (!usable) NeuralSkillSupport::reportRefusal("NeuralSprint", missing);
}

void NeuralSprint::resetHistories() {
  visual_interval = 0;
  state_1_watchdog = 0;
  state_1_left_flag = false;
  real_dir_last = 0;
  for (float& v : prev_obs) v = 0;
  for (float& v : last_feet_data) v = 0;
}

void NeuralSprint::init() {
  const double now = sprintWorld().clockTime;
  // The run marks every cycle it runs or stops; one missed cycle still counts (the start is decided before the
  // skills execute).
  const bool running = handoverRun != nullptr && !handoverRun->finished() &&
                       now - handoverRun->getVar("runningAt", -1000.0f) <= 0.05;
  // A run that never set "runningAt" reads as -1000, far in the past, and so does not count as
  // running.
  if (running) {
    state = kStoppingRun;
    handoverRun->setVar("stop", 1);
  } else {
    state = NeuralSkillSupport::leadInStart(handover, now);
  }
  setVar("stop", 0);
  gave_up = !usable;
}

// In the stop state the network shapes steps 0 to 13, step 14 takes its outputs as 0 and so aims
// at the bare posture, and the increment to 15 ends the skill.
bool NeuralSprint::finished() { return gave_up || (state == 3 && step > 14); }

void NeuralSprint::process_feet_data(bool reset) { NeuralSkillSupport::sampleFeet(feet_data, last_feet_data, reset); }

float NeuralSprint::getRelativeAngle() {
  const Player* me = sprintWorld().getMe();
  const float dx = getVar("x", 0) - me->position.x;
  const float dy = getVar("y", 0) - me->position.y;
  float a = static_cast<float>(std::atan2(static_cast<double>(dy), static_cast<double>(dx)) * 57.29577957855229) -
            me->orientation;
  a = NeuralSkillSupport::wrapBearing(a);
  // The bearing is amplified sixfold and limited to 40: 5 degrees off gives 30, while 10 degrees
  // off would give 60 and is cut to 40.
  const float b = 6.0f * a;
  if (b > 40.0f) return 40.0f;
  return b > -40.0f ? b : -40.0f;
}

float NeuralSprint::polynomial(const float* o) { return NeuralSkillSupport::evaluate(kSprintPolynomial, o); }

void NeuralSprint::compute_obs(int s) {
  const AgentModel& model = Singleton<AgentModel>::getInstance();
  const float d = -sprintWorld().getMe()->orientation;
  const float h = d - (s == -1 ? d : real_dir_last);
  real_dir_last = d;

  // Smooths the heading: a previous value of 10 and a fresh one of 20 give 4 + 8 = 12.
  obs[2] = static_cast<float>(0.2 * getRelativeAngle() + 0.8 * prev_obs[0]);
  const Vector3f gyro = model.getGyroRate();
  const Vector3f acc = model.getAccRate();
  obs[3] = gyro.x;
  obs[4] = gyro.y;
  obs[5] = gyro.z;
  obs[6] = acc.x;
  obs[7] = acc.y;
  obs[8] = acc.z;
  for (int i = 0; i < 12; ++i) obs[9 + i] = feet_data[i];
  for (int j = 2; j <= 21; ++j) obs[19 + j] = NeuralSkillSupport::jointAngle(j);

  prev_obs[0] = obs[2];
  obs[41] = h;
  // Slots 42 to 79 get the change of slots 3 to 40. The difference has to be taken before the
  // stored value is overwritten.
  for (int k = 3; k <= 40; ++k) {
    obs[k + 39] = obs[k] - prev_obs[k - 2];
    prev_obs[k - 2] = obs[k];
  }
  // A call with -1 only primes the history: smoothing restarts from 0, and slots 0 and 1 keep
  // their old values.
  if (s == -1) {
    prev_obs[0] = 0;
    return;
  }
  obs[0] = static_cast<float>(s);
  // Comes last because the polynomial reads slots filled above, among them the differences.
  obs[1] = polynomial(obs);
}

void NeuralSprint::compute_action() {
  NeuralNet* net = state == 3 ? net_stop : net_sprint;
  if (!net || !net->out) return;
  net->compute_NN(obs);
  NeuralSkillSupport::computeSpeeds(net->out, state == 3 && step > 13, out_scale, posture, speeds);
}

void NeuralSprint::commit_actions() { NeuralSkillSupport::sendSpeeds(speeds, 20); }

void NeuralSprint::execute() {
  if (!usable) return;
  Actions& actions = Singleton<Actions>::getInstance();
  // Has to be tested before the lead-in: -50 is negative too, and would otherwise be counted up as
  // steps on a walk that may be null.
  if (state == kStoppingRun) {
    handoverRun->execute();
    if (handoverRun->finished()) state = 0;
    return;
  }
  if (state < 0) {
    NeuralSkillSupport::stepInPlace(*handover);
    ++state;
    return;
  }
  if (state == 0) {
    if (!NeuralSkillSupport::postureReached(posture)) {
      NeuralSkillSupport::driveToPosture(posture, 0.2f);
      return;
    }
    state = 1;
    process_feet_data(true);
    compute_obs(-1);
    state_1_watchdog = 0;
    state_1_left_flag = true;
    return;
  }
  if (state == 1) {
    const float fresh = getRelativeAngle();
    if (obs[2] == fresh) {
      // Observing during the wait keeps the stored values one cycle old, so the first real
      // differences do not span the whole wait.
      process_feet_data(false);
      compute_obs(-1);
      NeuralSkillSupport::sweepHead(state_1_watchdog, state_1_left_flag, gave_up);
      return;
    }
    process_feet_data(false);
    compute_obs(0);
    compute_action();
    commit_actions();
    step = 1;
    state = 2;
    visual_interval = 2;
    actions.moveJoint(0, 0);
    return;
  }
  // visual_interval is left as it is, so the last sprint speeds may be sent for up to two more
  // cycles before the stop network first decides.
  if (state == 2 && getVar("stop", 0) > 0) {
    state = 3;
    step = 0;
  }
  if (state != 2 && state != 3) return;
  process_feet_data(false);
  compute_obs(step);
  // After a network cycle the same speeds go out on the next two cycles, and the third computes
  // new ones. The observation above is still refreshed each time.
  if (visual_interval >= 1) {
    commit_actions();
    --visual_interval;
    return;
  }
  visual_interval = 2;
  compute_action();
  commit_actions();
  ++step;
}
