// The taker of our restart keeps off the ball until another player has touched it.
#include <gtest/gtest.h>

#include <vector>

#include "agent/RestartTakerBar.h"
#include "world/GameState.h"

namespace {

// One cycle: the three values handed to update(), then the answer expected from barred().
struct Step {
  int mode;
  bool meAtBall;
  bool otherAtBall;
  bool barred;  // after this cycle
};

// The steps of a case run on the same object, so each expectation depends on the steps before it
// as well as on its own line.
struct Case {
  const char* what;
  std::vector<Step> steps;
};

constexpr int kPlayOn = GameState::PLAY_ON;

// The bar starts in the cycle where play goes on after our restart, provided the player was at the
// ball during that restart. In the first case it then holds even when the player steps away, ends
// when another player reaches the ball, and does not come back when the player returns. In the
// last case the other player is already there as play goes on, and the bar lasts that one cycle
// before it is lifted.
TEST(RestartTakerBar, BarredFromTakingOurRestartUntilAnotherPlayerIsAtTheBall) {
  const std::vector<Case> cases = {
      {"kick-off taken at the ball; another player comes to it",
       {{GameState::OUR_KICKOFF, true, false, false},
        {kPlayOn, true, false, true},
        {kPlayOn, false, false, true},
        {kPlayOn, false, true, false},
        {kPlayOn, true, false, false}}},
      {"kick-off turned play on while far from the ball (the referee dropped it)",
       {{GameState::OUR_KICKOFF, false, false, false}, {kPlayOn, false, false, false}}},
      {"each of our restarts bars its taker",
       {{GameState::OUR_KICKIN, true, false, false},
        {kPlayOn, true, false, true},
        {GameState::OUR_CORNER_KICK, true, false, false},
        {kPlayOn, true, false, true},
        {GameState::OUR_FREE_KICK, true, false, false},
        {kPlayOn, true, false, true},
        {GameState::OUR_GOAL_KICK, true, false, false},
        {kPlayOn, true, false, true}}},
      {"their restart bars nobody",
       {{GameState::THEIR_KICKIN, true, false, false}, {kPlayOn, true, false, false}}},
      {"any stop of play lifts the bar",
       {{GameState::OUR_KICKOFF, true, false, false},
        {kPlayOn, true, false, true},
        {GameState::THEIR_KICKIN, false, false, false},
        {kPlayOn, true, false, false}}},
      {"play on throughout bars nobody",
       {{kPlayOn, true, false, false}, {kPlayOn, true, false, false}}},
      {"another player at the ball as play goes on: the bar still starts",
       {{GameState::OUR_KICKOFF, true, true, false}, {kPlayOn, true, true, true}, {kPlayOn, true, true, false}}},
  };
  for (const Case& c : cases) {
    // A new object for each case keeps a bar left over from one sequence out of the next.
    agent::RestartTakerBar bar;
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      const Step& s = c.steps[i];
      bar.update(s.mode, s.meAtBall, s.otherAtBall);
      EXPECT_EQ(bar.barred(), s.barred) << c.what << ", cycle " << i;
    }
  }
}

}  // namespace
