#ifndef AGENT_OMNIMIDLEVELSKILL_H
#define AGENT_OMNIMIDLEVELSKILL_H

#include "geometry/Circle.h"
#include "geometry/Vector.h"

// STAND-IN, replaced by "Moving: obstacle-avoiding path planner, walking to a
// target, strategic running, sprinting". Built by the agent; plans nothing yet.
class omniMidLevelSkill {
 public:
  omniMidLevelSkill() = default;

  // Plans nothing yet: the next walk point is the target itself.
  Vector pathPlanningtotarget(Vector target, float /*direction*/, float /*planArg*/, bool /*flagA*/,
                              bool /*flagB*/, bool /*flagC*/, Circle /*extra*/) {
    return target;
  }
};

#endif
