#ifndef STRATEGY_RC21DYNAMICKICKSETPLAY_H
#define STRATEGY_RC21DYNAMICKICKSETPLAY_H

#include "geometry/Vector.h"
#include "strategy/Setplay.h"

namespace agent {

// Five receivers with a target each; the player at the ball passes to the
// safest target, and receivers whose side the ball does not come to stay.
class RC21DynamicKickSetplay : public Setplay {
 public:
  RC21DynamicKickSetplay();

  bool finished() override;
  void reset() override;
  float priority() override;
  void updateBeamPos() override;
  bool execute(TovAgentH& agent) override;

  // A receiver's run point beside its target, pushed out toward the wing.
  static Vector aimPoint(Vector target);

  Vector passTarget;
  // Targets of participants 7, 8, 9, 10 and 11.
  Vector receiverTargets[5];
  bool started = false;
  bool otherSide = false;
};

}  // namespace agent

#endif
