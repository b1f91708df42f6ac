#include "skills/GaitGenerator.h"
