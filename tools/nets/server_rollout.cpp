// Rollouts of one robot on the simulation server for the learned sprint, run and
// type-4 sprint-turn: the main walk as the teacher (recording each cycle what the
// skill would observe and the walk's joint speed commands) or a learned skill with
// networks read from a directory, toward a target point, with an optional stop
// (data/README.md, "server"). The sprint-turn's teacher is the skill itself with the
// walk taking every cycle (--sprint-rot --dagger 1).
//   server_rollout [options]   (options: --help)
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "agent/Actions.h"
#include "agent/SharedObjects.h"
#include "agent/TovAgentH.h"
#include "agent/omniMidLevelSkill.h"
#include "geometry/Angle.h"
#include "geometry/Circle.h"
#include "geometry/Singleton.h"
#include "geometry/Vector3f.h"
#include "physics/AgentModel.h"
#include "skills/Behavior.h"
#include "skills/NeuralRun.h"
#include "skills/NeuralSkillSupport.h"
#include "skills/NeuralSprint.h"
#include "skills/NeuralSprintRot.h"
#include "skills/OmniWalkZMP.h"
#include "skills/networks/CompiledNetwork.h"
#include "skills/networks/NeuralNet.h"
#include "skills/networks/NeuralNetwork.h"
#include "tools/netdata/TeacherRollout.h"
#include "world/Player.h"
#include "world/WorldState.h"

namespace {

enum class Mode { Walk, Sprint, Run, Rot };

struct Options {
  Mode mode = Mode::Walk;
  bool teach = false;      // walk mode: record the observations of `skill`
  Mode skill = Mode::Sprint;
  std::string host = "127.0.0.1";
  int port = 3100;
  int type = 0;
  float bearing = 0;       // target bearing from the start heading, degrees
  float distance = 10;
  float speed = 0.7f;      // walk forward command
  float seconds = 30;      // run time limit after the start
  float stopAfter = -1;    // seconds after the start; < 0: stop on arrival
  bool stop = false;       // stop at arrival (or stopAfter) and measure the halt
  float noise = 0;         // teacher: joint speed noise (command units), held per network step
  float stopNoise = 0;     // skill: noise (output units) on the stop network's outputs, held per network step
  float skillNoise = 0;    // skill: the same on the sprint's or the run's own outputs, before any stop
  float turnGain = 4;      // walk turn command per degree of bearing error
  float maxTurn = 85;      // and its bound
  float holdLead = 0;      // held teacher: its joint targets this many cycles ahead (Recorder::heldCommand)
  float holdGain = 1;      // and its held command scaled so
  float ramp = 0;          // teacher (sprint, run): seconds over which its forward command rises to --speed
  float rampFrom = 0.45f;  // from this forward command (or --speed if lower)
  float slowOff = -1;      // teacher: forward command falls from full at this bearing error (degrees) to none at 90
  float period = 0.14f;    // teacher (sprint, run): the walk's step period; 0.12 holds two network steps a step
  bool hold = false;       // teacher: the walk's command held for each network step
  float dagger = -1;       // skill: share of network steps the shadowed walk takes (< 0: no shadow walk)
  unsigned seed = 1;
  std::string nets;        // directory of network files (skill mode)
  std::string out;         // records (float32), teacher and skill modes
  std::string stopTrace;   // skill mode: one text line per cycle from the stop's start to the episode's end
  bool gaitOnly = false;   // sprint-turn: held in its gait phase (the type-4 gait alone)
  bool turnFromInput = false;  // sprint-turn teacher: turn by the network's target input
  bool walkAfterStop = false;  // a finished stop hands over to the main walk on the spot (as in games)
  float walkFirst = 0;     // skill: seconds of the player's walk toward the target before the skill, as a game hands over
  bool walkAhead = false;  // that walk heads straight on along the start heading (the game's run takes over a walk
                           // heading elsewhere, its point well off)
  float drift = 0;         // the target moves along y at this speed (m/s) from the skill's start, as a ball does
};

// Per-cycle record: header, then the skill's observations as computed this cycle.
constexpr int kHeader = 8 + 20 + 20 + 20;
constexpr int kRecord = kHeader + 80 + 68 + 78;
// Sprint-turn record: header (8), the network's input (80), the teacher's output in the action
// space of the gait network and of the sprint network (22 each), joint angles (22), the
// teacher's and the sent speeds (22 each), stance side, the sprint's open-loop row.
constexpr int kRotRecord = 8 + 80 + 5 * 22 + 2;

// The sprint-turn's networks: tables read from --nets (raw float32 in emit_tables.py's order, as
// train_clone.py --raw writes them) or the compiled-in ones; each call keeps its input for the record.
typedef CompiledNetwork<80, 64, 22, NetNorm::Std, 5, NetAct::Tanh, NetAct::Linear> PolicyNet;
struct PolicyTables {
  std::vector<float> values;
  PolicyNet::Tables tables{};
  bool loaded = false;
};
PolicyTables rotTables[2];  // 0 gait, 1 sprint
float rotInput[80];
int rotNet = 0;             // network called this cycle: 0 none, 1 gait, 2 sprint
float rotResult[22];

float* rotCall(int which, const float* input) {
  std::memcpy(rotInput, input, sizeof rotInput);
  rotNet = which + 1;
  if (!rotTables[which].loaded) return which == 0 ? NeuralNet::sym_mlz5_r4_c(input) : NeuralNetwork::sym_ext19(input);
  PolicyNet::evaluate(rotTables[which].tables, input, rotResult);
  return rotResult;
}
float* rotGait(const float* input) { return rotCall(0, input); }
float* rotSprint(const float* input) { return rotCall(1, input); }

bool loadPolicy(const std::string& path, PolicyTables& p) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  const int sizes[8] = {80, 80, 64 * 80, 64, 64 * 64, 64, 22 * 64, 22};
  std::size_t total = 0;
  for (int n : sizes) total += static_cast<std::size_t>(n);
  p.values.assign(total, 0.0f);
  in.read(reinterpret_cast<char*>(p.values.data()), static_cast<std::streamsize>(total * sizeof(float)));
  if (static_cast<std::size_t>(in.gcount()) != total * sizeof(float) || in.peek() != EOF) {
    std::fprintf(stderr, "server_rollout: %s is not a %zu-value table set\n", path.c_str(), total);
    std::exit(2);
  }
  const float* at[8];
  const float* q = p.values.data();
  for (int i = 0; i < 8; ++i) {
    at[i] = q;
    q += sizes[i];
  }
  p.tables = {at[0], at[1], at[2], at[3], at[4], at[5], at[6], at[7]};
  p.loaded = true;
  return true;
}

