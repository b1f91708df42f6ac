#ifndef SKILLS_JOINTSPEEDLIMITS_H
#define SKILLS_JOINTSPEEDLIMITS_H

// Limits the motion generators put on the joint speeds they command, in radians per second.
// Two values on purpose: each generator keeps the one it was built with.
struct JointSpeedLimits {
  // Walks, kicks and foot poses: far above what the server carries out, so it only stops
  // runaway values.
  static constexpr double kCommand = 16.1395447;
  // The server's own clamp (about 6.14 rad/s): oscillator walks and the SHMU kick stay within it.
  static constexpr double kServer = 6.1395447;

  JointSpeedLimits() = delete;
};

#endif
