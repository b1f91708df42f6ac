/*
 * Holds two process-wide wrappers, each around one compiled network, filled from a text file by
 * load. A network is passed around as a plain function pointer, which carries no object, so
 * sprintNetwork and kickNetwork forward to the static shapes. Call load before the first run:
 * until then gait 1 with zero posture and offsets passes the network's outputs through unchanged.
 */
#include "tools/runner/ShapedNetwork.h"

#include <cmath>
#include <cstdio>
#include <fstream>

#include "skills/networks/NeuralNetwork.h"

bool ShapedNetwork::load(const std::string& path, std::string& error) {
  std::ifstream in(path);
  if (!in) {
    error = "cannot read " + path;
    return false;
  }
  float v[1 + 2 * kOutputs];
  int n = 0;
  float extra = 0;
  while (n < 1 + 2 * kOutputs && in >> v[n]) {
    if (!std::isfinite(v[n])) break;
    ++n;
  }
  // The extra read must fail by reaching the end, so a 46th number or trailing text is refused.
  // Members are set only after this check, and a bad file leaves the former shape in place.
  if (n != 1 + 2 * kOutputs || (in >> extra) || !in.eof()) {
    error = path + ": expected 45 finite numbers (the gait's share, 22 posture outputs, 22 offsets)";
    return false;
  }
  gait_ = v[0];
  for (int c = 0; c < kOutputs; ++c) {
    posture_[c] = v[1 + c];
    offset_[c] = v[1 + kOutputs + c];
  }
  ran_ = false;
  return true;
}

float* ShapedNetwork::outputs(const float* input) {
  if (!ran_) {
    ran_ = true;
    std::fprintf(stderr, "%s\n", started_);
  }
  const float* net = base_(input);
  // With gait 0.5, posture 0.2, net 0.6 and offset 0.1 the output is 0.2 + 0.5 * 0.4 + 0.1 = 0.5.
  for (int c = 0; c < kOutputs; ++c) out_[c] = posture_[c] + gait_ * (net[c] - posture_[c]) + offset_[c];
  return out_;
}

ShapedNetwork& ShapedNetwork::sprint() {
  static ShapedNetwork shape(&NeuralNetwork::sym_ext19, "runner: the sprint-turn's sprint started");
  return shape;
}

ShapedNetwork& ShapedNetwork::kick() {
  static ShapedNetwork shape(&NeuralNetwork::sym_ext19_kick, "runner: the sprint-turn's kick started");
  return shape;
}

float* ShapedNetwork::sprintNetwork(const float* input) { return sprint().outputs(input); }

float* ShapedNetwork::kickNetwork(const float* input) { return kick().outputs(input); }
