#ifndef AGENT_OPTIMISATIONGLOBALS_H
#define AGENT_OPTIMISATIONGLOBALS_H

#include <string>

namespace agent {

// Where the walk-tuning harness puts the ball while the robot is placed, and
// where it places the robot (AgentBeamTeta is the rotation in degrees).
// Zero until the harness starts.
extern double BallBeamX;
extern double BallBeamY;
extern double BallBeamZ;
extern double AgentBeamX;
extern double AgentBeamY;
extern double AgentBeamTeta;

// A random change on the grid of `step` within [-range, range]:
// (d - n/2) * step with n = 2 range / step and d drawn from 0..n.
double ParChange(double range, double step);

// Name of the harness's results file. Throws std::runtime_error when the
// calendar time cannot be converted to UTC.
std::string FileDateTime();

}  // namespace agent

#endif
