#include "world/NewBallEstimator.h"

NewBallEstimator::NewBallEstimator() {}

NewBallEstimator::~NewBallEstimator() {}

void NewBallEstimator::update() {}
