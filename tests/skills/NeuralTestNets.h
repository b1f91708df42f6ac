#ifndef TESTS_SKILLS_NEURALTESTNETS_H
#define TESTS_SKILLS_NEURALTESTNETS_H

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "skills/networks/NeuralNet.h"

namespace neural_test {

// A small network file whose every output is 7 * tanh(tanh(input[0] / 100)),
// so evaluations are told apart by the observation's slot 0, and whose last
// normalised input x[0] (= input[0] / 100) shows which step it saw.
inline std::unique_ptr<NeuralNet> slotZeroNet(int nIn, int nOut, int nHidden = 4) {
  std::vector<float> f;
  f.insert(f.end(), nIn, 0.0f);  // means
  for (int i = 0; i < nIn; ++i) f.push_back(i == 0 ? 100.0f : 1.0f);
  f.insert(f.end(), nHidden, 0.0f);  // b1
  for (int u = 0; u < nHidden; ++u)
    for (int j = 0; j < nIn; ++j) f.push_back(u == 0 && j == 0 ? 1.0f : 0.0f);
  f.insert(f.end(), nHidden, 0.0f);  // b2
  for (int u = 0; u < nHidden; ++u)
    for (int j = 0; j < nHidden; ++j) f.push_back(u == 0 && j == 0 ? 1.0f : 0.0f);
  f.insert(f.end(), nOut, 0.0f);  // b3
  for (int o = 0; o < nOut; ++o)
    for (int j = 0; j < nHidden; ++j) f.push_back(j == 0 ? 7.0f : 0.0f);
  std::string bytes(12 + 4 * f.size(), '\0');
  const int32_t head[3] = {nIn, nOut, nHidden};
  std::memcpy(&bytes[0], head, 12);
  std::memcpy(&bytes[12], f.data(), 4 * f.size());
  return std::unique_ptr<NeuralNet>(new NeuralNet("fixture", bytes.data(), bytes.data() + bytes.size()));
}

inline float slotZeroOutput(float slot0) { return 7.0f * std::tanh(std::tanh(slot0 / 100.0f)); }

// Marks a network as not evaluated; evaluated() then tells whether it ran.
inline void markUnevaluated(NeuralNet& net) { net.x[0] = std::nanf(""); }
inline bool evaluated(const NeuralNet& net) { return !std::isnan(net.x[0]); }
inline int seenStep(const NeuralNet& net) { return static_cast<int>(std::lround(net.x[0] * 100.0f)); }

}  // namespace neural_test

#endif
