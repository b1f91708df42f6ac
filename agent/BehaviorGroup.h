#pragma once

#include <initializer_list>

#include "skills/Behavior.h"

namespace agent {

// Whether b is one of the group; no behaviour is in any group.
inline bool among(const Behavior* b, std::initializer_list<const Behavior*> group) {
  if (b == nullptr) return false;
  for (const Behavior* g : group)
    if (g == b) return true;
  return false;
}

}  // namespace agent
