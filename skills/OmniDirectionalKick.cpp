#include "skills/OmniDirectionalKick.h"

OmniDirectionalKick::OmniDirectionalKick() : Behavior("OmniDirectionalKick") {}
