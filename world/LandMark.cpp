/*
 * Builds a landmark from its id alone; the name starts empty.
 */
#include "world/LandMark.h"

LandMark::LandMark(int id) : WorldObject(), id(id), name() {}

LandMark::~LandMark() {}
