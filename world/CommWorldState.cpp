/*
 * Empty bodies: the class adds no state of its own.
 */
#include "world/CommWorldState.h"

CommWorldState::CommWorldState() {}

CommWorldState::~CommWorldState() {}
