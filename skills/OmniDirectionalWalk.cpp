#include "skills/OmniDirectionalWalk.h"

OmniDirectionalWalk::OmniDirectionalWalk() : Behavior("OmniDirectionalWalk") {}
