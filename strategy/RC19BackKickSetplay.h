#ifndef STRATEGY_RC19BACKKICKSETPLAY_H
#define STRATEGY_RC19BACKKICKSETPLAY_H

#include "geometry/Vector.h"
#include "strategy/Setplay.h"

namespace agent {

// The player at the ball kicks forward to a point deep in the opponent half;
// four receivers turn toward it and run there with the sprint-and-rotate
// skill. The wide receivers pick their lane before the kick-off.
class RC19BackKickSetplay : public Setplay {
 public:
  RC19BackKickSetplay();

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
