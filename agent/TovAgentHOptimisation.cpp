// Walk-tuning harness: a stochastic hill climber over parameters listed in
// "simpopt.conf". Each trial places ball and robot with trainer commands, brings
// the robot into its walk posture, walks forward and scores |x + 5|; after a set
// of trials the change is kept or dropped and a new one is drawn. Nothing in the
// program starts it; the only code of the player that touches the disk.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <sstream>
#include <string>

#include "agent/Actions.h"
#include "agent/OptimisationGlobals.h"
#include "agent/TovAgentH.h"
#include "geometry/SimulationCycle.h"
#include "geometry/Singleton.h"
#include "physics/AgentModel.h"
#include "skills/Behavior.h"
#include "strategy/SetplayConfiguration.h"
#include "world/Ball.h"
#include "world/OptimizationData.h"
#include "world/Player.h"
#include "world/WorldState.h"

// The world state's record names the table's fields as follows:
//   numParameters = parameter count, evaluationsPerSet = trials per set,
//   optimize = selected, parameterTag = tag, value = where a value lives,
//   parameterStorage = its default home, bestValue = base of the next change,
//   range/step/maxValue/minValue/probability = change bounds,
//   evaluation = mean of the current set, bestEvaluation = best as printed,
//   bestEvaluationSoFar = best as compared.
// The parameters are linked into WorldState::walkTuning, the numbers the
// Fourier-series walk reads.

namespace agent {

namespace {

const char* const kConfigName = "simpopt.conf";
const char* const kResultsName = "results.txt";
const double kTrialLength = 4.0;
const int kDownCyclesBeforeFall = 50;
const double kDownTilt = 70.0;
// The file holds a few short lines; anything past this is not read.
const std::size_t kMaxConfigBytes = 1 << 20;

OptimizationData& table() { return Singleton<WorldState>::getInstance().optimization; }
double* walkTuning() { return Singleton<WorldState>::getInstance().walkTuning; }

std::string pathIn(const std::string& directory, const char* name) {
  if (directory.empty()) return name;
  return directory.back() == '/' ? directory + name : directory + "/" + name;
}

bool finishedOrNone(Behavior* b) { return b == nullptr || b->finished(); }

void makeCurrent(Behavior*& current, Behavior* b) {
  current = b;
  if (b != nullptr) b->init();
}

// While a set play is tuned from outside, stdout carries only its reward lines.
std::ostream& console() { return SetplayConfiguration::highLevelSkillToOptimize.empty() ? std::cout : std::cerr; }

// The whole configuration file, or false when there is none to read. Opened
// without blocking so that a FIFO in its place cannot stall the player.
bool readConfig(const std::string& path, std::string& text) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    std::cerr << "Optimisation: " << path << " is not a regular file; not read\n";
    ::close(fd);
    return false;
  }
  text.clear();
  char buffer[4096];
  while (text.size() < kMaxConfigBytes) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return true;
}

void skipLine(std::istream& in) { in.ignore(std::numeric_limits<std::streamsize>::max(), '\n'); }

}  // namespace

void TovAgentH::OptDefaultParametersValues() {
  double* w = walkTuning();
  w[0] = 0.375123308925;
  w[1] = 0.2;
  w[2] = 0.305;
  w[3] = 30;
  w[4] = 15;
  w[6] = 14;
  w[7] = 14;
  w[8] = 7;
  w[9] = 0.125;
  w[10] = 160;
  w[11] = 45;
}

void TovAgentH::OptLinkParameters() {
  OptimizationData& t = table();
  double* w = walkTuning();
  t.value[0] = &w[0];
  t.value[1] = &w[3];
  t.value[2] = &w[4];
  t.value[3] = &w[8];
}

