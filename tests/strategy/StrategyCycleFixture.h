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
      saved.mates[n] = w.getTovariansPlayer(n)->position;
      saved.opponents[n] = w.getOpponentPlayer(n)->position;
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
      w.getTovariansPlayer(n)->position = saved.mates[n];
      w.getOpponentPlayer(n)->position = saved.opponents[n];
    }
  }

  static WorldState& ws() { return Singleton<WorldState>::getInstance(); }
  static void setMate(int n, Vector p) { ws().getTovariansPlayer(n)->position = Vector3f(p.x, p.y, 0); }
  static void setOpponent(int n, Vector p) { ws().getOpponentPlayer(n)->position = Vector3f(p.x, p.y, 0); }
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
