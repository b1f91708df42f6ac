/*
 * Starts a pitch at 30 by 20 with a 2.1 by 0.8 goal.
 */
#include "world/GameConditions.h"

GameConditions::GameConditions() : length(30), width(20), goalWidth(2.1f), goalHeight(0.8f) {}

GameConditions::~GameConditions() {}
