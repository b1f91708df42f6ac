#ifndef TOOLS_RUNNER_RUNNER_H
#define TOOLS_RUNNER_RUNNER_H

#include <cstdio>
#include <string>

#include "geometry/Vector.h"
#include "tools/runner/BallTravel.h"
#include "tools/runner/RunnerOptions.h"

class Behavior;

namespace agent {
class TovAgentH;
}

// The runner's decision, taken in place of the player's play-mode step once a
// cycle: stand, tip the robot over if asked, then run the named thing, logging
// each cycle. The rest of the player's cycle (world update, head, executing
// the current behaviour) runs unchanged around it.
class Runner {
 public:
  enum class Phase { Stand, Tip, Run, Done };

  Runner(const RunnerOptions& options, std::FILE* log);

  // The runner the play-mode step calls; set by the program.
  static Runner* active;

  void decide(agent::TovAgentH& agent);
  bool done() const { return phase_ == Phase::Done; }
  // Writes the summary line to stdout and the log; the program's exit status.
  int finish();
  // The summary of the run so far, for a signal handler: no allocation.
  static void writeSummaryOnSignal();

 private:
  void enterRun(agent::TovAgentH& agent, float now);
  void runStep(agent::TovAgentH& agent, float now);
  // One cycle of a learned skill or a kick towards the target; true when it ended on its own.
  void walkToTarget(agent::TovAgentH& agent, Vector target);
  bool skillStep(agent::TovAgentH& agent);
  bool kickStep(agent::TovAgentH& agent, float elapsed);
  // Type 4's kick: after the ball has gone a metre the player's ball play goes on for a while, as in a
  // game, instead of the stand pose.
  bool playsOn() const;
  void stop(float now, bool finished, const char* why);
  // Keeps the joints where they are (the last speed command would go on).
  void hold(agent::TovAgentH& agent, bool fromHere);
  void logCycle(const agent::TovAgentH& agent, float now, unsigned posture);
  void formatSummary();

  const RunnerOptions& options_;
  std::FILE* log_;
  Phase phase_ = Phase::Stand;
  float startTime_ = -1;     // first cycle seen
  float phaseStart_ = 0;     // start of the current phase
  float runStart_ = -1;      // start of the named thing
  float runEnd_ = -1;
  float lyingSince_ = -1;    // start of the current lying stretch during the tip
  unsigned lyingPosture_ = 0;
  unsigned posture_ = 0;
  bool fell_ = false;        // the walk or skill lost its footing
  bool finished_ = false;    // the named thing completed as asked
  bool doneOnce_ = false;    // the named behaviour or get-up chain ended
  float doneAt_ = -1;
  bool sawFall_ = false;     // get-up chain: the robot lay at some point
  bool inclinationSet_ = false;  // get-up chain: the --inclination belief was given
  std::string why_ = "running";
  Behavior* behaviour_ = nullptr;  // Behaviour task: the file's behaviour
  bool skillStarted_ = false;  // the learned skill took over from the turn towards the target
  BallTravel ballTravel_;
  float targetDistance_ = -1;  // the robot's own belief, skills and kicks only
  float ballDistance_ = -1;    // how far the believed ball went, kicks only
  float walkOnFrom_ = -1;      // kicks that play on: the ball had gone a metre and no kick was running
  bool kickRan_ = false;       // --kick-once: the kick has been running
  std::string describe_;
};

#endif
