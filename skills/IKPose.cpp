#include "skills/IKPose.h"

IKPose::IKPose() : Behavior("IKPose") {}
