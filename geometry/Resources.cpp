/*
 * Starts the shared data pointer at RESOURCES, by address only, so static initialization order
 * does not matter.
 */
#include "geometry/Resources.h"

namespace agent {
const ResourceMap* res = &RESOURCES;
}
