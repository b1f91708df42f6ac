#ifndef STRATEGY_BLOCKSETPLAY_H
#define STRATEGY_BLOCKSETPLAY_H

#include "strategy/Setplay.h"

class Player;

namespace agent {

// Marking: up to three participants each follow one of the opponents 1 to 3
// standing near the centre, 1 m on the own-goal side of it.
class BlockSetplay : public Setplay {
 public:
  BlockSetplay();

  bool finished() override;
  void reset() override;
  float priority() override;
  void updateBeamPos() override;
  Vector3f getBeamPos(int unum) override;
  bool execute(TovAgentH& agent) override;

  // The opponent to follow; chosen by getBeamPos, kept by reset().
  Player* blockTarget = nullptr;
};

}  // namespace agent

#endif
