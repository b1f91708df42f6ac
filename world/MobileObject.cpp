#include "world/MobileObject.h"

MobileObject::MobileObject()
    : WorldObject(),
      velocity(0, 0, 0),
      acceleration(0, 0, 0),
      confidence(0),
      lastUpdateCycle(0),
      previousRelativePosition(0, 0, 0),
      previousPosition(0, 0, 0) {
  // LOGGER DRAW: "confidence reseted!!!" in "Red" at (0, 2), level 30. Added together with the
  // logger stand-in by "Server link, effector commands, program entry and cycle loop".
}

MobileObject::~MobileObject() {}
