/*
 * Keeps an inner behaviour running by the world clock, starting it afresh whenever it ends before
 * the time is up.
 */
#include "skills/TimedBehavior.h"

#include "world/WorldState.h"

TimedBehavior::TimedBehavior(const std::string& name, Behavior* inner, WorldState* world, float duration)
    : Behavior(name), inner(inner), world(world), duration(duration) {}

void TimedBehavior::init() {
  start = world->clockTime;
  startTime = start;
  if (inner != nullptr) inner->init();
}

bool TimedBehavior::finished() {
  if (inner == nullptr) return true;
  return world->clockTime - start >= duration && inner->finished();
}

void TimedBehavior::execute() {
  // Also covers a null inner, which finished() reports as done.
  if (finished()) return;
  if (inner->finished()) inner->init();
  inner->execute();
}
