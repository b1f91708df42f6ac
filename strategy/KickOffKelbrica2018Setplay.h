#ifndef STRATEGY_KICKOFFKELBRICA2018SETPLAY_H
#define STRATEGY_KICKOFFKELBRICA2018SETPLAY_H

#include "strategy/Setplay.h"

namespace agent {

// Side pass to a fixed point on the left wing; the receiver stands just
// behind it.
class KickOffKelbrica2018Setplay : public Setplay {
 public:
  KickOffKelbrica2018Setplay();

  bool finished() override;
  void reset() override;
  float priority() override;
  bool execute(TovAgentH& agent) override;

  float passX = 0.5f;
  float passY = 5.5f;
};

}  // namespace agent

#endif
