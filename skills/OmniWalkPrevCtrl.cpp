#include "skills/OmniWalkPrevCtrl.h"

OmniWalkPrevCtrl::OmniWalkPrevCtrl() : Behavior("OmniWalkPrevCtrl") {}
