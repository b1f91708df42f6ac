#ifndef TOOLS_RUNNER_RUNNEROPTIONS_H
#define TOOLS_RUNNER_RUNNEROPTIONS_H

#include <string>

// The behaviour runner's command line: which robot, how to place and tip it,
// and the one thing it runs.
class RunnerOptions {
 public:
  enum class Tip { None, Front, Back, Left, Right };
  enum class Task { Idle, Behaviour, Getup, Walk, Skill, Kick };

  std::string host = "localhost";
  int port = 3100;
  std::string teamName = "Runner";
  int uniformNumber = 1;
  int robotType = 0;
  bool hasBeam = false;
  float beamX = 0, beamY = 0, beamHeading = 0;
  Tip tip = Tip::None;
  Task task = Task::Idle;
  std::string behaviourKey;  // Behaviour: data key; Skill: skill name; Kick: kick name
  float walkForward = 0, walkSide = 0, walkTurn = 0;
  float targetX = 0, targetY = 0;
  float seconds = 10;       // of the named run, from its start
  float walkFirst = 0;      // Skill: seconds of the player's walk toward the target before the skill
  bool hasWalkFirstTo = false;  // Skill: --walk-first walks toward (walkFirstX, walkFirstY), not the target
  float walkFirstX = 0, walkFirstY = 0;
  float runFirst = 0;       // Skill sprint: seconds of the player's learned run toward the target before the sprint
  bool fromWalk = false;    // Getup: the chain starts as for a player that fell while walking
  bool hasInclination = false;  // Getup: the believed front inclination (degrees) once the first zero pose ends
  float inclination = 0;
  bool walkAfter = false;   // Skill, Getup: after its end the player's walk toward (afterX, afterY)
  float afterX = 0, afterY = 0;
  bool playOnAfterKick = false;  // Kick: after the kick the ball play goes on as in a game (dovik always does)
  bool kickOnce = false;  // Kick dovik: one kick only, then the player's walk toward the target
  float lieTimeout = 5;     // a tip that leaves the robot standing longer fails
  bool waitPlayOn = false;  // start only once the game runs (after the kick-off)
  std::string dataDir;
  std::string dovikTable;  // joint speed table played by the type-4 kick in place of its network
  std::string sprintKickShape;  // the type-4 sprint-turn kick's outputs reshaped (ShapedNetwork)
  std::string sprintRotShape;   // the type-4 sprint-turn sprint's outputs reshaped (ShapedNetwork)
  std::string logFile;  // "-": standard output
  bool logJoints = false;  // the log's lines also carry joint angles and the walk's and kick's state

  // Returns -1 when the program goes on, else its exit status: 0 after
  // "--help" (usage on stdout), 2 after an error (reported on stderr).
  int parse(int argc, const char* const* argv);

  static const char* usage();
  static const char* tipName(Tip tip);
  static const char* taskName(Task task);
};

#endif
