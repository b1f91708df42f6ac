#include "tools/runner/Runner.h"

#include <unistd.h>

#include <csignal>
#include <cmath>
#include <cstring>

#include "agent/TovAgentH.h"
#include "geometry/Singleton.h"
#include "physics/AgentModel.h"
#include "physics/Joint.h"
#include "skills/Behavior.h"
#include "skills/Dovik.h"
#include "skills/MDLParser.h"
#include "agent/omniMidLevelSkill.h"
#include "geometry/Angle.h"
#include "geometry/Circle.h"
#include "geometry/Vector.h"
#include "skills/NeuralRun.h"
#include "skills/NeuralSprint.h"
#include "skills/NeuralSprintRot.h"
#include "skills/OmniWalkZMP.h"
#include "skills/TovGymCommons.h"
#include "world/GameState.h"
#include "world/Player.h"
#include "world/WorldState.h"

Runner* Runner::active = nullptr;

namespace {

// Two summary buffers: the signal handler reads the one not being written.
char summaries[2][512];
volatile std::sig_atomic_t readySummary = -1;
volatile int logFd = -1;

bool lying(unsigned posture) { return posture >= 6 && posture <= 9; }

const char* phaseName(Runner::Phase p) {
  switch (p) {
    case Runner::Phase::Stand: return "stand";
    case Runner::Phase::Tip: return "tip";
    case Runner::Phase::Run: return "run";
    default: return "done";
  }
}

constexpr float kStandSeconds = 1.0f;  // the robot settles after the beam
constexpr float kLieSeconds = 0.5f;    // lying this long counts as down
// How long the player's ball play goes on after the ball has gone a metre and the kick that was running has
// finished (type 4's kick, or any kick with --play-on-after-kick); the walk that restarts after type 4's kick
// falls within about 0.7 s if at all.
constexpr float kWalkOnSeconds = 2.0f;

}  // namespace

Runner::Runner(const RunnerOptions& options, std::FILE* log) : options_(options), log_(log) {
  logFd = log != nullptr ? fileno(log) : -1;
  describe_ = RunnerOptions::taskName(options.task);
  switch (options.task) {
    case RunnerOptions::Task::Behaviour:
      describe_ += ":" + options.behaviourKey;
      break;
    case RunnerOptions::Task::Walk: {
      char text[96];
      std::snprintf(text, sizeof text, ":%g,%g,%g", options.walkForward, options.walkSide, options.walkTurn);
      describe_ += text;
      break;
    }
    case RunnerOptions::Task::Skill:
    case RunnerOptions::Task::Kick: {
      char text[96];
      std::snprintf(text, sizeof text, ",%g,%g", options.targetX, options.targetY);
      describe_ += ":" + options.behaviourKey + text;
      break;
    }
    default:
      break;
  }
  formatSummary();
}

void Runner::decide(agent::TovAgentH& agent) {
  using agent::TovAgentH;
  WorldState& ws = Singleton<WorldState>::getInstance();
  const AgentModel& body = Singleton<AgentModel>::getInstance();
  const float now = ws.clockTime;
  posture_ = body.agentState;
  if (startTime_ < 0) {
    startTime_ = phaseStart_ = now;
    agent.currentBehavior = agent.zeroPosition;
    agent.currentBehavior->init();
  }
  logCycle(agent, now, posture_);

  switch (phase_) {
    case Phase::Stand: {
      const bool settled = now - phaseStart_ >= kStandSeconds &&
                           (agent.currentBehavior->finished() || now - phaseStart_ >= 3 * kStandSeconds);
      const bool started = !options_.waitPlayOn || ws.gameState->playMode != GameState::BEFORE_KICKOFF;
      if (!settled || !started) break;
      if (options_.tip == RunnerOptions::Tip::None) {
        enterRun(agent, now);
        break;
      }
      // The player's front fall topples the robot; the other sides need the runner's own.
      Behavior* fall = agent.fallFront;
      switch (options_.tip) {
        case RunnerOptions::Tip::Back: fall = MDLParser::parse("runner/TipBack.xml", true); break;
        case RunnerOptions::Tip::Left: fall = MDLParser::parse("runner/TipLeft.xml", true); break;
        case RunnerOptions::Tip::Right: fall = MDLParser::parse("runner/TipRight.xml", true); break;
        default: break;
      }
      phase_ = Phase::Tip;
      phaseStart_ = now;
      agent.currentBehavior = fall;
      fall->init();
      break;
    }
    case Phase::Tip:
      // The fall's last pose is held while the robot comes to rest.
      if (lying(posture_)) {
        if (lyingSince_ < 0) lyingSince_ = now;
        if (now - lyingSince_ >= kLieSeconds) {
          lyingPosture_ = posture_;
          enterRun(agent, now);
        }
      } else {
        lyingSince_ = -1;
      }
      if (phase_ == Phase::Tip && now - phaseStart_ > options_.lieTimeout) stop(now, false, "tip_not_lying");
      break;
    case Phase::Run:
      runStep(agent, now);
      break;
    case Phase::Done:
      break;
  }
  formatSummary();
}

