#ifndef STRATEGY_KICKOFFKELBRICA2016SETPLAY_H
#define STRATEGY_KICKOFFKELBRICA2016SETPLAY_H

#include "strategy/Setplay.h"

namespace agent {

// Back-pass and shot while two runners go forward on timers.
class KickOffKelbrica2016Setplay : public Setplay {
 public:
  KickOffKelbrica2016Setplay();

  bool finished() override;
  void reset() override;
  float priority() override;
  bool execute(TovAgentH& agent) override;
};

}  // namespace agent

#endif
