#ifndef AGENT_MIDLEVELSKILLS_H
#define AGENT_MIDLEVELSKILLS_H

// STAND-IN, replaced by "Older movement: dribbling planner, walk-to-point
// controllers, older walking calls, optimisation harness".
// Only the remembered predictions with their start values; no controllers yet.
class MidLevelSkills {
 public:
  MidLevelSkills() = default;
  virtual ~MidLevelSkills() {}

  double predictedTimeSideRight = 0;
  double predictedTimeSideLeft = 0;
  double predictedTimeBack = 0;
  double predictedTimeForward = 0;
  double chosenWalkTime = 10000000;
  int chosenWalk = 0;
};

#endif