void Runner::enterRun(agent::TovAgentH& agent, float now) {
  phase_ = Phase::Run;
  phaseStart_ = runStart_ = now;
  if (options_.task == RunnerOptions::Task::Behaviour) {
    const std::string key = agent.getRobotTypeBehavior(options_.behaviourKey);
    // The player's own object where it has one, so that its bookkeeping sees it.
    for (const auto& file : agent::TovAgentH::keyframeFiles)
      if (agent.getRobotTypeBehavior(file.pattern) == key) {
        behaviour_ = agent.*file.member;
        break;
      }
    if (behaviour_ == nullptr) behaviour_ = MDLParser::parse(key, true);
    agent.currentBehavior = behaviour_;
    behaviour_->init();
  }
  if (lying(posture_)) sawFall_ = true;
  // The chain picks its first step by what the player was doing, not by the tip.
  if (options_.task == RunnerOptions::Task::Getup && options_.fromWalk) agent.currentBehavior = agent.omniWalkZMP;
  runStep(agent, now);
}

void Runner::runStep(agent::TovAgentH& agent, float now) {
  const float elapsed = now - runStart_;
  switch (options_.task) {
    case RunnerOptions::Task::Idle:
      break;
    case RunnerOptions::Task::Behaviour:
      if (!doneOnce_ && behaviour_->finished()) {
        doneOnce_ = true;
        doneAt_ = elapsed;
      }
      break;
    case RunnerOptions::Task::Getup: {
      if (lying(posture_)) sawFall_ = true;
      // Given as the first zero pose ends: lying flat, the camera seldom sees a landmark to correct it.
      if (options_.hasInclination && !inclinationSet_ && agent.currentBehavior == agent.zeroPosition &&
          agent.zeroPosition->finished()) {
        Singleton<WorldState>::getInstance().getMe()->inclinationFront = options_.inclination;
        inclinationSet_ = true;
      }
      const bool tookCycle = agent.fallReaction();
      Behavior* c = agent.currentBehavior;
      if (!tookCycle && !doneOnce_ && sawFall_ && posture_ <= 1 && (c == nullptr || c->finished())) {
        doneOnce_ = true;
        doneAt_ = elapsed;
      }
      // Up again: the walk takes over as it does in a game.
      if (!tookCycle && doneOnce_ && options_.walkAfter) walkToTarget(agent, Vector(options_.afterX, options_.afterY));
      break;
    }
    case RunnerOptions::Task::Walk:
      if (lying(posture_)) {
        fell_ = true;
        stop(now, false, "fell");
        return;
      }
      // The walk counts sideways steps positive to the right; the caller's left.
      agent.ZMPWalkOmniCall(options_.walkForward, -options_.walkSide, options_.walkTurn, 0.2, 0.065, 0.14);
      break;
    case RunnerOptions::Task::Skill:
    case RunnerOptions::Task::Kick: {
      if (lying(posture_)) {
        fell_ = true;
        stop(now, false, "fell");
        return;
      }
      if (options_.task == RunnerOptions::Task::Skill && elapsed < options_.walkFirst) {
        walkToTarget(agent, options_.hasWalkFirstTo ? Vector(options_.walkFirstX, options_.walkFirstY)
                                                    : Vector(options_.targetX, options_.targetY));
        break;
      }
      // As the walk-kick path starts a sprint while the learned run is running.
      if (options_.task == RunnerOptions::Task::Skill && elapsed < options_.walkFirst + options_.runFirst) {
        agent.goToTargetUsingSprintRun(Vector(options_.targetX, options_.targetY));
        break;
      }
      const bool ended = options_.task == RunnerOptions::Task::Skill ? skillStep(agent) : kickStep(agent, elapsed);
      if (ended && !doneOnce_) {
        doneOnce_ = true;
        doneAt_ = elapsed;
      }
      // After its end the robot stands in the player's stand pose until the time is up, or
      // walks on as a game hands a stopped skill to the walk; type 4's kick plays on (kickStep).
      if (doneOnce_ && options_.task == RunnerOptions::Task::Skill && options_.walkAfter) {
        walkToTarget(agent, Vector(options_.afterX, options_.afterY));
      } else if (doneOnce_ && playsOn()) {
        if (walkOnFrom_ >= 0 && elapsed - walkOnFrom_ >= kWalkOnSeconds) {
          stop(now, true, "ended");
          return;
        }
      } else if (doneOnce_ && agent.currentBehavior != agent.zeroPosition &&
                 !(options_.task == RunnerOptions::Task::Kick && agent.busyDoingBehavior())) {
        // A running kick finishes first, as a game never cuts one short.
        agent.currentBehavior = agent.zeroPosition;
        agent.zeroPosition->init();
      }
      break;
    }
  }
  if (elapsed >= options_.seconds) {
    switch (options_.task) {
      case RunnerOptions::Task::Behaviour:
        stop(now, doneOnce_, doneOnce_ ? "ended" : "still_running");
        break;
      case RunnerOptions::Task::Getup:
        stop(now, doneOnce_ && posture_ <= 1, doneOnce_ ? (posture_ <= 1 ? "up" : "down_again") : "not_up");
        break;
      case RunnerOptions::Task::Skill:
      case RunnerOptions::Task::Kick:
        stop(now, doneOnce_, doneOnce_ ? "ended" : "still_running");
        break;
      default:
        stop(now, true, "time");
        break;
    }
  }
}

