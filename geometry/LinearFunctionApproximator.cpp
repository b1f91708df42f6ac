/*
 * Evaluates a linear model on radial basis features: the 15 features of an input are multiplied by
 * a weight matrix and a bias row is added, giving 25 outputs. Weights and bias are read from
 * embedded text resources once, in the constructor. Each evaluation leaves its result in output
 * and returns nothing, so the caller reads it there before the next call.
 */
#include "geometry/LinearFunctionApproximator.h"

#include <cstdio>
#include <iostream>
#include <sstream>

#include "geometry/Resources.h"

namespace {
const char* kWeightsKey = "movs/type4/kick/oKick20RightRPF8Ver2_weights.txt";
const char* kBiasKey = "movs/type4/kick/oKick20RightRPF8Ver2_bias.txt";
}  // namespace

LinearFunctionApproximator::LinearFunctionApproximator() : bias(1, 1), weights(1, 1), output(1, 1) {
  bias = MatrixMxN::Zeros(1, 25);
  // One row per feature and one column per output; the 15 must match the count given to
  // RBFgenerator below.
  weights = MatrixMxN::Zeros(15, 25);
  output = MatrixMxN::Zeros(1, 25);
  loadWeights(kWeightsKey);
  loadBias(kBiasKey);
  rbf.reset(new RBFgenerator(15, 2.5, 12.5, 0.45));
  rbf->computeCenters();
}

void LinearFunctionApproximator::readRows(std::istream& in, MatrixMxN& m, const std::string& key) {
  std::string line;
  for (int i = 0; i < m.rows; ++i) {
    if (!std::getline(in, line)) {
      std::cerr << key << ": line " << i + 1 << " is missing; its row stays 0" << std::endl;
      continue;
    }
    std::istringstream numbers(line);
    // Reading stops at the first token that is not a number, and numbers past the last column are
    // ignored.
    int j = 0;
    float v;
    while (j < m.cols && numbers >> v) m.Set(i, j++, v);
    if (j < m.cols)
      std::cerr << key << ": line " << i + 1 << " holds only " << j << " of " << m.cols
                << " numbers; the rest stay 0" << std::endl;
  }
}

void LinearFunctionApproximator::load(const char* name, MatrixMxN& m) {
  // A missing resource is reported but not fatal: the matrix keeps the zeros it was given before
  // loading.
  auto it = agent::res->find(name);
  if (it == agent::res->end()) {
    std::fprintf(stderr, "Can not load file <%s> for reading!\n", name);
    return;
  }
  std::istringstream in{std::string(it->second.content())};
  readRows(in, m, name);
}

void LinearFunctionApproximator::loadWeights(const char* name) { load(name, weights); }

void LinearFunctionApproximator::loadBias(const char* name) { load(name, bias); }

void LinearFunctionApproximator::getExpectation(double x) {
  rbf->getFeatures(x);
  MatrixMxN::multiplyInto(output, rbf->features, weights);
  output += bias;
}
