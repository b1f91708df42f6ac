/*
 * Adds no set-up of its own to that of BallAndTeamsView.
 */
#include "world/HighLevelWorldState.h"

HighLevelWorldState::HighLevelWorldState() {}

HighLevelWorldState::~HighLevelWorldState() {}
