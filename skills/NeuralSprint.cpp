#include "skills/NeuralSprint.h"

NeuralSprint::NeuralSprint(const std::string& prefix) : Behavior("NeuralSprint") { (void)prefix; }
