#include "skills/goalieSave.h"

goalieSave::goalieSave() : Behavior("goalieSave") {}
