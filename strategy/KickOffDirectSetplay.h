#ifndef STRATEGY_KICKOFFDIRECTSETPLAY_H
#define STRATEGY_KICKOFFDIRECTSETPLAY_H

#include "strategy/Setplay.h"

namespace agent {

// Back-pass from the ball to a shooter behind it; two blockers.
class KickOffDirectSetplay : public Setplay {
 public:
  KickOffDirectSetplay();

  bool finished() override;
  void reset() override;
  float priority() override;
  bool execute(TovAgentH& agent) override;
};

}  // namespace agent

#endif
