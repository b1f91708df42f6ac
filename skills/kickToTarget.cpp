#include "skills/kickToTarget.h"

kickToTarget::kickToTarget() : Behavior("kickToTarget") {}