void Runner::walkToTarget(agent::TovAgentH& agent, Vector target) {
  // As goToStrategicPoint walks before the distance hands the player to a skill.
  WorldState& ws = Singleton<WorldState>::getInstance();
  const Vector own(ws.myPosition.x, ws.myPosition.y);
  const float direction = (target - own).getDirection();
  const Vector next = agent.omniMidLevel->pathPlanningtotarget(target, direction, 0, false, false, false,
                                                                Circle(Vector(0, 0), 0));
  agent.pathController(target, direction, next, own.getDistanceTo(target), true, 0, 0);
}

bool Runner::skillStep(agent::TovAgentH& agent) {
  WorldState& ws = Singleton<WorldState>::getInstance();
  const Vector target(options_.targetX, options_.targetY);
  const Vector own(ws.myPosition.x, ws.myPosition.y);
  targetDistance_ = own.getDistanceTo(target);
  const std::string& name = options_.behaviourKey;
  if (name == "sprint" || name == "run") {
    // The player's own calls: each turns first where it needs to, then starts the skill.
    Behavior* skill = name == "sprint" ? static_cast<Behavior*>(agent.neuralSprint)
                                       : static_cast<Behavior*>(agent.neuralRun);
    if (skillStarted_ && agent.currentBehavior == skill && skill->finished()) return true;
    if (doneOnce_) return false;
    if (name == "run") {
      agent.goToTargetUsingSprintRun(target);
    } else if (skillStarted_) {
      agent.sprintToTarget(target);
      // Handed to the walk afterwards, the sprint is stopped as the field player stops it.
      if (options_.walkAfter && agent.checkIfWeShouldStopSprinting()) skill->setVar("stop", 1);
    } else {
      // The start of the player's sprintToTarget without its gate (facing the target within
      // 0.3 degrees and still), which the walk on the spot seldom meets: the sprint starts at
      // once, in the direction the robot faces.
      ws.sprintStartPosition = own;
      ws.sprintHeading = ws.me->orientation;
      ws.sprintDistance = targetDistance_ - 1.4f;
      skill->setVar("x", target.x);
      skill->setVar("y", target.y);
      skill->init();
      agent.currentBehavior = skill;
    }
    if (agent.currentBehavior == skill) skillStarted_ = true;
    return false;
  }
  Behavior* rot = agent.neuralSprintRot;
  if (!skillStarted_) {
    // As the player starts it: turn on the spot until facing the target, then hand over.
    const float direction = (target - own).getDirection();
    const Vector next = agent.omniMidLevel->pathPlanningtotarget(own, direction, 0, false, false, false,
                                                                  Circle(Vector(0, 0), 0));
    agent.pathController(own, direction, next, 0, false, 0, GetNormalizeAngleDeg(direction));
    if (name == "gait4" || std::fabs(GetNormalizeAngleDeg(ws.me->orientation - direction)) < 1.5f) {
      agent.currentBehavior = rot;
      rot->init();
      skillStarted_ = true;
    }
    return false;
  }
  if (doneOnce_) return false;
  if (name == "gait4") {
    // The gait alone: the sprint-turn held in its warm-up, where the gait network walks.
    if (agent.neuralSprintRot->phase == 1 && agent.neuralSprintRot->gaitCount < 20)
      agent.neuralSprintRot->gaitCount = 20;
    return rot->finished();
  }
  rot->setVar("x", target.x);
  rot->setVar("y", target.y);
  return rot->finished() || targetDistance_ < 0.5f;
}

