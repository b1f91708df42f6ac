#ifndef STRATEGY_RC19FRONTKICKSETPLAY_H
#define STRATEGY_RC19FRONTKICKSETPLAY_H

#include "geometry/Vector.h"
#include "strategy/Setplay.h"

namespace agent {

// The player at the ball kicks forward; four receivers in a line sprint to
// points around the target and the nearest passes on.
class RC19FrontKickSetplay : public Setplay {
 public:
  RC19FrontKickSetplay();

  bool finished() override;
  void reset() override;
  float priority() override;
  void updateBeamPos() override;
  bool execute(TovAgentH& agent) override;

  Vector passTarget{9, 7};
};

}  // namespace agent

#endif
