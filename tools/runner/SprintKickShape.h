#ifndef TOOLS_RUNNER_SPRINTKICKSHAPE_H
#define TOOLS_RUNNER_SPRINTKICKSHAPE_H

#include <string>

// Type 4's sprint-turn kick with its outputs reshaped, so that a candidate
// shape runs without a rebuild: out = posture + gait * (kick - posture) +
// offset, the form tools/nets/make_sprint_kick.py folds into the table. The
// file holds 45 numbers, blank-separated: the gait's share, the 22 outputs of
// the start posture and the 22 offsets.
class SprintKickShape {
 public:
  static constexpr int kOutputs = 22;

  // False with a reason when the file is missing or malformed.
  bool load(const std::string& path, std::string& error);

  // The reshaped outputs of the compiled kick network for one input.
  float* outputs(const float* input);

  // The network of the loaded process-wide shape, for NeuralSprintRot's constructor.
  static float* network(const float* input);
  static SprintKickShape& instance();

 private:
  float gait_ = 1;
  float posture_[kOutputs] = {};
  float offset_[kOutputs] = {};
  float out_[kOutputs] = {};
  bool started_ = false;
};

#endif