Options opt;
std::FILE* records = nullptr;
std::FILE* stopTrace = nullptr;

bool lying(unsigned posture) { return posture >= 6 && posture <= 9; }

void recordCycle();
void afterSkill();

Vector own() {
  const Player* me = Singleton<WorldState>::getInstance().getMe();
  return Vector(me->position.x, me->position.y);
}

// Runs the walk and records what it commanded (and adds the teacher's noise).
class Recorder : public Behavior {
 public:
  Recorder() : Behavior("Recorder") {}
  void init() override {}
  bool finished() override { return inner == nullptr || inner->finished(); }
  void execute() override {
    if (inner == nullptr) return;
    if (rot) {
      std::memcpy(rotSpeed, rot->gait.speed, sizeof rotSpeed);
      std::memcpy(rotAction, rot->gait.prevAction, sizeof rotAction);
      rotNet = 0;
    }
    inner->execute();
    if (skillMode) {
      afterSkill();
      return;
    }
    Actions& actions = Singleton<Actions>::getInstance();
    for (int i = 0; i < 20; ++i) clean[i] = actions.jointSpeeds[static_cast<std::size_t>(i + 2)];
    for (int i = 0; i < 20; ++i) sent[i] = clean[i];
    if (hold) {
      // The walk's command of the network step, held for its three cycles as the skill holds its own.
      heldCommand(holdNow);
      for (int i = 0; i < 20; ++i) sent[i] = held[i];
    }
    if (hold || noisy)
      for (int i = 0; i < 20; ++i) {
        if (noisy) sent[i] += noise[i];
        actions.moveJoint(i + 2, sent[i]);
      }
    recordCycle();
  }
  // The command to hold for a network step, from this cycle's clean walk command: the walk's joint
  // target (its servo law: speed = (target - angle) / 4) taken --hold-lead cycles ahead along its
  // change since the last cycle, then scaled by --hold-gain. Lead 0, gain 1: the walk's own command.
  // Meant to keep a held command of the walk's one-cycle servo law on its trajectory over three
  // cycles; measured, any lead or gain other than 0 and 1 made the held walk fall (tools/nets/README.md).
  void heldCommand(bool now) {
    for (int i = 0; i < 20; ++i) {
      const float angle = NeuralSkillSupport::jointAngle(i + 2);
      const float target = angle + 4.0f * clean[i];
      const float ahead = target + (havePrevTarget ? lead * (target - prevTarget[i]) : 0.0f);
      if (now) held[i] = lead == 0 && gain == 1 ? clean[i] : gain * (ahead - angle) / 4.0f;
      prevTarget[i] = target;
    }
    havePrevTarget = true;
  }
  float lead = 0, gain = 1;
  float prevTarget[20] = {};
  bool havePrevTarget = false;
  Behavior* inner = nullptr;
  bool skillMode = false;
  bool hold = false, holdNow = false;
  float held[20] = {};
  bool noisy = false;
  float noise[20] = {};
  float clean[20] = {};
  float sent[20] = {};
  // Sprint-turn: its gait's speeds and smoothing memory before this cycle's action.
  NeuralSprintRot* rot = nullptr;
  float rotSpeed[SYM_MLZ5_R4_C::kChannels] = {};
  float rotAction[SYM_MLZ5_R4_C::kChannels] = {};
};

class Rollout {
 public:
  void decide(agent::TovAgentH& a);
  // The teacher's cycle record, once its commands are known.
  void shadow();
  void shadowRot();
  void written() { write(Singleton<WorldState>::getInstance().clockTime, pendingDecision, pendingStep); }
  bool done = false;
  int status = 1;

 private:
  void aim();
  void begin(agent::TovAgentH& a);
  void walkToTarget(agent::TovAgentH& a, const Vector& to);
  void teacherStep(agent::TovAgentH& a, float now);
  void skillStep(agent::TovAgentH& a, float now);
  void write(float now, int decision, int step);
  void finish(const char* why);
  bool standing();
  bool endsOnArrival(float now, const Vector& p);
  bool stopStarts(float now);
  bool stopEnds(float now);
  void traceStop(float now);
  void perturbStop(int state, bool decision);
  void perturbSkill(int state, bool decision);

  int phase = 0;  // 0 settle, 1 skill posture (teacher), 2 moving, 3 stopping, 4 done
  float start = -1, phaseStart = 0, walkSince = -1, moveStart = -1, arrived = -1, stopAt = -1, stillSince = -1, stoodAt = -1,
        stopDone = -1;
  Vector target, origin, ahead;
  std::unique_ptr<NeuralSprint> sprint;
  std::unique_ptr<NeuralRun> run;
  std::unique_ptr<NeuralSprintRot> rot;
  std::unique_ptr<NeuralNet> nets[3];
  Recorder recorder;
  Behavior* skill = nullptr;
  int cadence = 0, step = 0, stopStep = 0;
  int pendingDecision = 0, pendingStep = 0;
  agent::TovAgentH* agentPtr = nullptr;
  bool walkActive = false, teacherTurn = false;
  float walkStart = 0;
  int rotNoiseCycle = 0;
  float rotNoise[SYM_MLZ5_R4_C::kChannels] = {};
  float stopNoise[20] = {};
  bool stopNoisy = false;
  float skillNoise[20] = {};
  bool stopping = false, fell = false;
  std::mt19937 rng;
  float pathLength = 0;
  Vector last;
};

Rollout rollout;

// The teacher's forward command --ramp seconds into its walk: from --ramp-from (or --speed if lower) up to --speed.
float rampedSpeed(float since) {
  const float from = std::fmin(opt.rampFrom, opt.speed);
  if (!(opt.ramp > 0) || since >= opt.ramp) return opt.speed;
  return from + (opt.speed - from) * std::fmax(0.0f, since) / opt.ramp;
}

