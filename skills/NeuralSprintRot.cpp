#include "skills/NeuralSprintRot.h"

NeuralSprintRot::NeuralSprintRot() : Behavior("NeuralSprintRot") {}
