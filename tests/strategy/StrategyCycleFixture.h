#ifndef TESTS_STRATEGY_STRATEGYCYCLEFIXTURE_H
#define TESTS_STRATEGY_STRATEGYCYCLEFIXTURE_H

#include <gtest/gtest.h>

#include <memory>

#include "geometry/Singleton.h"
#include "strategy/Strategy.h"
#include "world/GameState.h"
#include "world/WorldState.h"

// A strategy read from the embedded files and a world state with every
// player parked far off the pitch, the ball on the centre spot and the
// standard goals; each test sets what it needs on top.
class StrategyCycleFixture : public testing::Test {
 protected:
  void SetUp() override {
    strategy = std::make_unique<Strategy>();
    WorldState& w = ws();
    saved.playMode = w.gameState->playMode;
    saved.ball = w.ballPosition;
    saved.orientation = w.myOrientation;
    saved.ballInLine = w.ballInLine;
    saved.ownGoal = w.ownGoalCenter;
    saved.oppGoal = w.opponentGoalCenter;
    for (int n = 1; n <= 11; ++n) {
      if (Player* p = w.getTovariansPlayer(n)) saved.mates[n] = p->position;
      if (Player* p = w.getOpponentPlayer(n)) saved.opponents[n] = p->position;
      setMate(n, Vector(100.0f + n, 100));
      setOpponent(n, Vector(-100.0f - n, -100));
    }
    w.gameState->playMode = GameState::BEFORE_KICKOFF;
    w.ballPosition = Vector(0, 0);
    w.myOrientation = 0;
    w.ballInLine = false;
    w.ownGoalCenter = Vector(-15, 0);
    w.opponentGoalCenter = Vector(15, 0);
  }

  void TearDown() override {
    WorldState& w = ws();
    w.gameState->playMode = saved.playMode;
    w.ballPosition = saved.ball;
    w.myOrientation = saved.orientation;
    w.ballInLine = saved.ballInLine;
    w.ownGoalCenter = saved.ownGoal;
    w.opponentGoalCenter = saved.oppGoal;
    for (int n = 1; n <= 11; ++n) {
      if (Player* p = w.getTovariansPlayer(n)) p->position = saved.mates[n];
      if (Player* p = w.getOpponentPlayer(n)) p->position = saved.opponents[n];
    }
  }

  static WorldState& ws() { return Singleton<WorldState>::getInstance(); }
  // Other tests of this binary change the own number, which may leave a
  // number without a record: such a player is simply not on the pitch.
  static void setMate(int n, Vector p) {
    if (Player* player = ws().getTovariansPlayer(n)) player->position = Vector3f(p.x, p.y, 0);
  }
  static void setOpponent(int n, Vector p) {
    if (Player* player = ws().getOpponentPlayer(n)) player->position = Vector3f(p.x, p.y, 0);
  }
  // A team-mate number that has a record.
  static int someMate() {
    for (int n = 1; n <= 11; ++n) {
      if (ws().getTovariansPlayer(n)) return n;
    }
    return 0;
  }
  static void setPlayMode(int mode) { ws().gameState->playMode = mode; }

  std::unique_ptr<Strategy> strategy;

 private:
  struct {
    int playMode = 0;
    Vector ball, ownGoal, oppGoal;
    float orientation = 0;
    bool ballInLine = false;
    Vector3f mates[12], opponents[12];
  } saved;
};

#endif