// The teacher's forward command at bearing error `err` (degrees): with --slow-off A full up to A, none from 90 on
// (it turns on the spot toward a point well off instead of walking a wide arc round it).
float offSpeed(float forward, float err) {
  if (!(opt.slowOff >= 0)) return forward;
  return forward * std::fmax(0.0f, std::fmin(1.0f, (90.0f - std::fabs(err)) / (90.0f - opt.slowOff)));
}

void recordCycle() { rollout.written(); }
void afterSkill() { rollout.shadow(); }

// Skill mode: the main walk runs beside the skill from the skill's first network
// step (its commands withdrawn) so that each cycle records what the teacher would
// command in the skill's own state; with --dagger B it takes over a share B of the
// network steps.
void Rollout::shadow() {
  if (rot) {
    shadowRot();
    return;
  }
  agent::TovAgentH& a = *agentPtr;
  Actions& actions = Singleton<Actions>::getInstance();
  const int state = sprint ? sprint->state : run->state;
  const int interval = sprint ? NeuralSprint::visual_interval : NeuralRun::visual_interval;
  const bool decision = state >= 2 && state <= 3 && interval == 2;
  for (int i = 0; i < 20; ++i) recorder.sent[i] = actions.jointSpeeds[static_cast<std::size_t>(i + 2)];
  if (opt.stopNoise > 0) perturbStop(state, decision);
  if (opt.skillNoise > 0) perturbSkill(state, decision);
  if (opt.dagger >= 0 && state >= 2) {
    const std::size_t mark = actions.cycleMessage.size();
    const std::vector<float> kept = actions.jointSpeeds;
    Behavior* current = a.currentBehavior;
    const Vector to = target - own();
    float err = GetNormalizeAngleDeg(to.getDirection() - Singleton<WorldState>::getInstance().getMe()->orientation);
    if (std::fabs(err) <= 1) err = 0;
    a.currentBehavior = walkActive ? static_cast<Behavior*>(a.omniWalkZMP) : nullptr;
    if (!walkActive) walkStart = Singleton<WorldState>::getInstance().clockTime;
    walkActive = true;
    if (stopping)
      a.ZMPWalkOmniCall(0, 0, 0, 0.2, 0.065, opt.period);
    else
      a.ZMPWalkOmniCall(offSpeed(rampedSpeed(Singleton<WorldState>::getInstance().clockTime - walkStart), err), 0,
                        std::fmax(-opt.maxTurn, std::fmin(opt.maxTurn, opt.turnGain * err)), 0.2, 0.065,
                        opt.period);
    a.omniWalkZMP->execute();
    for (int i = 0; i < 20; ++i) recorder.clean[i] = actions.jointSpeeds[static_cast<std::size_t>(i + 2)];
    actions.cycleMessage.resize(mark);
    actions.jointSpeeds = kept;
    a.currentBehavior = current;
    if (decision) teacherTurn = std::uniform_real_distribution<float>(0, 1)(rng) < opt.dagger;
    recorder.heldCommand(decision);
    // A held teacher keeps its command of the network step, as the skill would.
    if (teacherTurn)
      for (int i = 0; i < 20; ++i) {
        recorder.sent[i] = opt.hold ? recorder.held[i] : recorder.clean[i];
        actions.moveJoint(i + 2, recorder.sent[i]);
      }
  }
  pendingDecision = decision ? (state == 3 ? 2 : 1) : 0;
  pendingStep = static_cast<int>(sprint ? sprint->obs[0] : (state == 3 ? run->stop_obs[0] : run->run_obs[0]));
  written();
}

// --stop-noise: the stop network's outputs perturbed, held for each of its network steps. The skill holds the step's
// speeds (target - angle) / 7 with target = out / 7 * scale + posture, so an output moved by d moves each of the
// three cycles' speeds by d * scale / 49. The record's label columns hold the output sent (the network's own plus
// the noise), so that the stops that went well can be imitated with what was actually done.
void Rollout::perturbStop(int state, bool decision) {
  if (state != 3) return;
  Actions& actions = Singleton<Actions>::getInstance();
  if (decision) {
    // The skill zeroes the outputs after its 14th stop step; those steps are left alone.
    stopNoisy = (sprint ? sprint->obs[0] : run->stop_obs[0]) <= 13;
    std::normal_distribution<float> n(0.0f, opt.stopNoise);
    for (int i = 0; i < 20; ++i) {
      stopNoise[i] = stopNoisy ? n(rng) : 0.0f;
      recorder.clean[i] = nets[1]->out[i] + stopNoise[i];
    }
  }
  if (!stopNoisy) return;
  const float* scale = sprint ? sprint->out_scale : run->out_scale;
  for (int i = 0; i < 20; ++i) {
    recorder.sent[i] = actions.jointSpeeds[static_cast<std::size_t>(i + 2)] + stopNoise[i] * scale[i] / 49.0f;
    actions.moveJoint(i + 2, recorder.sent[i]);
  }
}

// --skill-noise: the skill's own network perturbed the same way in its gait steps (state 2), so that a
// policy-gradient search can weigh what was done by how the run went. Its first step (state 1) is left alone.
void Rollout::perturbSkill(int state, bool decision) {
  if (state != 2) return;
  Actions& actions = Singleton<Actions>::getInstance();
  if (decision) {
    std::normal_distribution<float> n(0.0f, opt.skillNoise);
    for (int i = 0; i < 20; ++i) {
      skillNoise[i] = n(rng);
      recorder.clean[i] = nets[0]->out[i] + skillNoise[i];
    }
  }
  const float* scale = sprint ? sprint->out_scale : run->out_scale;
  for (int i = 0; i < 20; ++i) {
    recorder.sent[i] = actions.jointSpeeds[static_cast<std::size_t>(i + 2)] + skillNoise[i] * scale[i] / 49.0f;
    actions.moveJoint(i + 2, recorder.sent[i]);
  }
}

