/*
 * Leaves the fields at BodyObject's defaults for derived sensors to fill.
 */
#include "physics/Perceptor.h"

Perceptor::Perceptor() {}
