#include "world/Field.h"

#include "geometry/Singleton.h"
#include "world/WorldState.h"

namespace {
// The world state must exist, with its defaults, before the program's entry runs.
WorldState& worldStateBeforeMain = Singleton<WorldState>::getInstance();
}  // namespace
