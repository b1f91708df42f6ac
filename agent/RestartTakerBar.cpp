#include "agent/RestartTakerBar.h"

#include "world/GameState.h"

namespace agent {

namespace {

bool ourRestart(int mode) {
  return mode == GameState::OUR_KICKOFF || mode == GameState::OUR_KICKIN || mode == GameState::OUR_CORNER_KICK ||
         mode == GameState::OUR_FREE_KICK || mode == GameState::OUR_GOAL_KICK;
}

}  // namespace

void RestartTakerBar::update(int playMode, bool meAtBall, bool otherAtBall) {
  if (playMode != GameState::PLAY_ON) {
    barred_ = false;
  } else if (ourRestart(lastMode_)) {
    // The first touch turned the restart into play on: ours when we stood at the ball.
    barred_ = wasAtBall_;
  } else if (otherAtBall) {
    barred_ = false;
  }
  lastMode_ = playMode;
  wasAtBall_ = meAtBall;
}

}  // namespace agent
