#ifndef STRATEGY_SETPLAYCONFIGURATION_H
#define STRATEGY_SETPLAYCONFIGURATION_H

// STAND-IN, replaced by "Kick-off set plays in play, set-play configuration and reward".
// Only the name of the set play that an outside optimiser tunes.

#include <string>

class SetplayConfiguration {
 public:
  static void setHighLevelSkillToOptimize(const std::string& name) { highLevelSkillToOptimize = name; }

  // Empty when no set play is being optimised.
  static std::string highLevelSkillToOptimize;
};

#endif
