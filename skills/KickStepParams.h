#ifndef SKILLS_KICKSTEPPARAMS_H
#define SKILLS_KICKSTEPPARAMS_H

// Geometry and timing of one walk-kick approach.
struct KickStepParams {
  float kickDistance;   // m, kick point from the ball
  float kickAngle;      // rad, turn of the ball-to-target direction toward the kick point
  float finalYaw;       // rad, yaw of the final footstep
  float finalDuration;  // s
  float period;         // s, every other planned footstep
  float maxStep;        // m, step length the approach is divided by
};

#endif
