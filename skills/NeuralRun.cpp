#include "skills/NeuralRun.h"

NeuralRun::NeuralRun(const std::string& prefix) : Behavior("NeuralRun") { (void)prefix; }
