#include "world/Field.h"

#include <iostream>

#include "geometry/Singleton.h"
#include "world/WorldState.h"

sSeenLandmark Field::list_8_landmarks::list[8];

namespace {
WorldState* world = nullptr;

// Taking the singleton here is what builds the world state, with its defaults, before main.
struct StartUp {
  StartUp() {
    world = &Singleton<WorldState>::getInstance();
    for (sSeenLandmark& l : Field::list_8_landmarks::list) {
      l.seen = false;
      l.polar = Vector3f(0, 0, 0);
      l.cartesian = Vector3f(0, 0, 0);
    }
  }
};
const StartUp startUp;
}  // namespace

WorldState* Field::worldState() { return world; }
