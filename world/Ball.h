#ifndef WORLD_BALL_H
#define WORLD_BALL_H

#include <deque>

#include "geometry/KalmanFilterPV.h"
#include "world/MobileObject.h"

class Ball : public MobileObject {
 public:
  Ball();
  ~Ball() override;

  void updateKalmanFilter();
  // Sets the position and rolls the three four-entry histories.
  void setPosition(Vector3f p);

  Vector3f averagePosition;
  Vector3f averageVelocity;
  Vector3f averageAcceleration;
  Vector3f finalPosition;  // where the ball is expected to come to rest
  KalmanFilterPV filter;
  std::deque<Vector3f> positionHistory;      // oldest first, always four entries
  std::deque<Vector3f> velocityHistory;
  std::deque<Vector3f> accelerationHistory;
};

#endif
