#ifndef STRATEGY_RC21FRONTKICKSETPLAY_H
#define STRATEGY_RC21FRONTKICKSETPLAY_H

#include "geometry/Vector.h"
#include "strategy/Setplay.h"

namespace agent {

// The forward kick of 2019 with a target further up the field; the receivers
// set off when they see the kicker lift its right foot, and leave the set play
// when they see the ball gone forward without it.
class RC21FrontKickSetplay : public Setplay {
 public:
  RC21FrontKickSetplay();

  bool finished() override;
  void reset() override;
  float priority() override;
  void updateBeamPos() override;
  bool execute(TovAgentH& agent) override;

  Vector passTarget;
  // Targets of participants 8, 9, 10 and 11.
  Vector receiverTargets[4];
  bool started = false;
};

}  // namespace agent

#endif