void TovAgentH::OptInitParameters() {
  OptimizationData& t = table();
  std::string text;
  bool countsRead = false;
  if (readConfig(pathIn(optDirectory, kConfigName), text)) {
    std::istringstream in(text);
    std::string ignored;
    int count = 0;
    int trials = 0;
    if (std::getline(in, ignored) && in >> count >> trials) {
      countsRead = true;
      if (count < 0 || count > OptimizationData::MAX_PARAMETERS) {
        const int capped = count < 0 ? 0 : OptimizationData::MAX_PARAMETERS;
        std::cerr << "Optimisation: " << kConfigName << " lists " << count << " parameters; reading " << capped
                  << "\n";
        count = capped;
      }
      t.numParameters = count;
      t.evaluationsPerSet = trials;
      skipLine(in);
      skipLine(in);
      for (int i = 0; i < t.numParameters; ++i) {
        int flag = -1;
        if (!(in >> flag) || (flag != 0 && flag != 1)) break;
        if (flag == 1) {
          int tag = 0;
          double initial = 0, low = 0, high = 0, range = 0, step = 0, probability = 0;
          if (!(in >> tag >> initial >> low >> high >> range >> step >> probability)) break;
          t.optimize[i] = true;
          t.parameterTag[i] = tag;
          *t.value[i] = initial;
          t.minValue[i] = low;
          t.maxValue[i] = high;
          t.range[i] = range;
          t.step[i] = step;
          t.probability[i] = probability;
        } else {
          t.optimize[i] = false;
        }
        skipLine(in);
      }
    }
  }
  // Kept as it has always been: the first three initial values went to walk
  // tuning 0, 3 and 4, but these three parameters are varied in 9, 10 and 11.
  double* w = walkTuning();
  t.value[0] = &w[9];
  t.value[1] = &w[10];
  t.value[2] = &w[11];

  // The mean divides by the trial count.
  if (t.evaluationsPerSet < 1) {
    if (countsRead)
      std::cerr << "Optimisation: " << kConfigName << " asks for " << t.evaluationsPerSet
                << " trials per set; using 1\n";
    t.evaluationsPerSet = 1;
  }
}

// The generator is seeded once elsewhere in the program, not here.
void TovAgentH::OptSubstParameters() {
  AgentBeamX = (std::rand() % 11 - 5) * 0.01 - 5.3;
  AgentBeamY = (std::rand() % 3 - 1) * 0.01;
  AgentBeamTeta = std::rand() % 11 - 5;
}

void TovAgentH::OptConstruct(const std::string& directory) {
  optBeamDone = false;
  optBallPlaced = false;
  optSetupJustEnded = false;
  optEvalStarted = false;
  optSetup = true;
  optClock = 0;
  optIteration = 0;
  optTrialIndex = 0;
  optDirectory = directory;

  // Opened once for the agent's life. Never through a symbolic link and never
  // anything but a regular file: the descriptor is checked first, then the
  // stream is opened on that very descriptor and truncated.
  if (optLog.is_open()) optLog.close();
  optLog.clear();
  const std::string results = pathIn(directory, kResultsName);
  struct stat st {};
  if (::lstat(results.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    std::cerr << "Optimisation: " << results << " is " << (S_ISLNK(st.st_mode) ? "a symbolic link" : "not a regular file")
              << "; records go to standard output only\n";
    optLog.setstate(std::ios::failbit);
  } else {
    const int fd = ::open(results.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) {
      if (errno == ELOOP)
        std::cerr << "Optimisation: " << results << " is a symbolic link; records go to standard output only\n";
      optLog.setstate(std::ios::failbit);
    } else {
      if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        optLog.open("/proc/self/fd/" + std::to_string(fd), std::ios::out | std::ios::trunc);
      } else {
        std::cerr << "Optimisation: " << results << " is not a regular file; records go to standard output only\n";
        optLog.setstate(std::ios::failbit);
      }
      ::close(fd);
    }
  }

  OptimizationData& t = table();
  t.numParameters = OptimizationData::MAX_PARAMETERS;
  for (int i = 0; i < OptimizationData::MAX_PARAMETERS; ++i) {
    t.optimize[i] = false;
    t.parameterTag[i] = 0;
    t.parameterStorage[i] = 0;
    t.range[i] = 0;
    t.step[i] = 0;
    t.maxValue[i] = 0;
    t.minValue[i] = 0;
    t.probability[i] = 0;
    t.value[i] = &t.parameterStorage[i];
  }
  OptLinkParameters();
  BallBeamX = AgentBeamX = -5.0;
  BallBeamY = BallBeamZ = AgentBeamY = AgentBeamTeta = 0;

  OptInitParameters();
  // A first set scoring at least 0.3 is kept.
  t.evaluation = t.bestEvaluation = t.bestEvaluationSoFar = 0.3;
  for (int i = 0; i < t.numParameters; ++i) t.bestValue[i] = *t.value[i];
  OptSubstParameters();
  OptEvalInit();
}

