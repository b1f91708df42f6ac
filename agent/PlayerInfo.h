#ifndef AGENT_PLAYERINFO_H
#define AGENT_PLAYERINFO_H

#include "geometry/Vector3f.h"

// One player entry of a team say message.
struct PlayerInfo {
  int id = 0;          // uniform number - 1
  int team = 0;        // 0 a team-mate of the sender, 1 an opponent
  int confidence = 0;  // 0..7
  Vector3f position;   // z carries one bit
};

#endif
