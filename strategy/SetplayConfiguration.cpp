#include "strategy/SetplayConfiguration.h"

std::string SetplayConfiguration::highLevelSkillToOptimize;
