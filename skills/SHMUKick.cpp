#include "skills/SHMUKick.h"

SHMUKick::SHMUKick() : Behavior("SHMUKick") {}