// The sprint-turn runs a network every cycle; the walk beside it gives the teacher's speeds in the
// skill's state, turned into the network output that makes the skill send them (the exact inverse
// of its action mapping; the toes, which the walk leaves alone, are sent to the skill's posture).
// The walk's joint targets under the skill's own servo law fell in 48 of 48 runs; its speeds walk.
// With --dagger B the walk takes over each cycle with probability B; its speeds then become the
// gait's own, as if the network had asked for them.
void Rollout::shadowRot() {
  agent::TovAgentH& a = *agentPtr;
  Actions& actions = Singleton<Actions>::getInstance();
  SYM_MLZ5_R4_C& g = rot->gait;
  constexpr int n = SYM_MLZ5_R4_C::kChannels;
  if (opt.gaitOnly && rot->phase == 1 && rot->gaitCount < 20) rot->gaitCount = 20;
  float sent[n], clean[n];
  for (int c = 0; c < n; ++c) sent[c] = actions.jointSpeeds[static_cast<std::size_t>(c + 2)];
  const int net = rotNet;
  if (opt.dagger < 0 || net == 0) return;
  const std::size_t mark = actions.cycleMessage.size();
  const std::vector<float> kept = actions.jointSpeeds;
  Behavior* current = a.currentBehavior;
  const Vector to = target - own();
  float err = GetNormalizeAngleDeg(to.getDirection() - Singleton<WorldState>::getInstance().getMe()->orientation);
  if (std::fabs(err) <= 1 || opt.gaitOnly) err = 0;
  // Steered by the bearing the sprint network is given (+-10 degrees from the way walked, taken at
  // step switches), so that the network can learn the turn from its own input; the gait walks straight.
  if (opt.turnFromInput) err = net == 2 ? (g.unmirrored == 1 ? -rotInput[2] : rotInput[2]) : 0.0f;
  a.currentBehavior = walkActive ? static_cast<Behavior*>(a.omniWalkZMP) : nullptr;
  walkActive = true;
  a.ZMPWalkOmniCall(opt.speed, 0, std::fmax(-opt.maxTurn, std::fmin(opt.maxTurn, opt.turnGain * err)), 0.2, 0.065,
                    0.14);
  a.omniWalkZMP->execute();
  for (int c = 0; c < 20; ++c) clean[c] = actions.jointSpeeds[static_cast<std::size_t>(c + 2)];
  actions.cycleMessage.resize(mark);
  actions.jointSpeeds = kept;
  a.currentBehavior = current;
  // The target that makes the skill's servo law send the walk's speed; the toes aim at the posture.
  float targets[n];
  for (int c = 0; c < n; ++c) {
    if (c >= 20) {
      targets[c] = SYM_MLZ5_R4_C::kPosture[c];
      clean[c] = (targets[c] - g.angle[c]) * SYM_MLZ5_R4_C::kGain - recorder.rotSpeed[c];
    }
    clean[c] = std::fmax(-SYM_MLZ5_R4_C::kSpeedLimit, std::fmin(SYM_MLZ5_R4_C::kSpeedLimit, clean[c]));
    if (c < 20) targets[c] = g.angle[c] + (clean[c] + recorder.rotSpeed[c]) / SYM_MLZ5_R4_C::kGain;
  }
  const int row = std::max(0, std::min(6, static_cast<int>(g.obs[79])));
  float labelGait[n], labelSprint[n], memory[n];
  std::memcpy(memory, recorder.rotAction, sizeof memory);
  teacher::policyOutputs(targets, row, g.unmirrored == 1, memory, labelSprint);
  // The smoothing memory does not depend on the row.
  for (int c = 0; c < n; ++c) labelGait[c] = labelSprint[c] + SYM_MLZ5_R4_C::hardcoded_cycle[row][c];
  if (std::uniform_real_distribution<float>(0, 1)(rng) < opt.dagger) {
    // --noise X: the walk's speeds perturbed, the labels left clean so that the network learns to take
    // them back. The skill's servo law passes an error in one cycle's speed on to the next with the
    // sign changed, so the perturbation is that alternating pattern (amplitude X per joint, drawn anew
    // every 10 cycles) plus white noise of X / 2.
    if (opt.noise > 0) {
      std::normal_distribution<float> draw(0.0f, opt.noise);
      if (rotNoiseCycle++ % 10 == 0)
        for (float& v : rotNoise) v = draw(rng);
      const float sign = rotNoiseCycle % 2 ? 1.0f : -1.0f;
      float perturbed[n], ignored[n];
      std::memcpy(memory, recorder.rotAction, sizeof memory);
      for (int c = 0; c < n; ++c) {
        sent[c] = std::fmax(-SYM_MLZ5_R4_C::kSpeedLimit,
                            std::fmin(SYM_MLZ5_R4_C::kSpeedLimit, clean[c] + sign * rotNoise[c] + 0.5f * draw(rng)));
        perturbed[c] = g.angle[c] + (sent[c] + recorder.rotSpeed[c]) / SYM_MLZ5_R4_C::kGain;
      }
      teacher::policyOutputs(perturbed, row, g.unmirrored == 1, memory, ignored);
    } else {
      for (int c = 0; c < n; ++c) sent[c] = clean[c];
    }
    for (int c = 0; c < n; ++c) {
      g.speed[c] = sent[c];
      g.prevAction[c] = memory[c];
      actions.moveJoint(c + 2, sent[c]);
    }
  }
  if (records == nullptr) return;
  const WorldState& ws = Singleton<WorldState>::getInstance();
  const Player* me = ws.getMe();
  float r[kRotRecord] = {};
  r[0] = ws.clockTime;
  r[1] = static_cast<float>(phase);
  r[2] = static_cast<float>(net);
  r[3] = g.obs[79];
  r[4] = static_cast<float>(Singleton<AgentModel>::getInstance().agentState);
  r[5] = me->position.x;
  r[6] = me->position.y;
  r[7] = me->orientation;
  float* q = r + 8;
  std::memcpy(q, rotInput, sizeof rotInput);
  q += 80;
  for (int c = 0; c < n; ++c) q[c] = labelGait[c];
  for (int c = 0; c < n; ++c) q[n + c] = labelSprint[c];
  for (int c = 0; c < n; ++c) q[2 * n + c] = g.angle[c];
  for (int c = 0; c < n; ++c) q[3 * n + c] = clean[c];
  for (int c = 0; c < n; ++c) q[4 * n + c] = sent[c];
  q[5 * n] = static_cast<float>(g.unmirrored);
  q[5 * n + 1] = static_cast<float>(row);
  std::fwrite(r, sizeof r, 1, records);
}

