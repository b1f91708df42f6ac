/*
 * Declares a kick-off set play that gives the Setplay base its own ending test, reset, priority
 * and per-cycle step.
 */
#ifndef STRATEGY_KICKOFFROBOCUP2018SETPLAY_H
#define STRATEGY_KICKOFFROBOCUP2018SETPLAY_H

#include "strategy/Setplay.h"

namespace agent {

// Back-pass and shot; six blockers.
class KickOffRoboCup2018Setplay : public Setplay {
 public:
  KickOffRoboCup2018Setplay();

  bool finished() override;
  void reset() override;
  float priority() override;
  bool execute(TovAgentH& agent) override;
};

}  // namespace agent

#endif
