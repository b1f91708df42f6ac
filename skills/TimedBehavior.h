#ifndef SKILLS_TIMEDBEHAVIOR_H
#define SKILLS_TIMEDBEHAVIOR_H

#include <string>

#include "skills/Behavior.h"

class WorldState;

// Repeats its inner behaviour until the duration has passed; it ends when the
// inner behaviour next finishes after that. Owns nothing.
class TimedBehavior : public Behavior {
 public:
  TimedBehavior(const std::string& name, Behavior* inner, WorldState* world, float duration);

  void init() override;
  void execute() override;
  bool finished() override;

  Behavior* getInner() const { return inner; }
  float getDuration() const { return duration; }

 private:
  Behavior* inner;
  WorldState* world;
  float start = 0;
  float duration;
};

#endif
