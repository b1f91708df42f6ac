#ifndef STRATEGY_KICKOFFKELBRICA2016VSETPLAY_H
#define STRATEGY_KICKOFFKELBRICA2016VSETPLAY_H

#include "strategy/Setplay.h"

namespace agent {

// Back-pass and shot with runners; a fifth participant stands by.
class KickOffKelbrica2016VSetplay : public Setplay {
 public:
  KickOffKelbrica2016VSetplay();

  bool finished() override;
  void reset() override;
  float priority() override;
  bool execute(TovAgentH& agent) override;
};

}  // namespace agent

#endif
