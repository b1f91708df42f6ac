/*
 * Estimates the ball's motion from timed sightings, assuming its speed decays exponentially.
 * update feeds addSample, which pairs the newest sample with three older ones and remembers the
 * last one taken near a player. velocityFrom turns a pairing into the speed at the newest sample,
 * and the position, time and rest-point estimates build on that speed. Times passed to the
 * estimates count from the newest sample, not from the current clock.
 */
#include "world/BallEstimator.h"

#include <cmath>

#include "geometry/Singleton.h"
#include "world/WorldState.h"

namespace {
// Least ages in seconds of the three older samples. A longer gap dampens position noise but is
// slower to show a change of speed.
const double kGap[3] = {0.15, 0.21, 0.27};
const double kTouchDistance = 0.3;
// Faster than any kick sends the ball (the hardest shots measured start near 25 m/s).
const float kJumpSpeed = 40.0f;
}  // namespace

BallEstimator::BallEstimator()
    : olderIndex(0),
      olderIndex4(0),
      olderIndex5(0),
      newestTime(0),
      olderTime(0),
      olderTime4(0),
      olderTime5(0),
      awayTime(0),
      decay(-1.05719f) {}

BallEstimator::~BallEstimator() {}

void BallEstimator::update() {
  const WorldState& ws = Singleton<WorldState>::getInstance();
  // A sample needs a seen ball and an own player record updated in this very cycle; otherwise the
  // history stays as it is.
  if (!ws.ball || !ws.ball->seen || !ws.me || ws.me->lastUpdateCycle != ws.cycle) return;
  addSample(ws.ballSeenPosition, ws.clockTime, ws.closestToBallDistance[0], ws.closestToBallDistance[1]);
}

void BallEstimator::addSample(const Vector3f& p, float time, double teammateDistance, double opponentDistance) {
  // A non-finite sample would poison every pairing it takes part in.
  if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z) || !std::isfinite(time)) return;
  // Both deques shrink and grow together, so one index names the position and time of the same
  // sample.
  if (positions.size() >= kHistory) {
    positions.pop_back();
    times.pop_back();
  }
  positions.push_front(p);
  times.push_front(time);
  newestPos = p;
  newestTime = time;
  // Index 0 is the newest sample itself and so can mean "no partner". The old partner positions
  // may stay behind, because pairingVel checks the index first.
  olderIndex = olderIndex4 = olderIndex5 = 0;

  int* index[3] = {&olderIndex, &olderIndex4, &olderIndex5};
  Vector3f* pos[3] = {&olderPos, &olderPos4, &olderPos5};
  float* tim[3] = {&olderTime, &olderTime4, &olderTime5};
  const int n = static_cast<int>(positions.size());
  for (int i = 1; i < n; ++i) {
    const float gap = newestTime - times[i];
    for (int k = 0; k < 3; ++k) {
      // The first sample old enough wins, which is the youngest that qualifies. With samples 0.04
      // s apart the three partners are 4, 6 and 7 steps back (0.16, 0.24 and 0.28 s).
      if (*index[k] != 0) continue;
      if (static_cast<double>(gap) > kGap[k]) {
        *pos[k] = positions[i];
        *tim[k] = times[i];
        *index[k] = i;
      }
    }
  }

  // Overwritten as long as a player is within 0.3 of the ball, so once it rolls free this keeps
  // the last sample near a player.
  if (teammateDistance < kTouchDistance || opponentDistance < kTouchDistance) {
    awayPos = newestPos;
    awayTime = newestTime;
  }
}

// Solves the decay law for the speed at the end of the interval, which is lower than the mean
// speed. For 0.5 m in 0.2 s the mean is 2.5 m/s, e is 1.235 and the result 0.5 * 1.057 / 0.235,
// about 2.245 m/s. The times must differ, or D is zero.
Vector3f BallEstimator::velocityFrom(const Vector3f& p0, float t0) const {
  const float D = newestTime - t0;
  const float a = -decay;
  const float e = expf(a * D);
  const float factor = a / (e - 1) * D;
  Vector3f u = ((newestPos - p0) / D) * factor;
  u.z = 0;
  return u;
}

