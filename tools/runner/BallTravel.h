#ifndef TOOLS_RUNNER_BALLTRAVEL_H
#define TOOLS_RUNNER_BALLTRAVEL_H

// How far the believed ball has gone since the kick trial's start. The start is where the ball
// was last seen while the placed ball settles, or, when it was not seen then, at its first
// sighting after: a ball first seen after the settle time otherwise counts its jump from the old
// belief as travel, and a trial that never touched it would report a kick.
class BallTravel {
 public:
  // One perception: seconds since the trial's start, whether the ball was in it, its believed
  // position on the field.
  void observe(float elapsed, bool seen, float x, float y);
  // Metres from the start; 0 until a start is known.
  float distance() const { return distance_; }

  static constexpr float kSettleSeconds = 1.0f;

 private:
  bool started_ = false;
  float startX_ = 0, startY_ = 0;
  float distance_ = 0;
};

#endif
