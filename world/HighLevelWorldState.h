/*
 * Gives BallAndTeamsView a type of its own, with no added fields.
 */
#ifndef WORLD_HIGHLEVELWORLDSTATE_H
#define WORLD_HIGHLEVELWORLDSTATE_H

#include "world/BallAndTeamsView.h"

class HighLevelWorldState : public BallAndTeamsView {
 public:
  HighLevelWorldState();
  ~HighLevelWorldState();
};

#endif
