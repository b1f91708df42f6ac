#ifndef WORLD_BALLESTIMATOR_H
#define WORLD_BALLESTIMATOR_H

#include "geometry/Vector3f.h"

// STAND-IN, replaced by "Ball estimator, own-speed estimator and pitch start-up tables".
// Keeps only the newest ball sample and reports no motion.
class BallEstimator {
 public:
  BallEstimator();
  ~BallEstimator();

  void update();
  Vector3f estimatedVel(float t);
  Vector3f estimatedFinalPos();
  Vector3f estimatedFinalPos4();
  Vector3f estimatedFinalPos5();
  float estimatedTime(float distance);

  Vector3f newestPos;
  float newestTime;
  float olderTime4;
  float olderTime5;
};

#endif
