#ifndef SKILLS_SYM_MLZ5_R4_C_H
#define SKILLS_SYM_MLZ5_R4_C_H

// Gait policy of the body with toes (robot type 4): brings the robot into a
// start posture, holds it, then runs a gait network once per cycle on an
// 80-value observation. The network is trained for one stance side; at every
// step switch observation and actions are mirrored left for right. Channel c
// stands for joint c + 2; the owner sends speed[c] to that joint.
class SYM_MLZ5_R4_C {
 public:
  typedef float* (*GaitNetwork)(const float* input);     // 80 in, 22 out
  typedef float (*AuxNetwork)(float* input, bool mirror);  // 42 in, 1 out

  static constexpr int kChannels = 22;
  static constexpr float kSpeedLimit = 6.1086526f;
  static constexpr float kGain = 0.8726646f;

  // Defaults to the compiled-in networks.
  SYM_MLZ5_R4_C(GaitNetwork gait = nullptr, AuxNetwork aux = nullptr);

  void init(bool asIs, int startState);
  // raw: gyro (3), accelerometer (3), left contact (3), left force (3), right
  // contact (3), right force (3), angles of joints 2 to 23 (22).
  void compute_obs(float* raw);
  // One step of the state machine; the state after it.
  int execute();
  // Maps 22 actions to speeds; changes the caller's array.
  void commit_action(float* action);
  // Adds the open-loop correction of the current step phase, then maps.
  void run_external(float* action);
  void run();
  // One posture step with the given tolerance; true when every channel is within it.
  bool reset(float tolerance);

  static const float hardcoded_cycle[7][kChannels];
  static const float kPosture[kChannels];
  static const float kScale[kChannels];
  static const float kOffset[kChannels];

  float speed[kChannels];
  float obs[80];
  int unmirrored;
  int armed;
  float angle[kChannels];
  float prevAngle[kChannels];
  int stuckCount[kChannels];
  float prevAction[kChannels];
  int state;
  int holdCount;
  float prevRaw[29];
  float prevObs[38];
  bool auxMirror;

 private:
  bool postureStep(float tolerance);
  GaitNetwork gaitNet;
  AuxNetwork auxNet;
};

#endif
