#ifndef TOOLS_NETDATA_BALLDATA_H
#define TOOLS_NETDATA_BALLDATA_H

#include <cstdint>
#include <vector>

// Synthetic training and test data of the ball predictor networks: simulated balls
// seen by a standing observer through a noisy camera, the sightings kept by the
// ball predictor's history rules and turned into its network inputs.
namespace balldata {

struct Sample {
  int n;             // stored sightings, 3..10
  float input[31];   // k, then (x - ownX, y - ownY, z) per sighting, oldest first
  float target[3];   // true ball k * 0.06 s after the newest sighting, relative to the observer
  bool rolling;      // the ball stayed on the ground the whole time
};

struct Options {
  uint32_t seed = 1;
  int trajectories = 1000;
  bool noisy = true;           // vision noise, localisation error, rounding, missed frames
  int samplesPerSighting = 2;  // one k from 0..30 and one from 0..100
};

std::vector<Sample> generate(const Options& options);

}  // namespace balldata

#endif
