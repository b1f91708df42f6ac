/*
 * Starts an object at the origin of both frames, unseen.
 */
#include "world/WorldObject.h"

WorldObject::WorldObject() : position(0, 0, 0), relativePosition(0, 0, 0), seen(false) {}

WorldObject::~WorldObject() {}
