// The network file reader: the input is the content of an embedded network
// file, read through the data map and, when it loads, evaluated once.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "FuzzSupport.h"
#include "skills/networks/NeuralNet.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::keepArtifactsInBuildTree(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const char* const kKey = "skills/neuralEngine/W_3d5_.Run0.bin";
  fuzz::ScopedResource file(kKey, data, size);
  NeuralNet net(kKey);
  if (!net.out) {
    if (net.nIn != 0 || net.nOut != 0 || net.nHidden != 0) __builtin_trap();  // empty after a refusal
    return 0;
  }
  const std::vector<float> input(static_cast<std::size_t>(net.nIn), 0.5f);
  net.compute_NN(input.data());
  volatile float sink = 0;
  for (int i = 0; i < net.nOut; ++i) sink = sink + net.out[i];
  return 0;
}