std::unique_ptr<NeuralNet> loadNet(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "server_rollout: cannot read %s\n", path.c_str());
    std::exit(2);
  }
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return std::unique_ptr<NeuralNet>(new NeuralNet(path, bytes.data(), bytes.data() + bytes.size()));
}

const char* sprintFile(int type) {
  return type == 0 ? "S_12h7c_.Sprint0.bin" : type == 2 ? "S_12h7e_.Sprint2.bin" : "S_12h7j.Sprint4.bin";
}
const char* sprintStopFile(int type) { return type == 2 ? "T_12a2_.SprintStop2.bin" : "T_12a4_.SprintStop0.bin"; }
const char* runFile(int type) { return type == 0 ? "W_3d5_.Run0.bin" : type == 2 ? "W_3d3_.Run2.bin" : "W_3d6b.Run4.bin"; }
const char* runStopFile(int type) { return type == 0 ? "Z_2.RunStop0.bin" : type == 2 ? "Z_5.RunStop2.bin" : "Z_4_.RunStop4.bin"; }
const char* runKickFile(int type) { return type == 0 ? "Y_6_.RunKick0.bin" : type == 2 ? "Y_9.RunKick2.bin" : "Y_8_.RunKick4.bin"; }


// The target from where the robot stands after its settle, before any walk.
void Rollout::aim() {
  origin = own();
  const float b = Deg2Rad(opt.bearing + Singleton<WorldState>::getInstance().getMe()->orientation);
  target = origin + Vector(opt.distance * std::cos(b), opt.distance * std::sin(b));
  const float h = Deg2Rad(Singleton<WorldState>::getInstance().getMe()->orientation);
  ahead = origin + Vector(10.0f * std::cos(h), 10.0f * std::sin(h));
}

// As the player's goToStrategicPoint walks before it hands over to a skill.
void Rollout::walkToTarget(agent::TovAgentH& a, const Vector& to) {
  const Vector p = own();
  const float direction = (to - p).getDirection();
  const Vector next =
      a.omniMidLevel->pathPlanningtotarget(to, direction, 0, false, false, false, Circle(Vector(0, 0), 0));
  a.pathController(to, direction, next, p.getDistanceTo(to), true, 0, 0);
}

void Rollout::begin(agent::TovAgentH& a) {
  rng.seed(opt.seed);
  recorder.lead = opt.holdLead;
  recorder.gain = opt.holdGain;
  const std::string dir = opt.nets.empty() ? "" : opt.nets + "/";
  const Mode which = opt.mode == Mode::Walk ? opt.skill : opt.mode;
  if (which == Mode::Rot) {
    if (!opt.nets.empty())
      for (int i = 0; i < 2; ++i) {
        const std::string path = dir + (i == 0 ? "sym_mlz5_r4_c.f32" : "sym_ext19.f32");
        if (!loadPolicy(path, rotTables[i])) {
          std::fprintf(stderr, "server_rollout: cannot read %s\n", path.c_str());
          std::exit(2);
        }
      }
    rot.reset(new NeuralSprintRot(&rotSprint, nullptr, &rotGait, nullptr));
    recorder.rot = rot.get();
    skill = rot.get();
  } else if (which == Mode::Sprint) {
    NeuralSprint::resetHistories();
    if (opt.nets.empty()) {
      sprint.reset(new NeuralSprint("skills/neuralEngine/"));
    } else {
      nets[0] = loadNet(dir + sprintFile(opt.type));
      nets[1] = loadNet(dir + sprintStopFile(opt.type));
      sprint.reset(new NeuralSprint(nets[0].get(), nets[1].get()));
    }
    // From a walk the skill steps on in place first, as the player's does.
    sprint->setHandoverWalk(a.omniWalkZMP);
    skill = sprint.get();
  } else {
    NeuralRun::resetHistories();
    if (opt.nets.empty()) {
      run.reset(new NeuralRun("skills/neuralEngine/"));
    } else {
      nets[0] = loadNet(dir + runFile(opt.type));
      nets[1] = loadNet(dir + runStopFile(opt.type));
      nets[2] = loadNet(dir + runKickFile(opt.type));
      run.reset(new NeuralRun(nets[0].get(), nets[1].get(), nets[2].get()));
    }
    run->setHandoverWalk(a.omniWalkZMP);
    skill = run.get();
  }
  skill->setVar("x", target.x);
  skill->setVar("y", target.y);
  skill->init();
}

bool Rollout::standing() {
  const AgentModel& body = Singleton<AgentModel>::getInstance();
  const Vector3f g = body.getGyroRate();
  return body.agentState <= 1 && g.length() < 25.0f;
}

// Why a stop stands late or falls: s after the stop's start, 1 once the skill handed over, the gyro (deg/s), the
// accelerometer, the body's posture state, the leg joints' angles (ids 2-13).
void Rollout::traceStop(float now) {
  if (stopTrace == nullptr) return;
  const AgentModel& body = Singleton<AgentModel>::getInstance();
  const Vector3f g = body.getGyroRate();
  const Vector3f acc = body.getAccRate();
  std::fprintf(stopTrace, "%.2f %d %.1f %.1f %.1f %.2f %.2f %.2f %u", now - stopAt, stopDone >= 0 ? 1 : 0, g.x, g.y,
               g.z, acc.x, acc.y, acc.z, body.agentState);
  for (int i = 2; i <= 13; ++i) std::fprintf(stopTrace, " %.1f", NeuralSkillSupport::jointAngle(i));
  std::fputc('\n', stopTrace);
}

