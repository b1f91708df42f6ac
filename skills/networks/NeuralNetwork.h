#ifndef SKILLS_NETWORKS_NEURALNETWORK_H
#define SKILLS_NETWORKS_NEURALNETWORK_H

// Networks whose weights are compiled into the program. Each call evaluates the
// network on its input and returns that network's own static result array: the
// contents last only until the next call of the same network, so callers copy
// what they keep.
namespace NeuralNetwork {

float* Dovik(const float* input);       // 67 inputs, 22 outputs
float* goalieSave(const float* input);  // 109 inputs, 20 outputs
float* sym_ext19(const float* input);   // 80 inputs, 22 outputs
float* sym_ext19_kick(const float* input);

// Ball predictors for n = 3..10 stored sightings: 3n + 1 inputs, 3 outputs.
float* NoisyTimedBallEstimator3(const float* input);
float* NoisyTimedBallEstimator4(const float* input);
float* NoisyTimedBallEstimator5(const float* input);
float* NoisyTimedBallEstimator6(const float* input);
float* NoisyTimedBallEstimator7(const float* input);
float* NoisyTimedBallEstimator8(const float* input);
float* NoisyTimedBallEstimator9(const float* input);
float* NoisyTimedBallEstimator10(const float* input);
float* NoiselessTimedBallEstimator(const float* input);  // 10 inputs, 3 outputs

}  // namespace NeuralNetwork

#endif
