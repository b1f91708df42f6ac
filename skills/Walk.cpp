#include "skills/Walk.h"

Walk::Walk() : Behavior("Walk") {}
