#include "skills/RunningZMP.h"

RunningZMP::RunningZMP() : Behavior("RunningZMP") {}
