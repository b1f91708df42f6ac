#ifndef STRATEGY_KICKOFFKELBRICA2017V3SETPLAY_H
#define STRATEGY_KICKOFFKELBRICA2017V3SETPLAY_H

#include "strategy/Setplay.h"

namespace agent {

// Side pass to a receiver on the left wing who shoots, aimed at the receiver's current position.
class KickOffKelbrica2017v3Setplay : public Setplay {
 public:
  KickOffKelbrica2017v3Setplay();

  bool finished() override;
  void reset() override;
  float priority() override;
  void updateBeamPos() override;
  bool execute(TovAgentH& agent) override;

  // The pass point; moved before each kick-off by the pass-point search and
  // kept across kick-offs.
  float passX = -1;
  float passY = 8.5f;
};

}  // namespace agent

#endif
