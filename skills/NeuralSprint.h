#ifndef SKILLS_NEURALSPRINT_H
#define SKILLS_NEURALSPRINT_H

#include <memory>
#include <string>

#include "skills/Behavior.h"

class NeuralNet;
class OmniWalkZMP;

// Learned straight-line sprint: a network turns an 80-value observation of the
// body into speeds for joints 2 to 21 while the caller keeps writing the target
// into "x" and "y"; "stop" hands over to a second network that halts the
// robot. States: -50 the learned run's stop halting the robot (started while
// that run ran), -40..-1 stepping on in place (started while the walk
// stepped), 0 start posture, 1 waiting for a heading, 2 sprint, 3 stop.
class NeuralSprint : public Behavior {
 public:
  // Loads the networks of the body model's robot type from prefix + file name.
  explicit NeuralSprint(const std::string& prefix);
  // Uses networks built elsewhere (not owned).
  NeuralSprint(NeuralNet* sprint, NeuralNet* stop);
  ~NeuralSprint() override;

  void init() override;
  void execute() override;
  bool finished() override;

  void process_feet_data(bool reset);
  float getRelativeAngle();
  void compute_obs(int step);
  void compute_action();
  void commit_actions();

  // The walk the player walks with: a sprint started while it steps first
  // steps on in place on it, as the run does, before the start posture (driven
  // from mid-stride, the robot falls).
  void setHandoverWalk(OmniWalkZMP* walking) { handover = walking; }
  // The player's learned run: a sprint started while it runs (its "runningAt"
  // is the last cycle) first lets the run's stop network halt the robot, then
  // takes the start posture; a running robot driven straight to it falls.
  void setHandoverRun(Behavior* running) { handoverRun = running; }
  static constexpr int kStoppingRun = -50;

  // The sparse coefficient table of observation slot 1 (slots 2..79 as inputs).
  static float polynomial(const float* obs);
  // Zeroes the class-wide histories, as at program start. Tests only.
  static void resetHistories();

  static const float kPosture[20];
  static const float kOutScale[20];

  int state = 0;
  float posture[20];
  float out_scale[20];
  float feet_data[12] = {};
  float obs[80] = {};
  float speeds[20] = {};
  NeuralNet* net_sprint = nullptr;
  NeuralNet* net_stop = nullptr;
  OmniWalkZMP* handover = nullptr;
  Behavior* handoverRun = nullptr;
  int step = 0;
  bool gave_up = false;
  // False when a network is missing or unfit: the skill then never runs.
  bool usable = false;

  // One set for the class, zero at program start, kept across init().
  static int visual_interval;
  static int state_1_watchdog;
  static bool state_1_left_flag;
  static float real_dir_last;
  static float prev_obs[39];
  static float last_feet_data[12];

 private:
  void setup();
  void checkNetworks(const std::string& sprintKey, const std::string& stopKey);
  std::unique_ptr<NeuralNet> ownedSprint;
  std::unique_ptr<NeuralNet> ownedStop;
};

#endif
