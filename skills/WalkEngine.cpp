#include "skills/WalkEngine.h"

WalkEngine::WalkEngine(unsigned robotType) : Behavior("WalkEngine") { (void)robotType; }
