#ifndef GEOMETRY_LINEARFUNCTIONAPPROXIMATOR_H
#define GEOMETRY_LINEARFUNCTIONAPPROXIMATOR_H

#include <istream>
#include <memory>
#include <string>

#include "geometry/MatrixMxN.h"
#include "geometry/RBFgenerator.h"

// Maps a kick distance (metres) to the 25 parameters of the distance-tuned
// kick: radial-basis features times fixed weights plus a bias, both read from
// the embedded data when it is built.
class LinearFunctionApproximator {
 public:
  LinearFunctionApproximator();
  virtual ~LinearFunctionApproximator() {}

  void loadWeights(const char* name);
  void loadBias(const char* name);
  // Result in `output`; allocates nothing.
  void getExpectation(double x);

  // Reads m.rows lines of up to m.cols numbers each. A short line leaves its
  // missing elements 0 and a missing line its row; each case writes one line
  // on stderr naming `key` and the line number. Extra numbers are ignored.
  static void readRows(std::istream& in, MatrixMxN& m, const std::string& key);

  MatrixMxN bias;
  MatrixMxN weights;
  MatrixMxN output;
  std::unique_ptr<RBFgenerator> rbf;

 private:
  void load(const char* name, MatrixMxN& m);
};

#endif
