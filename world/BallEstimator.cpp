#include "world/BallEstimator.h"

#include "geometry/Singleton.h"
#include "world/WorldState.h"

BallEstimator::BallEstimator() : newestPos(0, 0, 0), newestTime(0), olderTime4(0), olderTime5(0) {}

BallEstimator::~BallEstimator() {}

void BallEstimator::update() {
  WorldState& ws = Singleton<WorldState>::getInstance();
  if (ws.ball) newestPos = ws.ball->position;
  newestTime = ws.clockTime;
}

Vector3f BallEstimator::estimatedVel(float) { return Vector3f(0, 0, 0); }

Vector3f BallEstimator::estimatedFinalPos() { return newestPos; }

Vector3f BallEstimator::estimatedFinalPos4() { return newestPos; }

Vector3f BallEstimator::estimatedFinalPos5() { return newestPos; }

float BallEstimator::estimatedTime(float) { return 100000; }
