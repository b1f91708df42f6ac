#ifndef AGENT_RESTARTTAKERBAR_H
#define AGENT_RESTARTTAKERBAR_H

namespace agent {

// The server's rule after a restart of ours (kick-off, kick-in, corner, free kick, goal kick): the player who
// took it may not touch the ball again before another player has, or the other side gets a free kick. The
// player holds itself barred from the time play goes on after a restart it stood at the ball for, until play
// stops again or another player is seen at the ball.
class RestartTakerBar {
 public:
  // Once a cycle, with the play mode, whether this player is the team-mate nearest the ball and within reach
  // of it, and whether another player of either team is at the ball.
  void update(int playMode, bool meAtBall, bool otherAtBall);
  bool barred() const { return barred_; }

  // Nearer than this to the ball counts as at the ball: the taker's own reach, and another player's touch.
  static constexpr float kTakerReach = 0.4f;
  static constexpr float kTouchDistance = 0.3f;

 private:
  int lastMode_ = -1;
  bool wasAtBall_ = false;
  bool barred_ = false;
};

}  // namespace agent

#endif
