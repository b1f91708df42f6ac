/*
 * Looks up and stores player records by team number and id, in one map per team.
 */
#include "world/BallAndTeamsView.h"

BallAndTeamsView::BallAndTeamsView() : ownTeam(), opponentTeam(), ballPosition(0, 0, 0), ballVelocity(0, 0, 0) {}

BallAndTeamsView::~BallAndTeamsView() {}

HighLevelPlayerInfo* BallAndTeamsView::getPlayer(int team, int id) const {
  const Team* t = team == 0 ? &ownTeam : team == 1 ? &opponentTeam : nullptr;
  if (!t) return nullptr;
  Team::const_iterator it = t->find(id);
  return it == t->end() ? nullptr : it->second;
}

// Files the record under its id at this moment, replacing an earlier one with that id; a null
// record or another team number is ignored.
void BallAndTeamsView::setPlayer(int team, HighLevelPlayerInfo* info) {
  if (!info) return;
  if (team == 0)
    ownTeam[info->id] = info;
  else if (team == 1)
    opponentTeam[info->id] = info;
}
