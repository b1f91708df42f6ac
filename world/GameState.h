#ifndef WORLD_GAMESTATE_H
#define WORLD_GAMESTATE_H

#include <map>
#include <string>

#include "geometry/Vector3f.h"

// What the server says about the match. Play modes are seen from the own team: 0 before
// kick-off, odd 1..11 our restarts and goal, even 2..12 theirs, 13 play on, 14/15 our/their
// pass mode, 16 anything else.
class GameState {
 public:
  enum {
    BEFORE_KICKOFF = 0,
    OUR_KICKOFF = 1,
    THEIR_KICKOFF = 2,
    OUR_KICKIN = 3,
    THEIR_KICKIN = 4,
    OUR_CORNER_KICK = 5,
    THEIR_CORNER_KICK = 6,
    OUR_FREE_KICK = 7,
    THEIR_FREE_KICK = 8,
    OUR_GOAL_KICK = 9,
    THEIR_GOAL_KICK = 10,
    OUR_GOAL = 11,
    THEIR_GOAL = 12,
    PLAY_ON = 13,
    OUR_PASS = 14,
    THEIR_PASS = 15,
    UNKNOWN = 16
  };

  GameState();
  ~GameState();

  std::map<int, std::string> playModeNames;
  float gameTime;
  float clockTime;
  int cycle;
  int side;  // 0 unknown, 1 left, 2 right
  int playMode;
  int ourScore;
  int theirScore;
  Vector3f trueBallPosition;
};

#endif
