#include "skills/TFSWalk.h"

TFSWalk::TFSWalk() : Behavior("TFSWalk") {}