void Rollout::write(float now, int decision, int step) {
  if (records == nullptr || rot) return;
  const WorldState& ws = Singleton<WorldState>::getInstance();
  const AgentModel& body = Singleton<AgentModel>::getInstance();
  const Player* me = ws.getMe();
  float r[kRecord] = {};
  r[0] = now;
  r[1] = static_cast<float>(phase);
  r[2] = static_cast<float>(decision);
  r[3] = static_cast<float>(step);
  r[4] = static_cast<float>(body.agentState);
  r[5] = me->position.x;
  r[6] = me->position.y;
  r[7] = me->orientation;
  for (int i = 0; i < 20; ++i) r[8 + i] = NeuralSkillSupport::jointAngle(i + 2);
  // Filled in after the cycle's commands (see Recorder): kept in place here.
  // A held teacher's label is the command it holds from the network step on.
  for (int i = 0; i < 20; ++i) r[28 + i] = opt.hold && decision ? recorder.held[i] : recorder.clean[i];
  for (int i = 0; i < 20; ++i) r[48 + i] = recorder.sent[i];
  if (sprint) std::memcpy(r + kHeader, sprint->obs, 80 * sizeof(float));
  if (run) {
    std::memcpy(r + kHeader + 80, run->run_obs, 68 * sizeof(float));
    std::memcpy(r + kHeader + 148, run->stop_obs, 78 * sizeof(float));
  }
  std::fwrite(r, sizeof r, 1, records);
}

void Rollout::finish(const char* why) {
  const float now = Singleton<WorldState>::getInstance().clockTime;
  const Vector p = own();
  const float covered = (p - origin).length();
  const float t = arrived >= 0 ? arrived - moveStart : now - moveStart;
  std::printf(
      "summary mode=%s type=%d bearing=%g why=%s fell=%d arrived=%d time=%.2f covered=%.2f path=%.2f "
      "speed=%.3f stood=%s final=%.2f,%.2f stop_at=%s stop_done=%s end=%s target=%.2f,%.2f\n",
      opt.mode == Mode::Walk   ? (opt.teach ? "teach" : "walk")
      : opt.mode == Mode::Sprint ? "sprint"
      : opt.mode == Mode::Rot    ? "sprint-rot"
                                 : "run",
      opt.type,
      opt.bearing, why, fell ? 1 : 0, arrived >= 0 ? 1 : 0, t, covered, pathLength,
      arrived >= 0 ? (opt.distance - 0.5f) / t : 0.0f,
      stoodAt >= 0 ? std::to_string(stoodAt - stopAt).c_str() : "-", p.x, p.y,
      stopAt >= 0 ? std::to_string(stopAt - moveStart).c_str() : "-",
      stopDone >= 0 ? std::to_string(stopDone - stopAt).c_str() : "-",
      stopAt >= 0 ? std::to_string(now - stopAt).c_str() : "-", target.x, target.y);
  std::fflush(stdout);
  if (records) std::fclose(records);
  records = nullptr;
  if (stopTrace) std::fclose(stopTrace);
  stopTrace = nullptr;
  status = fell ? 1 : 0;
  done = true;
  phase = 4;
}

void Rollout::decide(agent::TovAgentH& a) {
  WorldState& ws = Singleton<WorldState>::getInstance();
  const AgentModel& body = Singleton<AgentModel>::getInstance();
  const float now = ws.clockTime;
  agentPtr = &a;
  if (start < 0) {
    start = phaseStart = now;
    a.currentBehavior = a.zeroPosition;
    a.currentBehavior->init();
  }
  if (phase == 4) return;
  if (phase >= 1 && lying(body.agentState)) {
    fell = true;
    finish("fell");
    return;
  }
  if (phase == 0) {
    if (now - phaseStart < 1.0f) return;
    if (walkSince < 0) {
      aim();
      walkSince = now;
    }
    if (opt.mode != Mode::Walk && now - walkSince < opt.walkFirst) {
      if (a.currentBehavior != a.omniWalkZMP) a.currentBehavior = nullptr;
      walkToTarget(a, opt.walkAhead ? ahead : target);
      return;
    }
    begin(a);
    phase = 1;
    phaseStart = now;
    // The skill's own start (posture, run lead-in); in skill mode through the recorder.
    a.currentBehavior = skill;
    if (opt.mode != Mode::Walk) {
      recorder.inner = skill;
      recorder.skillMode = true;
      a.currentBehavior = &recorder;
    }
    last = own();
    return;
  }
  const Vector p = own();
  pathLength += (p - last).length();
  last = p;
  // One 0.02 s cycle of the moving target's way, kept on the pitch.
  if (opt.drift != 0 && std::fabs(target.y) < 9.0f) target.y += opt.drift * 0.02f;
  if (now - phaseStart > opt.seconds + 5) {
    finish("time");
    return;
  }
  if (opt.mode == Mode::Walk)
    teacherStep(a, now);
  else
    skillStep(a, now);
}

// Arrival within 0.5 m of the target ends the episode unless a stop was asked for.
bool Rollout::endsOnArrival(float now, const Vector& p) {
  if (arrived < 0 && (target - p).length() < 0.5f) {
    arrived = now;
    if (!opt.stop) {
      finish("arrived");
      return true;
    }
  }
  return false;
}

// The stop starts on arrival or --stop-after seconds into the move; true in the cycle it starts.
bool Rollout::stopStarts(float now) {
  if (!stopping && opt.stop && (arrived >= 0 || (opt.stopAfter >= 0 && now - moveStart >= opt.stopAfter))) {
    stopping = true;
    stopAt = now;
    return true;
  }
  return false;
}

// While stopping: notes when the robot stood still for 0.2 s; the episode ends 2.5 s after the stop began.
bool Rollout::stopEnds(float now) {
  traceStop(now);
  if (standing()) {
    if (stillSince < 0) stillSince = now;
    if (now - stillSince >= 0.2f && stoodAt < 0) stoodAt = stillSince;
  } else {
    stillSince = -1;
  }
  if (now - stopAt > 2.5f) {
    finish("stopped");
    return true;
  }
  return false;
}

