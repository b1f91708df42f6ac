/*
 * Reads a shape from a text file and applies it to the outputs of the compiled kick network. The
 * static network function gives callers a plain function pointer and reaches the loaded numbers
 * through instance, so load has to run on that same object first.
 */
#include "tools/runner/SprintKickShape.h"

#include <cmath>
#include <cstdio>
#include <fstream>

#include "skills/networks/NeuralNetwork.h"

bool SprintKickShape::load(const std::string& path, std::string& error) {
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
  if (n != 1 + 2 * kOutputs || (in >> extra) || !in.eof()) {
    error = path + ": expected 45 finite numbers (the gait's share, 22 posture outputs, 22 offsets)";
    return false;
  }
  // Reached only with all 45 numbers read and finite, so a refused file changes no member.
  gait_ = v[0];
  for (int c = 0; c < kOutputs; ++c) {
    posture_[c] = v[1 + c];
    offset_[c] = v[1 + kOutputs + c];
  }
  started_ = false;
  return true;
}

float* SprintKickShape::outputs(const float* input) {
  if (!started_) {
    started_ = true;
    std::fputs("runner: the sprint-turn's kick started\n", stderr);
  }
  const float* kick = NeuralNetwork::sym_ext19_kick(input);
  // Gait 1 cancels the posture and leaves kick + offset; gait 0 holds posture + offset whatever
  // the network says.
  for (int c = 0; c < kOutputs; ++c) out_[c] = posture_[c] + gait_ * (kick[c] - posture_[c]) + offset_[c];
  // The result is a member buffer that the next call overwrites; the caller must not free it.
  return out_;
}

float* SprintKickShape::network(const float* input) { return instance().outputs(input); }

SprintKickShape& SprintKickShape::instance() {
  static SprintKickShape shape;
  return shape;
}
