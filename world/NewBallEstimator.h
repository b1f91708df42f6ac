#ifndef WORLD_NEWBALLESTIMATOR_H
#define WORLD_NEWBALLESTIMATOR_H

// STAND-IN, replaced by "Network evaluators, compiled-in networks, ball predictor and
// observation library".
class NewBallEstimator {
 public:
  NewBallEstimator();
  ~NewBallEstimator();

  void update();
};

#endif
