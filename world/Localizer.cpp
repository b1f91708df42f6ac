#include "world/Localizer.h"

Localizer::Localizer() : position(0, 0, 0), fieldToHead(), headToField(), valid(false) {}

Localizer::~Localizer() {}

float Localizer::confidence() { return 0; }

bool Localizer::determineRefXXYYZZ() { return false; }

void Localizer::run() {
  valid = false;
  if (!determineRefXXYYZZ()) return;
  valid = true;
  fieldToHead = headToField.transpose();
}