// Without a partner the ball counts as at rest. Otherwise the speed fades with t, to half after
// about 0.66 s.
Vector3f BallEstimator::pairingVel(int index, const Vector3f& p0, float t0, float t) const {
  if (index == 0) return Vector3f(0, 0, 0);
  return velocityFrom(p0, t0) * expf(decay * t);
}

// Integrates the decaying speed from the newest sample: t = 0 gives newestPos, and a large t
// approaches finalFrom. Height is held at the newest value.
Vector3f BallEstimator::posFrom(const Vector3f& u, float t) const {
  const Vector3f r = newestPos + (u / decay) * expf(decay * t) - u / decay;
  return Vector3f(r.x, r.y, newestPos.z);
}

float BallEstimator::timeFrom(const Vector3f& u, float d) const {
  // Zero distance takes no time, also for a ball at rest (the formula would give 0/0).
  if (d == 0) return 0;
  const float L = u.length();
  const float x = 1 + d / (L / decay);
  // Negative x means the ball stops short of d, as its whole reach is L / -decay. A ball at rest
  // lands here too for a positive d, since the division gives minus infinity.
  if (x < 0) return 100000;
  return logf(x) / decay;
}

Vector3f BallEstimator::finalFrom(const Vector3f& base, const Vector3f& u) const {
  // decay is negative, so this adds the remaining roll: at 2.245 m/s about 2.12 m beyond base.
  const Vector3f r = base - u / decay;
  return Vector3f(r.x, r.y, newestPos.z);
}

Vector3f BallEstimator::estimatedVel(float t) const { return pairingVel(olderIndex, olderPos, olderTime, t); }
Vector3f BallEstimator::estimatedVel4(float t) const { return pairingVel(olderIndex4, olderPos4, olderTime4, t); }
Vector3f BallEstimator::estimatedVel5(float t) const { return pairingVel(olderIndex5, olderPos5, olderTime5, t); }

Vector3f BallEstimator::estimatedVelAway(float t) const {
  // Zero before the first touch, and also while the newest sample is itself a touch, where the
  // interval would be zero.
  if (awayTime == 0 || awayTime == newestTime) return Vector3f(0, 0, 0);
  return velocityFrom(awayPos, awayTime) * expf(decay * t);
}

Vector3f BallEstimator::estimatedPos(float t) const { return posFrom(estimatedVel(0), t); }
Vector3f BallEstimator::estimatedPos4(float t) const { return posFrom(estimatedVel4(0), t); }
Vector3f BallEstimator::estimatedPos5(float t) const { return posFrom(estimatedVel5(0), t); }

float BallEstimator::estimatedTime(float d) const { return timeFrom(estimatedVel(0), d); }
float BallEstimator::estimatedTime4(float d) const { return timeFrom(estimatedVel4(0), d); }
float BallEstimator::estimatedTime5(float d) const { return timeFrom(estimatedVel5(0), d); }

Vector3f BallEstimator::estimatedFinalPos() const { return finalFrom(newestPos, estimatedVel(0)); }
Vector3f BallEstimator::estimatedFinalPos4() const { return finalFrom(newestPos, estimatedVel4(0)); }
Vector3f BallEstimator::estimatedFinalPos5() const { return finalFrom(newestPos, estimatedVel5(0)); }

Vector3f BallEstimator::estimatedFinalPosAway() const {
  const WorldState& ws = Singleton<WorldState>::getInstance();
  // Starts from the world state's ball position, unlike the other rest points, which start from
  // the newest sample.
  return finalFrom(Vector3f(ws.ballPosition), estimatedVelAway(0));
}

// Tells whether the samples spanned by estimatedVel's pairing contain a jump too fast for a
// rolling or kicked ball. Without a partner there is nothing to judge and the answer is false.
bool BallEstimator::unsettled() const {
  const int n = olderIndex;
  if (n <= 0 || n >= static_cast<int>(positions.size())) return false;
  for (int i = 0; i < n; ++i) {
    const float dt = times[i] - times[i + 1];
    // Only the horizontal step counts. Over 0.04 s anything from 40 * 0.04 = 1.6 m up is a jump.
    const Vector3f d = positions[i] - positions[i + 1];
    // Samples share a time only if fed so; a step of no time is a jump too.
    if (!(Vector3f(d.x, d.y, 0).length() < kJumpSpeed * dt)) return true;
  }
  return false;
}