void TovAgentH::OptBeam() {
  Actions& actions = Singleton<Actions>::getInstance();
  actions.MoveBall(Vector3f(static_cast<float>(BallBeamX), static_cast<float>(BallBeamY),
                            static_cast<float>(BallBeamZ)),
                   Vector3f(0, 0, 0));
  // The drawn angle turns the robot; its height stays where it is, so the
  // placement neither buries it nor drops it.
  const Player* me = Singleton<WorldState>::getInstance().getMe();
  const float z = me != nullptr ? me->position.z : 0.0f;
  actions.Beam(Vector3f(static_cast<float>(AgentBeamX), static_cast<float>(AgentBeamY), z),
               static_cast<float>(AgentBeamTeta));
}

void TovAgentH::OptInit() {
  if (!optSetup) return;
  Behavior* const start = zeroOptPosition;
  Behavior* const walk = zeroWalkPosition;
  Behavior* const c = currentBehavior;
  bool placed = false;

  // Start posture: robot and ball are placed on every cycle it runs.
  if (c == start) {
    OptBeam();
    if (finishedOrNone(start)) {
      optBeamDone = true;
      placed = true;
    }
  }
  // Walk posture done: the ball goes to its start.
  if (!placed && c == walk && finishedOrNone(walk)) {
    Singleton<Actions>::getInstance().MoveBall(Vector3f(-5, 0, 0), Vector3f(0, 0, 0));
    optBallPlaced = true;
    if (!optBeamDone) {
      makeCurrent(currentBehavior, start);
      return;
    }
  } else {
    if (!optBeamDone) {
      if (currentBehavior != start) makeCurrent(currentBehavior, start);
      return;
    }
    if (!optBallPlaced) {
      if (finishedOrNone(currentBehavior) && currentBehavior != walk) makeCurrent(currentBehavior, walk);
      return;
    }
  }
  optSetupJustEnded = true;
  optSetup = false;
  optBeamDone = false;
  optBallPlaced = false;
}

void TovAgentH::OptEvalInit() {
  if (!optSetup || optEvalStarted) return;
  optEvalStarted = true;
  optFallen = false;
  optFallCount = 0;
  optFallenCycles = 0;
  optTrialStart = optClock;
  optElapsed = 0;
  optBallPos = Vector3f(0, 0, 0);
  optOwnPos = Vector3f(0, 0, 0);
  optMaxBallHeight = 0;
  optOwnOrientation = 0;
}

double TovAgentH::OptEval() {
  WorldState& ws = Singleton<WorldState>::getInstance();
  const AgentModel& body = Singleton<AgentModel>::getInstance();
  const Player* me = ws.getMe();
  const bool tilted =
      me != nullptr && (std::fabs(me->inclinationFront) > kDownTilt || std::fabs(me->inclinationSide) > kDownTilt);
  if (body.backGroundDown || body.cGroundDown || tilted) {
    ++optFallenCycles;
    if (optFallenCycles > kDownCyclesBeforeFall && !optFallen) {
      optFallen = true;
      ++optFallCount;
    }
  } else {
    optFallen = false;
    optFallenCycles = 0;
  }

  optElapsed = static_cast<float>(optClock - optTrialStart);
  if (ws.ball != nullptr) {
    optBallPos = ws.ball->position;
    optMaxBallHeight = std::max(optMaxBallHeight, static_cast<double>(ws.ball->position.z));
  }
  if (me == nullptr) return std::fabs(optOwnPos.x + 5.0);
  optOwnPos = me->position;
  optOwnOrientation = me->orientation;
  return std::fabs(me->position.x + 5.0);
}

namespace {

bool trialEndCondition(double gameTime, double elapsed) {
  return std::fabs(gameTime - kCycleSeconds) < 0.01 || elapsed >= kTrialLength;
}

}  // namespace

