#include "geometry/Resources.h"

namespace agent {
const ResourceMap* const res = &RESOURCES;
}
