#ifndef AGENT_KICKPARAMETERS_H
#define AGENT_KICKPARAMETERS_H

// Additive corrections of a walk-integrated kick; all zeros gives the
// uncorrected kick. Filled in field order from eight configured values.
struct KickParameters {
  float behindDistance = 0;    // m, added to the approach distance behind the ball
  float forwardMin = 0;        // m, added to the lower bound of the forward window
  float forwardMax = 0;        // m, added to the upper bound of the forward window
  float lateralMin = 0;        // m, lower bound of the lateral window
  float lateralMax = 0;        // m, added to the upper bound of the lateral window
  float footOffset = 0;        // m, added to the kicking foot's lateral offset
  float headingTolerance = 0;  // degrees
  float ballDirTolerance = 0;  // degrees
};

#endif
