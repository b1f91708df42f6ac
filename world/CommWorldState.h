/*
 * Gives BallAndTeamsView a distinct type, without adding data or behaviour.
 */
#ifndef WORLD_COMMWORLDSTATE_H
#define WORLD_COMMWORLDSTATE_H

#include "world/BallAndTeamsView.h"

class CommWorldState : public BallAndTeamsView {
 public:
  CommWorldState();
  ~CommWorldState();
};

#endif
