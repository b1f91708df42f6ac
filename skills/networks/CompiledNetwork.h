#ifndef SKILLS_NETWORKS_COMPILEDNETWORK_H
#define SKILLS_NETWORKS_COMPILEDNETWORK_H

#include <cmath>

// The one evaluator behind every network whose weights are compiled in: inputs
// normalised and clipped, two hidden layers, one output layer. Weight matrices are
// row-major per unit (weight from value j to unit i at i * P + j). Every sum starts
// from the bias and runs over the previous layer in ascending order, in single
// precision; scratch space lives on the stack.
enum class NetNorm { None, Variance, Std };
enum class NetAct { Linear, ReLU, Tanh };

template <int In, int Hidden, int Out, NetNorm Norm, int Clip, NetAct HiddenAct, NetAct OutAct>
class CompiledNetwork {
 public:
  struct Tables {
    const float* mean;   // In entries, or null without normalisation
    const float* stdev;  // variances or deviations by Norm
    const float* kern1;  // Hidden x In
    const float* bias1;
    const float* kern2;  // Hidden x Hidden
    const float* bias2;
    const float* kern3;  // Out x Hidden
    const float* bias3;
  };

  static void evaluate(const Tables& t, const float* input, float* result) {
    float x[In];
    for (int i = 0; i < In; ++i) {
      float v;
      if (Norm == NetNorm::Variance) {
        const float d = input[i] - t.mean[i];
        v = static_cast<float>(static_cast<double>(d) / std::sqrt(static_cast<double>(t.stdev[i]) + 1e-8));
      } else if (Norm == NetNorm::Std) {
        v = (input[i] - t.mean[i]) / t.stdev[i];
      } else {
        v = input[i];
      }
      if (Clip > 0) {
        const float b = static_cast<float>(Clip);
        if (v < -b)
          v = -b;
        else if (v > b)
          v = b;
      }
      x[i] = v;
    }
    float h1[Hidden];
    float h2[Hidden];
    layer<In, Hidden, HiddenAct>(t.kern1, t.bias1, x, h1);
    layer<Hidden, Hidden, HiddenAct>(t.kern2, t.bias2, h1, h2);
    layer<Hidden, Out, OutAct>(t.kern3, t.bias3, h2, result);
  }

  // y = act(W x + b). Four units share a pass over x; each unit's sum keeps its
  // own order, so the result is that of the plain loop.
  template <int P, int U, NetAct A>
  static void layer(const float* W, const float* b, const float* x, float* y) {
    const int blocked = U - U % 4;
    for (int i = 0; i < blocked; i += 4) {
      const float* r0 = W + i * P;
      float s0 = b[i], s1 = b[i + 1], s2 = b[i + 2], s3 = b[i + 3];
      for (int j = 0; j < P; ++j) {
        const float v = x[j];
        s0 += r0[j] * v;
        s1 += r0[P + j] * v;
        s2 += r0[2 * P + j] * v;
        s3 += r0[3 * P + j] * v;
      }
      y[i] = activate<A>(s0);
      y[i + 1] = activate<A>(s1);
      y[i + 2] = activate<A>(s2);
      y[i + 3] = activate<A>(s3);
    }
    for (int i = blocked; i < U; ++i) {
      const float* r = W + i * P;
      float s = b[i];
      for (int j = 0; j < P; ++j) s += r[j] * x[j];
      y[i] = activate<A>(s);
    }
  }

  template <NetAct A>
  static float activate(float v) {
    if (A == NetAct::ReLU) return v < 0.0f ? 0.0f : v;
    if (A == NetAct::Tanh) return std::tanh(v);
    return v;
  }
};

#endif
