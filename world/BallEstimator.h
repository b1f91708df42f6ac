#ifndef WORLD_BALLESTIMATOR_H
#define WORLD_BALLESTIMATOR_H

#include "geometry/Vector3f.h"
#include "world/RingBuffer.h"

// Predicts the rolling ball from the last vision samples, assuming the horizontal speed decays
// exponentially at a fixed rate. Three pairings (minimum gaps 0.15, 0.21, 0.27 s) pair the newest
// sample with an older one; the "Away" variant pairs it with the last-touch position.
// Single precision throughout; never reset.
class BallEstimator {
 public:
  BallEstimator();
  ~BallEstimator();

  // Takes one sample from the world state when the ball was seen and the own pose renewed.
  void update();

  Vector3f estimatedVel(float t) const;
  Vector3f estimatedVel4(float t) const;
  Vector3f estimatedVel5(float t) const;
  Vector3f estimatedVelAway(float t) const;
  Vector3f estimatedPos(float t) const;
  Vector3f estimatedPos4(float t) const;
  Vector3f estimatedPos5(float t) const;
  float estimatedTime(float d) const;
  float estimatedTime4(float d) const;
  float estimatedTime5(float d) const;
  Vector3f estimatedFinalPos() const;
  Vector3f estimatedFinalPos4() const;
  Vector3f estimatedFinalPos5() const;
  Vector3f estimatedFinalPosAway() const;
  // True while the base pairing spans a jump of the ball, a step no ball rolls (placed by the referee or a
  // trainer): its estimate is then no estimate of the ball's motion. False without a pairing.
  bool unsettled() const;

  // The sample step itself, given the world-state values update() reads.
  void addSample(const Vector3f& position, float time, double teammateDistance, double opponentDistance);

  int olderIndex;
  int olderIndex4;
  int olderIndex5;
  Vector3f newestPos;
  Vector3f olderPos;
  Vector3f olderPos4;
  Vector3f olderPos5;
  Vector3f awayPos;
  float newestTime;
  float olderTime;
  float olderTime4;
  float olderTime5;
  float awayTime;
  float decay;
  // Newest first.
  static constexpr std::size_t kHistory = 6;
  RingBuffer<Vector3f, kHistory> positions;
  RingBuffer<float, kHistory> times;

 private:
  Vector3f velocityFrom(const Vector3f& p0, float t0) const;
  Vector3f pairingVel(int index, const Vector3f& p0, float t0, float t) const;
  Vector3f posFrom(const Vector3f& u, float t) const;
  float timeFrom(const Vector3f& u, float d) const;
  Vector3f finalFrom(const Vector3f& base, const Vector3f& u) const;
};

#endif
