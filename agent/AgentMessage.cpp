/*
 * Gives a new message zero positions and a pass player of -1, and limits pass targets using the
 * shared world state, whose game conditions must exist by then.
 */
#include "agent/AgentMessage.h"

#include <algorithm>

#include "geometry/Singleton.h"
#include "world/WorldState.h"

AgentMessage::AgentMessage(int type)
    : msgType(type),
      selfPosition(0, 0, 0),
      ballPosition(0, 0, 0),
      ballVelocity(0, 0, 0),
      playersInfo(),
      passPlayer(-1),
      passPosition(0, 0, CARTESIAN) {}

void AgentMessage::setPassPosition(Vector p) {
  const GameConditions* gc = Singleton<WorldState>::getInstance().gameConditions;
  // A 30 m pitch gives 14.9, so x = 20 is stored as 14.9.
  const float hx = gc->length / 2 - 0.1f;
  const float hy = gc->width / 2 - 0.1f;
  passPosition = Vector(std::min(std::max(p.x, -hx), hx), std::min(std::max(p.y, -hy), hy), CARTESIAN);
}
