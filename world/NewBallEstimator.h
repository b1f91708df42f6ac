#ifndef WORLD_NEWBALLESTIMATOR_H
#define WORLD_NEWBALLESTIMATOR_H

#include <boost/circular_buffer.hpp>
#include <vector>

#include "geometry/Vector3f.h"

// Forecast of the ball from its last (up to ten) sightings by the compiled ball
// predictor networks; one step is 0.06 s, the period of the vision frames.
// Positions are field coordinates in metres; the own position is read from the
// world state at the time of each prediction.
class NewBallEstimator {
 public:
  // A predictor network: input of 3n + 1 floats, result of three.
  typedef float* (*BallNetwork)(const float* input);

  NewBallEstimator();
  ~NewBallEstimator();

  // Records this cycle's sighting, if the world state placed the ball in it.
  void update();
  bool checkBeams(Vector3f p) const;
  bool checkVelChanges(Vector3f p) const;
  bool estimationAvailable() const;

  // Position k steps after the newest sighting; also kept in lastEstimate.
  Vector3f processNN(int k);
  Vector3f estimatedPos(float t);
  Vector3f estimatedVel(float t);
  // Where the ball's x reaches X; the time goes to *time, -1 when the prediction
  // does not cross X within 91 steps (the newest sighting is returned then).
  Vector3f estimatedPosInX(float X, float* time);
  // Seconds until the ball is d metres from its newest sighting; 100000 when that
  // does not happen within 100 steps.
  float estimatedTime(float d);
  Vector3f estimatedFinalPos();
  std::vector<float> observe(int step, int n) const;
  Vector3f noisyInput(Vector3f p) const;
  void printDeque() const;

  // Replaces the network used for n stored sightings (3..10); null restores the
  // compiled one.
  void setNetwork(int n, BallNetwork network);

  // Newest first; fixed capacity, so sliding allocates nothing.
  boost::circular_buffer<Vector3f> observations;
  Vector3f lastEstimate;

 private:
  static const int kMaxObservations = 10;
  BallNetwork networks[8];

  int buildInput(int k, int n, float* input) const;
};

#endif
