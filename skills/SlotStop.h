#ifndef SKILLS_SLOTSTOP_H
#define SKILLS_SLOTSTOP_H

#include "skills/SlotBehavior.h"

// Holds the pose for a while: one slot without moves, so joint control keeps
// driving the targets it already has.
class SlotStop : public SlotBehavior {
 public:
  explicit SlotStop(float duration);
  ~SlotStop() override;
};

#endif
