/*
 * Starts a moving object with zero motion, zero confidence and no past positions, and logs a red
 * text at each construction.
 */
#include "world/MobileObject.h"

#include "debug/Logger.h"
#include "geometry/Singleton.h"

MobileObject::MobileObject()
    : WorldObject(),
      velocity(0, 0, 0),
      acceleration(0, 0, 0),
      confidence(0),
      lastUpdateCycle(0),
      previousRelativePosition(0, 0, 0),
      previousPosition(0, 0, 0) {
  Singleton<Logger>::getInstance().LogDrawTextN(30, 0, 2, "confidence reseted!!!", "Red");
}

MobileObject::~MobileObject() {}
