#include "skills/WalkTo.h"

WalkTo::WalkTo() : Behavior("WalkTo") {}
