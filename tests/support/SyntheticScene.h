#ifndef TESTS_SUPPORT_SYNTHETICSCENE_H
#define TESTS_SUPPORT_SYNTHETICSCENE_H

#include <random>
#include <string>

#include "geometry/Vector3f.h"

// A perception message as the server would send it for a head pose on the pitch (pitch frame:
// the world state's landmark table after its side was set). The camera sees 120 x 120 degrees;
// landmarks and the pitch table's segments inside the view are reported in polar form with the
// server's vision noise, rounded to 0.01. The visible stretches of a segment become "L" entries.
struct HeadPose {
  Vector3f position;  // pitch frame, metres
  float yaw;          // degrees, heading of the camera axis on the ground
  float pitch;        // degrees, positive looks down
  float roll;         // degrees
};

class SyntheticScene {
 public:
  explicit SyntheticScene(unsigned seed = 1) : rng(seed) {}

  // A head-frame point for a pitch-frame point under the pose.
  static Vector3f toHead(const HeadPose& pose, const Vector3f& p);

  // The "See" entry alone, and a whole message with time, game state and (optionally) the
  // team side. noise = false leaves the exact polar values, still rounded.
  std::string see(const HeadPose& pose, bool noise = true);
  std::string message(const HeadPose& pose, float time, const std::string& side, bool noise = true);

  bool withLandmarks = true;
  bool withLines = true;
  // Points tried along each segment to find its visible stretches.
  int lineSamples = 2000;

 private:
  std::string polar(const Vector3f& head, bool noise);
  std::mt19937 rng;
};

#endif
