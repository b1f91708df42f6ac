#ifndef STRATEGY_KICKOFFKELBRICA2017SETPLAY_H
#define STRATEGY_KICKOFFKELBRICA2017SETPLAY_H

#include "strategy/Setplay.h"

namespace agent {

// Back-pass and shot with runners up the left wing; never selected.
class KickOffKelbrica2017Setplay : public Setplay {
 public:
  KickOffKelbrica2017Setplay();

  bool finished() override;
  void reset() override;
  float priority() override;
  bool execute(TovAgentH& agent) override;
};

}  // namespace agent

#endif
