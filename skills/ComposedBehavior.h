#ifndef SKILLS_COMPOSEDBEHAVIOR_H
#define SKILLS_COMPOSEDBEHAVIOR_H

#include <memory>
#include <string>

#include "skills/Behavior.h"

// Plays a fixed number of owned sub-behaviours once, one after another: one
// cycle for each one's init, its run until finished, one cycle to move on.
class ComposedBehavior : public Behavior {
 public:
  // A negative count throws std::bad_array_new_length.
  ComposedBehavior(const std::string& name, int count);
  ~ComposedBehavior() override;
  ComposedBehavior(const ComposedBehavior&) = delete;
  ComposedBehavior& operator=(const ComposedBehavior&) = delete;

  // Takes ownership for 0 <= position < count; the caller keeps it otherwise.
  void assignSubBehavior(Behavior* behavior, int position);

  void init() override {}
  void execute() override;
  bool finished() override { return current >= count; }

  int getCurrent() const { return current; }

 private:
  std::unique_ptr<Behavior* []> subBehaviors;
  std::unique_ptr<bool[]> started;
  int current = 0;
  int count;
};

#endif
