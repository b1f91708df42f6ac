/*
 * Starts a player at the origin, marked as having no information.
 */
#include "world/HighLevelPlayerInfo.h"

HighLevelPlayerInfo::HighLevelPlayerInfo(int id) : id(id), position(0, 0, 0), confidence(-1) {}

HighLevelPlayerInfo::~HighLevelPlayerInfo() {}
