#include "skills/ForwardKick.h"

float ForwardKick::kickDelta = 0.0f;
