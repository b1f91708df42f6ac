/*
 * Sets the match state to zeros and fills the table that turns a play mode number into its name.
 */
#include "world/GameState.h"

GameState::GameState()
    : playModeNames(),
      gameTime(0),
      clockTime(0),
      cycle(0),
      side(0),
      playMode(0),
      ourScore(0),
      theirScore(0),
      trueBallPosition(0, 0, 0) {
  // The keys must stay equal to the enum values. Modes 14 and 15 get no entry, so find reports
  // none for them.
  playModeNames[0] = "BeforeKickoff";
  playModeNames[1] = "TovariansKickoff";
  playModeNames[2] = "OpponentKickoff";
  playModeNames[3] = "TovariansKickin";
  playModeNames[4] = "OpponentKickin";
  playModeNames[5] = "TovariansCornerKick";
  playModeNames[6] = "OpponentCornerKick";
  playModeNames[7] = "TovariansFreeKick";
  playModeNames[8] = "OpponentFreeKick";
  playModeNames[9] = "TovariansGoalKick";
  playModeNames[10] = "OpponentGoalKick";
  playModeNames[11] = "TovariansGoal";
  playModeNames[12] = "OpponentGoal";
  playModeNames[13] = "PlayOn";
  playModeNames[16] = "Unknown";
}

GameState::~GameState() {}
