/*
 * Runs a fixed number of owned sub-behaviours in sequence, moving on when the current one has
 * finished.
 */
#include "skills/ComposedBehavior.h"

#include <new>

namespace {

std::size_t checkedCount(int count) {
  // Converted to size_t, a negative count would become a huge array size.
  if (count < 0) throw std::bad_array_new_length();
  return static_cast<std::size_t>(count);
}

}  // namespace

ComposedBehavior::ComposedBehavior(const std::string& name, int count)
    : Behavior(name),
      subBehaviors(new Behavior*[checkedCount(count)]()),
      started(new bool[checkedCount(count)]()),
      count(count) {}

ComposedBehavior::~ComposedBehavior() {
  for (int i = 0; i < count; ++i) delete subBehaviors[i];
}

void ComposedBehavior::assignSubBehavior(Behavior* behavior, int position) {
  // The behaviour is not taken over for a position out of range.
  if (position < 0 || position >= count) return;
  if (subBehaviors[position] != behavior) delete subBehaviors[position];
  subBehaviors[position] = behavior;
  // A replacement starts from its beginning.
  started[position] = false;
}

// Each call does one thing: start, advance or execute. A change of sub-behaviour therefore spends
// one call advancing and the next on init().
void ComposedBehavior::execute() {
  if (finished()) return;
  Behavior* b = subBehaviors[current];
  if (b == nullptr) return;
  if (!started[current]) {
    b->init();
    started[current] = true;
  } else if (b->finished()) {
    ++current;
  } else {
    b->execute();
  }
}
