#ifndef WORLD_BALLANDTEAMSVIEW_H
#define WORLD_BALLANDTEAMSVIEW_H

#include <map>

#include "geometry/Vector3f.h"
#include "world/HighLevelPlayerInfo.h"

// Compact view of the ball and of both teams' players. The maps hold plain pointers that
// this object never frees: their owner keeps the records alive.
class BallAndTeamsView {
 public:
  typedef std::map<int, HighLevelPlayerInfo*> Team;

  BallAndTeamsView();
  ~BallAndTeamsView();

  Vector3f getBallPosition() const { return ballPosition; }
  Vector3f getBallVelocity() const { return ballVelocity; }
  void setBallPosition(Vector3f p) { ballPosition = p; }
  void setBallVelocity(Vector3f v) { ballVelocity = v; }
  float getBallInfoConfidence() const { return ballInfoConfidence; }
  void setBallInfoConfidence(float c) { ballInfoConfidence = c; }

  // team 0 own, 1 opponents; null for any other team or an unknown id.
  HighLevelPlayerInfo* getPlayer(int team, int id) const;
  void setPlayer(int team, HighLevelPlayerInfo* info);

  void setTovariansTeam(const Team& t) { ownTeam = t; }
  void setOpponentTeam(const Team& t) { opponentTeam = t; }
  Team getTovariansTeam() const { return ownTeam; }
  Team getOpponentTeam() const { return opponentTeam; }

  Team ownTeam;
  Team opponentTeam;
  Vector3f ballPosition;
  Vector3f ballVelocity;
  float ballInfoConfidence = 0;
};

#endif
