#ifndef SKILLS_NETWORKS_NEURALNET_H
#define SKILLS_NETWORKS_NEURALNET_H

#include <cstdint>
#include <memory>
#include <string>

// A feed-forward network with two tanh hidden layers of equal width and a linear
// output, loaded from an embedded network file. Also the home of two networks whose
// weights are compiled in (mlz, sym_mlz5_r4_c).
class NeuralNet {
 public:
  // Loads the embedded file stored under `name`. A missing or malformed file is
  // reported and leaves an empty network (out null, all counts 0).
  explicit NeuralNet(std::string name);
  // The same from bytes already in memory (`end` excludes any added 0 byte).
  NeuralNet(const std::string& name, const char* begin, const char* end);
  NeuralNet(const NeuralNet&) = delete;
  NeuralNet& operator=(const NeuralNet&) = delete;

  // Evaluates the network on input[0 .. nIn-1]; results in out[0 .. nOut-1].
  // An empty network does nothing.
  void compute_NN(const float* input);
  // y = W x + b for one layer without activation, accumulated from the bias up.
  static void compute_fclayer(int nIn, int nOut, const float* W, const float* b, const float* x, float* y);

  // Compiled-in networks of the type-4 gait policy.
  static float mlz(float* input, bool mirror);
  static float* sym_mlz5_r4_c(const float* input);

  float* out;
  int32_t nOut;
  float* inMean;
  float* inStd;
  float* b1;
  float* W1;
  float* b2;
  float* W2;
  float* b3;
  float* W3;
  int32_t nIn;
  int32_t nHidden;
  float* h1;
  float* h2;
  float* x;

 private:
  void load(const std::string& name, const char* begin, const char* end);
  void makeEmpty();

  std::unique_ptr<float[]> storage;
};

#endif