// The main walk toward the target; the skill's observation code runs beside it
// once the skill's start posture was reached (the teacher starts where the skill does).
void Rollout::teacherStep(agent::TovAgentH& a, float now) {
  const bool posed = sprint ? sprint->state >= 1 : run->state >= 1;
  if (phase == 1) {
    if (!posed && now - phaseStart < 6) return;  // the skill drives its posture
    phase = 2;
    moveStart = now;
    if (sprint) {
      sprint->process_feet_data(true);
      sprint->compute_obs(-1);
    } else {
      run->process_feet_data(true);
      run->compute_obs(-1);
    }
    cadence = -1;
    a.currentBehavior = nullptr;
  }
  const Vector p = own();
  const Vector to = target - p;
  if (endsOnArrival(now, p)) return;
  if (stopStarts(now)) stopStep = 0;
  // The skill's observation this cycle, in its own cadence: the first network step
  // with step 0, then one every third cycle (the step advancing after it).
  int decision = 0;
  const int s0 = stopping ? stopStep : step;
  if (cadence < 0) {
    decision = 1;
    if (sprint) {
      sprint->process_feet_data(false);
      sprint->compute_obs(0);
    } else {
      run->process_feet_data(false);
      run->compute_obs(0);
    }
  } else {
    if (sprint) {
      sprint->process_feet_data(false);
      sprint->compute_obs(s0);
    } else {
      run->process_feet_data(false);
      if (!stopping) run->compute_obs(s0);
      run->compute_stop_obs(s0);
    }
    if (cadence >= 1) {
      --cadence;
    } else {
      decision = stopping ? 2 : 1;
    }
  }
  pendingDecision = decision;
  pendingStep = cadence < 0 ? 0 : s0;
  if (decision) {
    if (cadence < 0) {
      step = sprint ? 1 : 50;
    } else if (stopping) {
      ++stopStep;
    } else if (sprint) {
      ++step;
    } else if (step > 0) {
      --step;
    }
    cadence = 2;
  }
  // Noise for the next network step, held for its three cycles.
  if (decision && opt.noise > 0) {
    std::normal_distribution<float> n(0.0f, opt.noise);
    for (float& v : recorder.noise) v = n(rng);
    recorder.noisy = true;
  }
  a.currentBehavior = a.omniWalkZMP;
  if (stopping) {
    a.ZMPWalkOmniCall(0, 0, 0, 0.2, 0.065, opt.period);
    if (stopEnds(now)) return;
  } else {
    float err = GetNormalizeAngleDeg(to.getDirection() - Singleton<WorldState>::getInstance().getMe()->orientation);
    if (std::fabs(err) <= 1) err = 0;
    const float turn = std::fmax(-opt.maxTurn, std::fmin(opt.maxTurn, opt.turnGain * err));
    a.ZMPWalkOmniCall(offSpeed(rampedSpeed(now - moveStart), err), 0, turn, 0.2, 0.065, opt.period);
  }
  recorder.inner = a.currentBehavior;
  recorder.hold = opt.hold;
  recorder.holdNow = decision != 0;
  a.currentBehavior = &recorder;
}

void Rollout::skillStep(agent::TovAgentH& a, float now) {
  // The sprint-turn counts as started once its gait walks (phase 1).
  const int state = rot ? rot->phase + 1 : sprint ? sprint->state : run->state;
  if (phase == 1) {
    if (state < 2) {
      if (now - phaseStart > 8) finish("no_start");
      return;
    }
    phase = 2;
    moveStart = phaseStart;  // the skill's start posture counts into its time
  }
  if (endsOnArrival(now, own())) return;
  if (stopStarts(now)) skill->setVar("stop", 1);
  if (stopping) {
    if (stopEnds(now)) return;
    // A finished skill hands over to the stand pose, as the runner does (or with --after-stop walk to
    // the walk, as the player's path control does); left without commands the joints would keep the
    // stop's last speeds.
    if (skill->finished()) {
      if (stopDone < 0) stopDone = now;
      if (opt.walkAfterStop) {
        if (a.currentBehavior != a.omniWalkZMP) a.currentBehavior = nullptr;
        a.ZMPWalkOmniCall(0, 0, 0, 0.2, 0.065, 0.14);
      } else if (a.currentBehavior != a.zeroPosition) {
        a.currentBehavior = a.zeroPosition;
        a.currentBehavior->init();
      }
      return;
    }
  }
  skill->setVar("x", target.x);
  skill->setVar("y", target.y);
  recorder.inner = skill;
  recorder.skillMode = true;
  a.currentBehavior = &recorder;
}

void usage() {
  std::fprintf(stderr,
               "usage: server_rollout [--host H] [--port P] [--type 0|2|4] (--walk [--teach sprint|run] | --sprint | "
               "--run | --sprint-rot [--gait-only] [--turn-from-input])\n"
               "  [--bearing DEG] [--distance M] [--speed F] [--seconds S] [--stop] [--stop-after S]\n"
               "  [--after-stop walk|stand] [--noise X] [--stop-noise X] [--skill-noise X] [--seed N] [--nets DIR] [--dagger B] [--hold] [--turn-gain G] [--max-turn T]\n"
               "  [--period P] [--ramp S] [--hold-lead L] [--hold-gain G] [--ramp-from F] [--slow-off A]\n"
               "  [--walk-first S [--walk-ahead]] [--drift V] [--out FILE] [--stop-trace FILE]\n");
}

