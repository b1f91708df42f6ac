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
#include "world/GameState.h"
#include "world/Player.h"
#include "world/WorldState.h"

namespace agent {

namespace {

Vector unit(Vector v) {
  v.normalize();
  return v;
}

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

}  // namespace

void TovAgentH::BehaveNormalPlayer() {
  static Vector ballFiltPos(0, 0);
  static Vector ballToOpponent(-1, 0);
  static float distancediff = 0;

  WorldState& ws = Singleton<WorldState>::getInstance();
  AgentModel& body = Singleton<AgentModel>::getInstance();
  const VariantTuning& tuning = variantTuning();
  Player* me = ws.getMe();
  const Vector B = ws.ball->position.to2d();
  const Vector rest = ws.ball->finalPosition.to2d();
  const Vector ballWS = ws.ballPosition;
  const Vector M = me->position.to2d();
  const Vector G = ws.opponentGoalCenter;
  const Vector O = ws.ownGoalCenter;
  Behavior* const sprint = neuralSprint;
  Behavior* const run = neuralRun;

  // 1.
  ballFiltPos = B * 0.9f + rest * 0.1f;
  Vector T = strategy->simpleCalculateTarget(M, ballFiltPos, true, true);
  fastTurn = true;

  // 2. An aborted walk-kick hands back to the ordinary walk.
  if (currentBehavior != nullptr && currentBehavior == static_cast<Behavior*>(omniWalkPrevCtrl) &&
      omniWalkPrevCtrl->Aborted()) {
    currentBehavior = omniWalkZMP;
    currentBehavior->init();
  }

  // 3., 4.
  if (fallReaction()) return;

  // 5.
  if (checkIfWeShouldStopSprinting()) neuralSprint->setVar("stop", 1);

  // 6. A running motion is never cut short here; a run is re-steered below.
  if (currentBehavior != nullptr && !currentBehavior->finished() && currentBehavior != run) return;

  // 7., 8.
  if (!doActiveBehavior3(ws.unum)) {
    wasActive = false;
    const int n = ws.unum;
    const Vector home =
        n >= 0 && n < static_cast<int>(strategy->strategicPos.size()) ? strategy->strategicPos[n] : M;
    goToStrategicPoint(home, (rest - M).getDirection(), true, true, true, Circle(Vector(0, 0), 0));
    return;
  }

  // 9.
  wasActive = true;
  if (currentBehavior != nullptr && currentBehavior == run) {
    const Vector runPoint(neuralRun->getVar("x", 0), neuralRun->getVar("y", 0));
    if ((B - M).length() < tuning.activeRunBallStop ||
        (tuning.activeRunStopsNearPoint && (runPoint - M).length() < 0.8f)) {
      neuralRun->setVar("stop", 1);
      if (!neuralRun->finished()) return;
    }
    Vector behindBall = B;
    if (tuning.activeRunsBehindBall)
      behindBall = B.x > 0 ? B - unit(T - B) * std::min(0.1f * (B - M).length(), 2.0f) : B + unit(O - B) * 1.5f;
    neuralRun->setVar("x", behindBall.x);
    neuralRun->setVar("y", behindBall.y);
  }

  // 10. Aim and kick line by play mode.
  Vector A, D;
  switch (ws.gameState->playMode) {
    case GameState::OUR_PASS:
    case GameState::OUR_GOAL_KICK:
      A = passPointNearerToMate(ws);
      D = A - ballWS;
      break;
    case GameState::OUR_CORNER_KICK:
      A = B.y > 0 ? Vector(10, -4) : Vector(10, 4);
      D = A - ballWS;
      break;
    case GameState::OUR_KICKIN:
      if (B.x < -7)
        A = B.y > 0 ? Vector(10, 4) : Vector(10, -4);
      else if (B.x < 0)
        A = B + Vector(7, 0);
      else
        A = Vector(10, 0);
      D = A - ballWS;
      break;
    case GameState::OUR_KICKOFF:
      A = Vector(-5, 0);
      D = A - ballWS;
      break;
    default:
      A = G + unit(G - M) * 2;
      D = G - ballWS;
      break;
  }

  // 11. A ball at an own post is pushed a metre sideways, away from the mouth.
  bool postClearance = false;
  const Vector postLeft(-15, 1.05f), postRight(-15, -1.05f);
  if (tuning.postClearance && (B - postLeft).length() < 0.4f) {
    const Vector u = postLeft - B;
    D = unit(Vector(u.y, -u.x));
    A = T = B + D;
    postClearance = true;
  } else if (tuning.postClearance && (B - postRight).length() < 0.4f) {
    const Vector u = postRight - B;
    D = unit(Vector(-u.y, u.x));
    A = T = B + D;
    postClearance = true;
  }

  // 12.
  if (!postClearance) {
    if (D.length() > 11 && (decideUseSlowKick(A) || walkKickRunning) && !fastKickRunning) {
      fastTurn = true;
      slowLongKick(A);
      return;
    }
    if ((ballWS - G).length() > 2 && (decideUseFastKick(A) || fastKickRunning) && !walkKickRunning) {
      passMediumKick(A);
      return;
    }
  }

  // 13.
  if (body.robotType == 4 && (!tuning.type4KickNearOnly || (B - M).length() < 2)) {
    if (tuning.type4KickNearOnly && (M - G).length() < 5 && (T - G).length() < 0.5f) T = Vector(15, -0.5f);
    dovik(T, 45);
    return;
  }

  // 14.
  const Player* N = nullptr;
  float nearest = 0;
  for (int i = 1; i <= 11; ++i) {
    const Player* o = ws.getOpponentPlayer(i);
    if (o == nullptr) continue;
    const float d = (o->position.to2d() - B).length();
    if (N == nullptr || d < nearest) {
      N = o;
      nearest = d;
    }
  }
  if (N != nullptr) {
    const Vector Np = N->position.to2d();
    ballToOpponent = unit(ballToOpponent) * 0.95f + unit(Np - B) * 0.05f;
    distancediff = 0.8f * distancediff + 0.2f * ((M - B).length() - (Np - B).length());
  }
  const bool far = (rest - M).length() >= 1.2f;
  if ((ballWS - G).length() > 3 && decideIfRequestPass()) Singleton<Actions>::getInstance().PassCommand();

  // 15. Defensive push when an opponent is nearer, on the attacking side of the ball.
  if (!postClearance && distancediff > 0 && B.x <= 0 && std::fabs(ballToOpponent.getDirection()) <= 90) {
    const Vector Z = B + (ballToOpponent + (B - O)) * 0.5f;
    const float p = std::min(std::max(0.0f, 0.5f - B.x / 10), 0.7f * distancediff);
    moveBalltoTarg(Z, 0.1f, true, far, p);
    return;
  }

  // 16.
  const float s = std::fabs(B.y) > 7.5f || std::fabs(B.x) > 12.5f ? 0.22f : 0.15f;
  moveBalltoTarg(T, s, true, far, 0.02f);
}

}  // namespace agent
