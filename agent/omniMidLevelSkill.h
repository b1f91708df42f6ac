#ifndef AGENT_OMNIMIDLEVELSKILL_H
#define AGENT_OMNIMIDLEVELSKILL_H

// STAND-IN, replaced by "Moving: obstacle-avoiding path planner, walking to a
// target, strategic running, sprinting". Built by the agent; plans nothing yet.
class omniMidLevelSkill {
 public:
  omniMidLevelSkill() = default;
};

#endif