bool parse(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string k = argv[i];
    auto next = [&](const char*& v) {
      if (i + 1 >= argc) return false;
      v = argv[++i];
      return true;
    };
    const char* v = nullptr;
    if (k == "--walk") opt.mode = Mode::Walk;
    else if (k == "--sprint") opt.mode = Mode::Sprint;
    else if (k == "--run") opt.mode = Mode::Run;
    else if (k == "--sprint-rot") opt.mode = Mode::Rot;
    else if (k == "--gait-only") opt.gaitOnly = true;
    else if (k == "--turn-from-input") opt.turnFromInput = true;
    else if (k == "--stop") opt.stop = true;
    else if (k == "--teach" && next(v)) {
      opt.teach = true;
      if (std::strcmp(v, "sprint") == 0) opt.skill = Mode::Sprint;
      else if (std::strcmp(v, "run") == 0) opt.skill = Mode::Run;
      else return false;
    } else if (k == "--host" && next(v)) opt.host = v;
    else if (k == "--port" && next(v)) opt.port = std::atoi(v);
    else if (k == "--type" && next(v)) opt.type = std::atoi(v);
    else if (k == "--bearing" && next(v)) opt.bearing = std::strtof(v, nullptr);
    else if (k == "--distance" && next(v)) opt.distance = std::strtof(v, nullptr);
    else if (k == "--speed" && next(v)) opt.speed = std::strtof(v, nullptr);
    else if (k == "--seconds" && next(v)) opt.seconds = std::strtof(v, nullptr);
    else if (k == "--after-stop" && next(v)) {
      if (std::strcmp(v, "walk") == 0) opt.walkAfterStop = true;
      else if (std::strcmp(v, "stand") == 0) opt.walkAfterStop = false;
      else return false;
    } else if (k == "--stop-after" && next(v)) {
      opt.stopAfter = std::strtof(v, nullptr);
      opt.stop = true;
    } else if (k == "--noise" && next(v)) opt.noise = std::strtof(v, nullptr);
    else if (k == "--stop-noise" && next(v)) opt.stopNoise = std::strtof(v, nullptr);
    else if (k == "--skill-noise" && next(v)) opt.skillNoise = std::strtof(v, nullptr);
    else if (k == "--dagger" && next(v)) opt.dagger = std::strtof(v, nullptr);
    else if (k == "--hold") opt.hold = true;
    else if (k == "--turn-gain" && next(v)) opt.turnGain = std::strtof(v, nullptr);
    else if (k == "--max-turn" && next(v)) opt.maxTurn = std::strtof(v, nullptr);
    else if (k == "--period" && next(v)) opt.period = std::strtof(v, nullptr);
    else if (k == "--slow-off" && next(v)) opt.slowOff = std::strtof(v, nullptr);
    else if (k == "--ramp" && next(v)) opt.ramp = std::strtof(v, nullptr);
    else if (k == "--ramp-from" && next(v)) opt.rampFrom = std::strtof(v, nullptr);
    else if (k == "--hold-lead" && next(v)) opt.holdLead = std::strtof(v, nullptr);
    else if (k == "--hold-gain" && next(v)) opt.holdGain = std::strtof(v, nullptr);
    else if (k == "--seed" && next(v)) opt.seed = static_cast<unsigned>(std::strtoul(v, nullptr, 10));
    else if (k == "--nets" && next(v)) opt.nets = v;
    else if (k == "--walk-first" && next(v)) opt.walkFirst = std::strtof(v, nullptr);
    else if (k == "--walk-ahead") opt.walkAhead = true;
    else if (k == "--drift" && next(v)) opt.drift = std::strtof(v, nullptr);
    else if (k == "--out" && next(v)) opt.out = v;
    else if (k == "--stop-trace" && next(v)) opt.stopTrace = v;
    else return false;
  }
  if (opt.type != 0 && opt.type != 2 && opt.type != 4) return false;
  if (opt.mode == Mode::Rot && (opt.type != 4 || opt.stop)) return false;
  if (!(opt.period >= 0.08f && opt.period <= 0.3f)) return false;
  if (opt.slowOff != -1 && !(opt.slowOff >= 0 && opt.slowOff < 90)) return false;
  if (!(opt.ramp >= 0 && opt.ramp <= 10) || !(opt.rampFrom >= 0 && opt.rampFrom <= 0.7f)) return false;
  if (!(opt.holdLead >= 0 && opt.holdLead <= 6) || !(opt.holdGain > 0 && opt.holdGain <= 2)) return false;
  if (!(opt.walkFirst >= 0 && opt.walkFirst <= 20) || !(opt.drift >= -1 && opt.drift <= 1)) return false;
  if (opt.mode == Mode::Walk && opt.walkFirst > 0) return false;
  if (!opt.stopTrace.empty() && (opt.mode == Mode::Walk || opt.mode == Mode::Rot || !opt.stop)) return false;
  if (opt.walkAhead && !(opt.walkFirst > 0)) return false;
  // The noisy stop writes its outputs where the walk beside the clone writes its labels, and reads the stop
  // network it was given.
  if (!(opt.stopNoise >= 0 && opt.stopNoise <= 1)) return false;
  if (opt.stopNoise > 0 && (opt.mode == Mode::Walk || opt.mode == Mode::Rot || !opt.stop || opt.dagger >= 0 ||
                            opt.hold || opt.nets.empty()))
    return false;
  if (!(opt.skillNoise >= 0 && opt.skillNoise <= 1)) return false;
  if (opt.skillNoise > 0 && (opt.mode == Mode::Walk || opt.mode == Mode::Rot || opt.dagger >= 0 || opt.hold ||
                             opt.nets.empty()))
    return false;
  if (!(opt.distance > 0.5f && opt.distance < 30) || !(opt.seconds > 0 && opt.seconds < 600)) return false;
  return true;
}

}  // namespace

namespace agent {

// The rollout's decision in place of the player's play-mode step.
void TovAgentH::decideByPlayMode() { rollout.decide(*this); }

}  // namespace agent

int main(int argc, char** argv) {
  int status = 1;
  try {
    if (!parse(argc, argv)) {
      usage();
      return 2;
    }
    if (!opt.out.empty()) {
      records = std::fopen(opt.out.c_str(), "wb");
      if (records == nullptr) {
        std::perror(opt.out.c_str());
        return 2;
      }
    }
    if (!opt.stopTrace.empty()) {
      stopTrace = std::fopen(opt.stopTrace.c_str(), "w");
      if (stopTrace == nullptr) {
        std::perror(opt.stopTrace.c_str());
        return 2;
      }
    }
    agent::initGlobalVariables(false, false);
    // Start on the own half, facing along x; the target lies `distance` ahead at `bearing`.
    const float y = opt.bearing > 1 ? -4.0f : (opt.bearing < -1 ? 4.0f : 0.0f);
    // The sprint-turn's kick starts near the ball (the centre spot): start further back.
    // A target behind the start heading: start near the centre line, so the target stays on the pitch.
    const float x = opt.mode == Mode::Rot ? -13.0f : (std::fabs(opt.bearing) > 90.0f ? -1.5f : -11.0f);
    Vector3f* beam = new Vector3f(x, y, 0.0f);
    auto* player = new agent::TovAgentH("nao" + std::to_string(opt.type) + ".xml", static_cast<unsigned>(opt.type),
                                        "Rollout", 1, opt.host, opt.port, beam, false, "localhost", "");
    player->startupExchange();
    while (!rollout.done) player->runOneCycle();
    status = rollout.status;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "server_rollout: %s\n", e.what());
  }
  std::fflush(nullptr);
  std::_Exit(status);
}
