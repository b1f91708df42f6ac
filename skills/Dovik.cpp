#include "skills/Dovik.h"

Dovik::Dovik() : Behavior("Dovik") {}
