#ifndef TOOLS_RUNNER_BALLTRAVEL_H
#define TOOLS_RUNNER_BALLTRAVEL_H

// How far the believed ball has gone since the kick trial's start. The start is where the ball
// was last seen while the placed ball settles, or, when it was not seen then, at its first
// sighting after: a ball first seen after the settle time otherwise counts its jump from the old
// belief as travel, and a trial that never touched it would report a kick. A trainer placement the
// server applies after the settle time shows as a jump no kicked ball makes between two sightings;
// the start moves to the placed ball then.
class BallTravel {
 public:
  // One perception: seconds since the trial's start, whether the ball was in it, its believed
  // position on the field.
  void observe(float elapsed, bool seen, float x, float y);
  // Metres from the start; 0 until a start is known.
  float distance() const { return distance_; }

  static constexpr float kSettleSeconds = 1.0f;
  // Our kicks launch the ball at under 6 m/s; the slack covers the belief's own jitter.
  static constexpr float kMaxBallSpeed = 10.0f;
  static constexpr float kJumpSlack = 1.5f;

 private:
  bool started_ = false;
  float startX_ = 0, startY_ = 0;
  float lastSeenAt_ = 0, lastX_ = 0, lastY_ = 0;
  float distance_ = 0;
};

#endif
