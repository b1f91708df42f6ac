#ifndef STRATEGY_KICKOFFTOGOALSETPLAY_H
#define STRATEGY_KICKOFFTOGOALSETPLAY_H

#include "agent/KickParameters.h"
#include "geometry/Vector.h"
#include "strategy/Setplay.h"
#include "strategy/SetplayConfiguration.h"

namespace agent {

// Back-pass and shot whose positions and kick corrections come from the
// "passAndKick" set-play configuration, so that an outside optimiser can tune
// them.
class KickOffToGoalSetplay : public Setplay {
 public:
  KickOffToGoalSetplay();

  bool finished() override;
  void reset() override;
  float priority() override;
  void updateBeamPos() override;
  bool execute(TovAgentH& agent) override;

  SetplayConfiguration configuration{"passAndKick"};
  Vector passerPosition;
  Vector kickerPosition;
  Vector ballPassOffset;
  Vector ballKickOffset;
  KickParameters passerKick;
  KickParameters kickerKick;
};

}  // namespace agent

#endif