bool Runner::kickStep(agent::TovAgentH& agent, float elapsed) {
  WorldState& ws = Singleton<WorldState>::getInstance();
  const Vector target(options_.targetX, options_.targetY);
  const Vector own(ws.myPosition.x, ws.myPosition.y);
  targetDistance_ = own.getDistanceTo(target);
  // The first second the robot stands and looks: a ball the trainer just placed is
  // first believed where it was before.
  ballTravel_.observe(elapsed, ws.ball->seen, ws.ballPosition.x, ws.ballPosition.y);
  ballDistance_ = ballTravel_.distance();
  if (elapsed < BallTravel::kSettleSeconds) return false;
  const std::string& name = options_.behaviourKey;
  const auto kickRunning = [&] {
    return name == "dovik" ? agent.currentBehavior == agent.dovikKick && !agent.dovikKick->finished()
                           : agent.busyDoingBehavior();
  };
  // The kick counts as done once the believed ball has gone a metre, or with --kick-once once it has run.
  const bool gone = doneOnce_ || ballDistance_ > 1.0f || (options_.kickOnce && kickRan_ && !kickRunning());
  if (gone && !playsOn()) return true;
  // The field player's calls, as it makes them in play.
  if (gone && options_.kickOnce) {
    // The walk takes over as it does after a kick in a game, toward the target, but no other kick starts.
    walkToTarget(agent, target);
  } else if (name == "slow-long") {
    agent.fastTurn = true;
    agent.slowLongKick(target);
  } else if (name == "pass-medium") {
    agent.passMediumKick(target);
  } else if (name == "dovik") {
    agent.dovik(target, 45);
  } else {
    agent.moveBalltoTarg(target, 0.15f, true, false, 0.02f);
  }
  // The walk on starts once the kick that was running has finished.
  const bool kicking = kickRunning();
  if (kicking) kickRan_ = true;
  if (gone && walkOnFrom_ < 0 && !kicking) walkOnFrom_ = elapsed;
  return gone;
}

bool Runner::playsOn() const {
  return options_.task == RunnerOptions::Task::Kick && (options_.behaviourKey == "dovik" || options_.playOnAfterKick);
}

void Runner::stop(float now, bool finished, const char* why) {
  phase_ = Phase::Done;
  runEnd_ = now;
  finished_ = finished;
  why_ = why;
  formatSummary();
}

