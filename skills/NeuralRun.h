#ifndef SKILLS_NEURALRUN_H
#define SKILLS_NEURALRUN_H

#include <memory>
#include <string>

#include "skills/Behavior.h"

class NeuralNet;
class OmniWalkZMP;

// Learned run toward the target in "x" and "y": 40 cycles stepping in place on
// an own ZMP walk, the start posture, then a run network; "stop" hands over to
// a stop network, "kick" to a kick network. States: -40..-1 lead-in, 0 posture,
// 1 waiting for a heading, 2 run, 3 stop, 4 kick. Each cycle it runs or stops
// it sets "runningAt" to the clock time, so that a skill taking over can see a
// robot still on the run.
class NeuralRun : public Behavior {
 public:
  explicit NeuralRun(const std::string& prefix);
  // Uses networks built elsewhere (not owned).
  NeuralRun(NeuralNet* run, NeuralNet* stop, NeuralNet* kick);
  ~NeuralRun() override;

  void init() override;
  void execute() override;
  bool finished() override;

  void process_feet_data(bool reset);
  float getRelativeAngle();
  void compute_obs(int step);
  void compute_stop_obs(int step);
  void compute_kick_obs(int step);
  void compute_action();
  void commit_actions();

  // The walk the player walks with: a run started while it steps steps on in
  // place on it (its stride shrinking step by step) instead of on the own
  // walk, whose fresh plan mid-stride throws the robot over.
  void setHandoverWalk(OmniWalkZMP* walking) { handover = walking; }

  // The run polynomial over its 50 inputs, in the order of kRunInputs.
  static float polynomial(const float* inputs);
  static void resetHistories();

  static const float kPostureFrontGetup[20];
  static const float kPostureOtherGetup[20];

  int state = -40;
  float posture[20];
  float posture_front_getup[20];
  float posture_other_getup[20];
  float out_scale[20];
  float feet_data[12] = {};
  float run_obs[68] = {};
  float kick_obs[84] = {};
  float stop_obs[78] = {};
  float speeds[20] = {};
  NeuralNet* net_run = nullptr;
  NeuralNet* net_stop = nullptr;
  NeuralNet* net_kick = nullptr;
  int step = 0;
  std::unique_ptr<OmniWalkZMP> walk;
  OmniWalkZMP* handover = nullptr;
  OmniWalkZMP* leadWalk = nullptr;  // the walk of this start's lead-in
  bool gave_up = false;
  bool usable = false;

  static int visual_interval;
  static int state_1_watchdog;
  static bool state_1_left_flag;
  static float last_feet_data[12];
  static float real_dir_last;
  static float run_prev_obs[33];
  static float run_prev_feet[12];
  static float stop_prev_obs[38];
  static float stop_prev_feet[12];
  static float kick_prev_obs[41];
  static float kick_prev_feet[12];

 private:
  void setup();
  void checkNetworks(const std::string& runKey, const std::string& stopKey, const std::string& kickKey);
  void leadInStep();
  // Gathers the 50 polynomial inputs of an observation: `gyro`, `acc`,
  // `angles` are the slots of gyro x, accelerometer x and joint 2's angle;
  // `delta` is the offset of each change slot from its value slot.
  float observationPolynomial(const float* o, int gyro, int acc, int angles, int delta, const float* prevFeet) const;

  std::unique_ptr<NeuralNet> ownedRun, ownedStop, ownedKick;
};

#endif
