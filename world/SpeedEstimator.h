#ifndef WORLD_SPEEDESTIMATOR_H
#define WORLD_SPEEDESTIMATOR_H

#include <vector>

// Estimates one speed value of the own body with a linear model of joint angles, last joint
// speeds, gyroscope and accelerometer. Its 51 coefficients are read from "movs/paramlin.csv"
// in the working directory; the file is not shipped.
class SpeedEstimator {
 public:
  SpeedEstimator();
  ~SpeedEstimator();

  void update();
  float estimatedSpeed() const { return speed; }

  std::vector<float> parameters;
  float speed;
};

#endif
