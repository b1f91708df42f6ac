#ifndef TOOLS_RUNNER_SHAPEDNETWORK_H
#define TOOLS_RUNNER_SHAPEDNETWORK_H

#include <string>

// One of type 4's sprint-turn networks (the sprint or its kick) with its
// outputs reshaped, so that a candidate shape runs without a rebuild: out =
// posture + gait * (net - posture) + offset, the form tools/nets folds into
// the table. The file holds 45 numbers, blank-separated: the gait's share,
// the 22 outputs of the start posture and the 22 offsets.
class ShapedNetwork {
 public:
  static constexpr int kOutputs = 22;
  typedef float* (*Network)(const float* input);  // 80 in, 22 out

  // started: the line that goes to stderr the first time the network runs.
  ShapedNetwork(Network base, const char* started) : base_(base), started_(started) {}

  // False with a reason when the file is missing or malformed.
  bool load(const std::string& path, std::string& error);

  // The reshaped outputs of the compiled network for one input.
  float* outputs(const float* input);

  // The process-wide shapes and their networks, for NeuralSprintRot's constructor.
  static ShapedNetwork& sprint();
  static ShapedNetwork& kick();
  static float* sprintNetwork(const float* input);
  static float* kickNetwork(const float* input);

 private:
  Network base_;
  const char* started_;
  float gait_ = 1;
  float posture_[kOutputs] = {};
  float offset_[kOutputs] = {};
  float out_[kOutputs] = {};
  bool ran_ = false;
};

#endif