void Runner::logCycle(const agent::TovAgentH& agent, float now, unsigned posture) {
  if (log_ == nullptr) return;
  const std::string name = agent.currentBehavior != nullptr ? agent.currentBehavior->getName() : "-";
  // The up components of the torso's forward and left axes tell how far a roll got (face up 1 0, on the left side
  // 0 1, face down -1 0), which the posture code alone does not.
  const WorldState& ws = Singleton<WorldState>::getInstance();
  // The learned skills' own state (lead-in, posture, heading, run, stop; the sprint-turn's phase) places a fall in
  // the skill.
  int state = -99;
  if (agent.currentBehavior != nullptr && agent.currentBehavior == agent.neuralRun) state = agent.neuralRun->state;
  if (agent.currentBehavior != nullptr && agent.currentBehavior == agent.neuralSprint) state = agent.neuralSprint->state;
  if (agent.currentBehavior != nullptr && agent.currentBehavior == agent.neuralSprintRot)
    state = agent.neuralSprintRot->phase;
  std::fprintf(log_, "t=%.2f run=%.2f phase=%s behaviour=%s posture=%u fz=%.2f lz=%.2f", now,
               runStart_ < 0 ? 0.0f : now - runStart_, phaseName(phase_), name.empty() ? "-" : name.c_str(), posture,
               ws.torsoXAxis.z, ws.torsoYAxis.z);
  if (state != -99) std::fprintf(log_, " state=%d", state);
  // What the posture code reads: the front inclination and the accelerometer.
  const AgentModel& body = Singleton<AgentModel>::getInstance();
  const Vector3f acc = body.getAccRate();
  std::fprintf(log_, " g=%.0f acc=%.1f,%.1f,%.1f game=%.2f", ws.me != nullptr ? ws.me->inclinationFront : 0.0f,
               acc.x, acc.y, acc.z, ws.gameTime);
  // What the walk and type 4's kick hand each other: the joints, the walk's step and the kick's step.
  if (options_.logJoints) {
    std::fprintf(log_, " J=");
    for (int j = 2; j < 24; ++j) {
      const Joint* jt = body.getJoint(j);
      std::fprintf(log_, "%.0f,", jt ? jt->getAngle() : 0.0f);
    }
    const OmniWalkZMP* w = agent.omniWalkZMP;
    std::fprintf(log_, " W=%.3f,%.3f,%.3f,%d%d,%.3f,%.3f,%.3f,%.3f dstep=%d vis=%d", now - w->stepStartTime, w->period,
                 w->stepX, w->leftSteps[0].support ? 1 : 0, w->rightSteps[0].support ? 1 : 0, w->comState.xState.x,
                 w->comState.xState.y, w->comState.yState.x, w->comState.yState.y, agent.dovikKick->step,
                 ws.clockTime == ws.lastVisionTime ? 1 : 0);
    // The ball as type 4's kick sees it (its first three inputs).
    const Vector3f b = tovgym::commons::ball_rel_pos();
    std::fprintf(log_, " B=%.3f,%.3f,%.3f", b.x, b.y, b.z);
  }
  std::fputc('\n', log_);
}

void Runner::formatSummary() {
  const int next = readySummary == 0 ? 1 : 0;
  const float end = runEnd_ >= 0 ? runEnd_ : Singleton<WorldState>::getInstance().clockTime;
  const float seconds = runStart_ >= 0 ? end - runStart_ : 0.0f;
  char lyingText[16] = "-";
  if (options_.tip != RunnerOptions::Tip::None && lyingPosture_ != 0)
    std::snprintf(lyingText, sizeof lyingText, "%u", lyingPosture_);
  char doneText[24] = "-";
  if (doneOnce_) std::snprintf(doneText, sizeof doneText, "%.2f", doneAt_);
  char extra[64] = "";
  if (targetDistance_ >= 0) std::snprintf(extra, sizeof extra, " target_dist=%.2f", targetDistance_);
  if (ballDistance_ >= 0)
    std::snprintf(extra + std::strlen(extra), sizeof extra - std::strlen(extra), " ball_moved=%.2f", ballDistance_);
  std::snprintf(summaries[next], sizeof summaries[next],
                "summary ran=%s tip=%s lying_posture=%s phase=%s final_posture=%u seconds=%.2f done_at=%s%s "
                "finished=%s why=%s\n",
                describe_.c_str(), RunnerOptions::tipName(options_.tip), lyingText, phaseName(phase_), posture_,
                seconds, doneText, extra, finished_ ? "yes" : "no", phase_ == Phase::Done ? why_.c_str() : "stopped");
  readySummary = next;
}

void Runner::writeSummaryOnSignal() {
  const int i = readySummary;
  if (i < 0) return;
  const char* text = summaries[i];
  const std::size_t n = std::strlen(text);
  if (write(STDOUT_FILENO, text, n) < 0) return;
  if (logFd >= 0 && logFd != STDOUT_FILENO && write(logFd, text, n) < 0) return;
}

int Runner::finish() {
  formatSummary();
  const char* text = summaries[readySummary];
  std::fputs(text, stdout);
  if (log_ != nullptr && log_ != stdout) std::fputs(text, log_);
  std::fflush(nullptr);
  return finished_ ? 0 : 1;
}
