// The field player's decision for one cycle; where the two programs' players
// differ is the program's own VariantTuning.
#include <algorithm>
#include <cmath>

#include "agent/Actions.h"
#include "agent/TovAgentH.h"
#include "agent/VariantTuning.h"
#include "geometry/Angle.h"
#include "geometry/Singleton.h"
#include "physics/AgentModel.h"
#include "skills/NeuralRun.h"
#include "skills/NeuralSprint.h"
#include "skills/OmniWalkPrevCtrl.h"
#include "skills/OmniWalkZMP.h"
#include "strategy/Strategy.h"
#include "world/Ball.h"
#include "world/GameConditions.h"
#include "world/GameState.h"
#include "world/Player.h"
#include "world/WorldState.h"

namespace agent {

namespace {

// Of two pass points, the one a team-mate stands nearer to.
Vector passPointNearerToMate(const WorldState& ws) {
  const Vector a(10, -4), b(10, 4);
  float da = 100, db = 100;
  for (int i = 1; i <= 11; ++i) {
    const Player* t = ws.getTovariansPlayer(i);
    if (t == nullptr || t->confidence == 0) continue;
    const Vector q = t->position.to2d();
    da = std::min(da, (q - a).length());
    db = std::min(db, (q - b).length());
  }
  return da < db ? a : b;
}

// Where a kick from the ball should go, by play mode: the aim point and the kick line (aim minus
// ball, or toward the goal centre in open play).
void aimByPlayMode(const WorldState& ws, Vector ball, Vector myPos, Vector& aim, Vector& kickLine) {
  const Vector ballWS = ws.ballPosition;
  const Vector opponentGoal = ws.opponentGoalCenter;
  switch (ws.gameState->playMode) {
    case GameState::OUR_PASS:
    case GameState::OUR_GOAL_KICK:
      aim = passPointNearerToMate(ws);
      kickLine = aim - ballWS;
      break;
    case GameState::OUR_CORNER_KICK:
      aim = ball.y > 0 ? Vector(10, -4) : Vector(10, 4);
      kickLine = aim - ballWS;
      break;
    case GameState::OUR_KICKIN:
      if (ball.x < -7)
        aim = ball.y > 0 ? Vector(10, 4) : Vector(10, -4);
      else if (ball.x < 0)
        aim = ball + Vector(7, 0);
      else
        aim = Vector(10, 0);
      kickLine = aim - ballWS;
      break;
    case GameState::OUR_KICKOFF:
      aim = Vector(-5, 0);
      kickLine = aim - ballWS;
      break;
    default:
      aim = opponentGoal + unitVector(opponentGoal - myPos) * 2;
      kickLine = opponentGoal - ballWS;
      break;
  }
}

// A ball within 0.4 m of an own post is pushed a metre sideways, away from the mouth: aim,
// kick line and target become that push. False when the ball is at neither post.
bool clearFromOwnPost(Vector ball, Vector& aim, Vector& kickLine, Vector& target) {
  const GameConditions pitch;
  const Vector postLeft(-pitch.length / 2, pitch.goalWidth / 2), postRight(-pitch.length / 2, -pitch.goalWidth / 2);
  if ((ball - postLeft).length() < 0.4f) {
    const Vector u = postLeft - ball;
    kickLine = unitVector(Vector(u.y, -u.x));
  } else if ((ball - postRight).length() < 0.4f) {
    const Vector u = postRight - ball;
    kickLine = unitVector(Vector(-u.y, u.x));
  } else {
    return false;
  }
  aim = target = ball + kickLine;
  return true;
}

// Follows the opponent nearest to the ball: the smoothed direction from the ball to it, and how
// much farther we are from the ball than it is (smoothed; > 0 when it is nearer).
void trackNearestOpponent(const WorldState& ws, Vector ball, Vector myPos, Vector& ballToOpponent,
                          float& distanceDiff) {
  const Player* nearestOpponent = nullptr;
  float nearest = 0;
  for (int i = 1; i <= 11; ++i) {
    const Player* o = ws.getOpponentPlayer(i);
    if (o == nullptr) continue;
    const float d = (o->position.to2d() - ball).length();
    if (nearestOpponent == nullptr || d < nearest) {
      nearestOpponent = o;
      nearest = d;
    }
  }
  if (nearestOpponent == nullptr) return;
  const Vector opponentPos = nearestOpponent->position.to2d();
  ballToOpponent = unitVector(ballToOpponent) * 0.95f + unitVector(opponentPos - ball) * 0.05f;
  distanceDiff = 0.8f * distanceDiff + 0.2f * ((myPos - ball).length() - (opponentPos - ball).length());
}

}  // namespace

void TovAgentH::BehaveNormalPlayer() {
  static Vector ballFiltPos(0, 0);
  static Vector ballToOpponent(-1, 0);
  static float distancediff = 0;

  WorldState& ws = Singleton<WorldState>::getInstance();
  AgentModel& body = Singleton<AgentModel>::getInstance();
  const VariantTuning& tuning = variantTuning();
  Player* me = ws.getMe();
  const Vector ball = ws.ball->position.to2d();
  const Vector rest = ws.ball->finalPosition.to2d();
  const Vector ballWS = ws.ballPosition;
  const Vector myPos = me->position.to2d();
  const Vector opponentGoal = ws.opponentGoalCenter;
  const Vector ownGoal = ws.ownGoalCenter;
  Behavior* const run = neuralRun;

  // Where the strategy wants the ball to go.
  ballFiltPos = ball * 0.9f + rest * 0.1f;
  Vector target = strategy->simpleCalculateTarget(myPos, ballFiltPos, true, true);
  fastTurn = true;

  // An aborted walk-kick hands back to the ordinary walk.
  if (currentBehavior != nullptr && currentBehavior == static_cast<Behavior*>(omniWalkPrevCtrl) &&
      omniWalkPrevCtrl->Aborted()) {
    currentBehavior = omniWalkZMP;
    currentBehavior->init();
  }

  // Busy, falling or lying: that comes first.
  if (fallReaction()) return;

  if (checkIfWeShouldStopSprinting()) neuralSprint->setVar("stop", 1);

  // A running motion is never cut short here; a run is re-steered below.
  if (currentBehavior != nullptr && !currentBehavior->finished() && currentBehavior != run) return;

  // Not the player for the ball: to the strategic position.
  if (!doActiveBehavior3(ws.unum)) {
    wasActive = false;
    const int n = ws.unum;
    const Vector home =
        n >= 0 && n < static_cast<int>(strategy->strategicPos.size()) ? strategy->strategicPos[n] : myPos;
    goToStrategicPoint(home, (rest - myPos).getDirection(), true, true, true, Circle(Vector(0, 0), 0));
    return;
  }

  // The active player's run stops near the ball (or its point) and is steered behind the ball.
  wasActive = true;
  if (currentBehavior != nullptr && currentBehavior == run) {
    const Vector runPoint(neuralRun->getVar("x", 0), neuralRun->getVar("y", 0));
    if ((ball - myPos).length() < tuning.activeRunBallStop ||
        (tuning.activeRunStopsNearPoint && (runPoint - myPos).length() < 0.8f)) {
      neuralRun->setVar("stop", 1);
      if (!neuralRun->finished()) return;
    }
    Vector behindBall = ball;
    if (tuning.activeRunsBehindBall)
      behindBall = ball.x > 0 ? ball - unitVector(target - ball) * std::min(0.1f * (ball - myPos).length(), 2.0f)
                              : ball + unitVector(ownGoal - ball) * 1.5f;
    neuralRun->setVar("x", behindBall.x);
    neuralRun->setVar("y", behindBall.y);
  }

  Vector aim, kickLine;
  aimByPlayMode(ws, ball, myPos, aim, kickLine);
  const bool postClearance = tuning.postClearance && clearFromOwnPost(ball, aim, kickLine, target);

  // Long kicks on long lines, fast kicks away from the goal; neither while clearing a post.
  if (!postClearance) {
    if (kickLine.length() > 11 && (decideUseSlowKick(aim) || walkKickRunning) && !fastKickRunning) {
      fastTurn = true;
      slowLongKick(aim);
      return;
    }
    if ((ballWS - opponentGoal).length() > 2 && (decideUseFastKick(aim) || fastKickRunning) && !walkKickRunning) {
      passMediumKick(aim);
      return;
    }
  }

  // Type 4 plays the ball with its learned kick.
  if (body.robotType == 4 && (!tuning.type4KickNearOnly || (ball - myPos).length() < 2)) {
    if (tuning.type4KickNearOnly && (myPos - opponentGoal).length() < 5 && (target - opponentGoal).length() < 0.5f)
      target = Vector(GameConditions().length / 2, -0.5f);
    dovik(target, 45);
    return;
  }

  trackNearestOpponent(ws, ball, myPos, ballToOpponent, distancediff);
  const bool far = (rest - myPos).length() >= 1.2f;
  if ((ballWS - opponentGoal).length() > 3 && decideIfRequestPass()) Singleton<Actions>::getInstance().PassCommand();

  // Defensive push when an opponent is nearer, on the attacking side of the ball.
  if (!postClearance && distancediff > 0 && ball.x <= 0 && std::fabs(ballToOpponent.getDirection()) <= 90) {
    const Vector pushTarget = ball + (ballToOpponent + (ball - ownGoal)) * 0.5f;
    const float precision = std::min(std::max(0.0f, 0.5f - ball.x / 10), 0.7f * distancediff);
    moveBalltoTarg(pushTarget, 0.1f, true, far, precision);
    return;
  }

  // Otherwise push the ball on toward the target, with a wider margin near the touch and goal lines.
  const float margin = std::fabs(ball.y) > 7.5f || std::fabs(ball.x) > 12.5f ? 0.22f : 0.15f;
  moveBalltoTarg(target, margin, true, far, 0.02f);
}

}  // namespace agent