bool TovAgentH::OptFinished() {
  if (optSetup) return false;
  return trialEndCondition(Singleton<WorldState>::getInstance().gameTime, optElapsed);
}

void TovAgentH::OptChangeParameters() {
  OptimizationData& t = table();
  const bool better = t.evaluation >= t.bestEvaluationSoFar;
  const int count = std::min(std::max(t.numParameters, 0), static_cast<int>(OptimizationData::MAX_PARAMETERS));
  for (int i = 0; i < count; ++i) {
    if (!t.optimize[i]) continue;
    const int r = std::rand() % 101;
    if (!(t.probability[i] >= r / 100.0)) continue;
    const double change = ParChange(t.range[i], t.step[i]);
    if (better) t.bestValue[i] = *t.value[i];
    double v = std::min(t.maxValue[i], t.bestValue[i] + change);
    if (v < t.minValue[i]) v = t.minValue[i];
    *t.value[i] = v;
  }
  if (better) t.bestEvaluation = t.bestEvaluationSoFar = t.evaluation;
}

std::ostream& TovAgentH::OptResults(std::ostream& out, bool final) {
  const OptimizationData& t = table();
  const int count = std::min(std::max(t.numParameters, 0), static_cast<int>(OptimizationData::MAX_PARAMETERS));
  out << std::endl;
  out << "OPT " << optIteration << " " << optTrialIndex;
  if (!final) {
    out << "  Mid Eval  = " << t.evaluationsPerSet * t.evaluation / optTrialIndex << std::endl;
    return out;
  }
  out << "  Final Eval= " << t.evaluation << "  par( ";
  for (int i = 0; i < count; ++i)
    if (t.optimize[i]) out << *t.value[i] << " ";
  out << ")" << std::endl;
  out << std::endl << "OPT " << optIteration << " " << optTrialIndex << "  Best Eval = " << t.bestEvaluation << " par( ";
  for (int i = 0; i < count; ++i)
    if (t.optimize[i]) out << t.bestValue[i] << " ";
  out << ")" << std::endl << "OPT" << std::string(59, '-') << std::endl;
  return out;
}

void TovAgentH::OptHC() {
  optClock += kCycleSeconds;
  if (optSetup) {
    OptInit();
    if (optSetup) {
      OptEvalInit();
      optSetupJustEnded = false;
    }
  }
  const bool over = trialEndCondition(Singleton<WorldState>::getInstance().gameTime, optElapsed);
  if (!over) optSetupJustEnded = false;
  const double score = OptEval();
  if (optSetup) return;
  if (!over || optSetupJustEnded) {
    // A set-up of 4 s or more ends with the time already up: one walking
    // cycle, then the trial is recorded instead of walking on for ever.
    if (over && optElapsed >= kTrialLength) optSetupJustEnded = false;
    OptBehaviourWalk();
    return;
  }

  OptimizationData& t = table();
  const int perSet = std::max(t.evaluationsPerSet, 1);
  const int k = optTrialIndex;
  t.evaluation = (k == 0 ? 0.0 : t.evaluation) + static_cast<float>(score) / static_cast<float>(perSet);
  optTrialIndex = k + 1;
  const bool final = perSet <= k + 1;
  OptResults(console(), final);
  if (optLog.is_open()) OptResults(optLog, final);
  if (final) {
    OptChangeParameters();
    OptSubstParameters();
    ++optIteration;
    optTrialIndex = 0;
  }
  optSetup = true;
  optEvalStarted = false;
}

void TovAgentH::OptBehaviour() {
  if (optElapsed > 5.0) BehaveNormalPlayer();
  if (finishedOrNone(currentBehavior)) makeCurrent(currentBehavior, kick2);
}

void TovAgentH::OptBehaviourKick() { OptBehaviour(); }

void TovAgentH::OptBehaviourGetup() { Getup(); }

void TovAgentH::OptBehaviourWalk() { TFSWalkOmniCall(1, 0, 0); }

void TovAgentH::OptFinish() {}

void TovAgentH::OptEvalPrint() {}

}  // namespace agent
