/*
 * Runs one decision cycle of the agent, from filtered positions to the execution of a single
 * behaviour. The world model is first copied into the strategy, which is then called; the inertial
 * filter, the restart taker and the set-play choice follow, and only then does the play mode
 * decide. The decision is carried in currentBehavior, which is executed at the very end, after the
 * team message and the head direction have been settled. State such as the yaw offset, the
 * smoothed ball and the last get-up time lives on between cycles, so the order of the steps
 * matters.
 */
#include <cmath>

#include "agent/AgentBehaviorGroups.h"
#include "agent/TovAgentH.h"
#include "debug/Logger.h"
#include "debug/StatusWindow.h"
#include "geometry/SimulationCycle.h"
#include "geometry/Singleton.h"
#include "physics/AgentModel.h"
#include "skills/NeuralRun.h"
#include "skills/NeuralSprint.h"
#include "skills/NeuralSprintRot.h"
#include "skills/SlotBehavior.h"
#include "skills/SlotStop.h"
#include "strategy/Setplay.h"
#include "strategy/Strategy.h"
#include "world/Ball.h"
#include "world/GameConditions.h"
#include "world/GameState.h"
#include "world/IMU.h"
#include "world/Player.h"
#include "world/WorldState.h"

namespace agent {

namespace {

// Cleans each coordinate separately: (NaN, 3) becomes (0, 3). A single NaN would otherwise spread
// through whatever the strategy computes from the position.
Vector finiteOrZero(Vector p) {
  if (std::isnan(p.x)) p.x = 0;
  if (std::isnan(p.y)) p.y = 0;
  return p;
}

}  // namespace

void TovAgentH::think() {
  WorldState& ws = Singleton<WorldState>::getInstance();
  AgentModel& body = Singleton<AgentModel>::getInstance();
  Player* me = ws.getMe();

  // Both filters run first, so that everything below in this cycle works with the same updated
  // positions.
  ws.ball->updateKalmanFilter();
  me->updateKalmanFilter();

  // Saved before the decision can replace it, so that later steps can compare the old behaviour
  // with the new one.
  previousBehavior = currentBehavior;

  Behavior* c = currentBehavior;
  // The end time taken here is what the long run waits on: it may start only once a calm time has
  // passed since then. Reading the slot time and not the present clock keeps the value steady if
  // the finished get-up stays current for several cycles.
  if (isAnyGetUp(*this, c) && c->finished()) {
    if (auto* keyframes = dynamic_cast<SlotBehavior*>(c)) {
      // The slot clock restarts as each slot ends, so once the last slot is done it holds the get-up's end.
      ws.lastGetupEndTime = keyframes->getLastSlotTime();
      ws.lastGetupFrontOrSide = c == getupFront || c == getUpSideLeft || c == getUpSideRight;
    }
  }

  Logger& log = Singleton<Logger>::getInstance();
  log.LogActionN(40, "mypos %5.2f,%5.2f,%5.2f c %4.2f", me->position.x, me->position.y, me->position.z,
                 me->confidence);
  log.LogDrawTextN(40, -6, 4, "mypos %5.2f,%5.2f,%5.2f c %4.2f", "White", me->position.x, me->position.y,
                   me->position.z, me->confidence);

  goalieInHockeyPose =
      isHockeyPoseHeld(*this, c) || (c != nullptr && c == slotStop && isHockeyPoseHeld(*this, stoppedBehavior));

  // The receiver is cleared first so that last cycle's pass does not linger, and the inputs are
  // filled in before the strategy is called on them.
  strategy->passReceiver = 0;
  FillInWSforStrategy();
  strategy->CallStrategy();
  strategy->SBSPPassChange();

  imuFallCode = imu->CheckFalling();
  imuDt = ws.gameTime - imuLastTime;
  // Before kick-off the game time stands still; the filter still needs a step.
  if (imuDt == 0) imuDt = kCycleSecondsFloat;
  const Vector3f gyro = body.getGyroRate();
  const Vector3f acc = body.getAccRate();
  imu->UpdateSensorsData(gyro.x, gyro.y, gyro.z, acc.x, acc.y, acc.z, imuDt);
  imuLastTime = ws.gameTime;
  imu->GetRollPitchYaw(&imuRoll, &imuPitch, &imuYaw);
  const float d = me->orientation - imuYaw;
  if (imuFallCode == 0) {
    // The offset is first set after more than one second of game time, and only while no fall is
    // reported, because the yaw is not a fair reference during a fall.
    if (ws.gameTime - imu->startTime > 1 && !imu->yawOffsetSet) {
      imu->yawOffset = d;
      imu->yawOffsetSet = true;
    }
    // Only a lasting disagreement with the localisation moves the offset.
    if (std::fabs(d) > 10) {
      // The count must exceed 10, so the eleventh cycle in a row with more than 10 degrees of
      // difference moves the offset. One good cycle in between starts the count again.
      if (++imu->yawMismatchCount > 10) {
        imu->yawOffset += d;
        imu->yawMismatchCount = 0;
      }
    } else {
      imu->yawMismatchCount = 0;
    }
  } else {
    // Mismatches from before a fall must not add up with those after it.
    imu->yawMismatchCount = 0;
  }
  ws.imuRoll = imuRoll;
  ws.imuPitch = imuPitch;
  ws.imuYaw = imuYaw;

  updateRestartTaker();

  strategy->selectedSetPlay = 0;
  // Starting from 0 means a set play needs a positive priority, and the strict comparison lets the
  // first of equals win. Priorities 0, 3, 3 select number 2; the stored number is the index plus
  // one, leaving 0 for no set play.
  float best = 0;
  for (std::size_t i = 0; i < setplays.size(); ++i) {
    const float p = setplays[i]->priority();
    if (p > best) {
      best = p;
      strategy->selectedSetPlay = static_cast<int>(i) + 1;
    }
  }

  decideByPlayMode();

  communicationStep();
  DecideLookingDirection2();

  // Read again because the decision may have replaced the behaviour that c pointed to.
  c = currentBehavior;
  // While the sprint or run is stopping, or the curved sprint asks for a locked head, the pan and
  // tilt chosen above are not passed on.
  const bool headLocked =
      ((c == static_cast<Behavior*>(neuralSprint) || c == static_cast<Behavior*>(neuralRun)) &&
       c->getVar("stop", 0) == 1) ||
      (c == static_cast<Behavior*>(neuralSprintRot) && c->getVar("lockhead", 0) == 1);
  if (!headLocked) commitPanTilt();

  if (currentBehavior != nullptr) {
    StatusWindow& sw = Singleton<StatusWindow>::getInstance();
    if (sw.started) sw.showVariable("Now executing: ", currentBehavior->getName());
    currentBehavior->execute();
  }
}

// Gathers two facts for restartTaker: whether no known team-mate is closer to the ball, and
// whether anyone else is within touching distance of it. Opponents count only for the second.
void TovAgentH::updateRestartTaker() {
  WorldState& ws = Singleton<WorldState>::getInstance();
  const Vector ball = ws.ball->position.to2d();
  const float mine = (ws.getMe()->position.to2d() - ball).length();
  bool nearest = true, other = false;
  for (int team = 0; team < 2; ++team) {
    for (int i = 1; i <= Strategy::MAX_PLAYERS; ++i) {
      const Player* p = ws.getPlayer(team, i);
      if (p == nullptr || (team == 0 && i == ws.unum)) continue;
      // Only players placed by sight or message count: an unknown team-mate sits at the centre spot, and a lost
      // opponent drifts off the pitch on a guess.
      if (p->confidence < (team == 1 ? 0.2f : 0.05f)) continue;
      const float d = (p->position.to2d() - ball).length();
      // Strictly closer, so two team-mates at the same distance both see themselves as nearest and
      // the restart is not left to nobody.
      if (team == 0 && d < mine) nearest = false;
      if (d < RestartTakerBar::kTouchDistance) other = true;
    }
  }
  restartTaker.update(ws.gameState->playMode, nearest && mine < RestartTakerBar::kTakerReach, other);
}

// The range tests stand before the shift, so only 0 to 15 is ever shifted by. For m = 6 the first
// mask has no bit set and the second has, which gives PlayOff; 0, 7 and 8 are in neither mask.
TovAgentH::PlayModeHandler TovAgentH::handlerForPlayMode(int m) {
  // Bit m of 0xEA2A: play on, our restarts and goal, both pass modes.
  // Bit m of 0x1454: their restarts and goal. A negative mode plays on
  // rather than shifting by a negative count.
  if (m > 15 || m < 0 || ((0xEA2A >> m) & 1)) return PlayModeHandler::PlayOn;
  if ((0x1454 >> m) & 1) return PlayModeHandler::PlayOff;
  if (m == 0) return PlayModeHandler::BeforeKickOff;
  return PlayModeHandler::PlayOn;  // 7 and 8: free kick for either side
}

// Copies the world model into the strategy's own fields. Player tables are indexed by shirt number
// from 1, so entry 0 is not written here.
void TovAgentH::FillInWSforStrategy() {
  WorldState& ws = Singleton<WorldState>::getInstance();
  Strategy& s = *strategy;

  s.gameTime = ws.gameTime;
  s.goalDiff = ws.gameState->ourScore - ws.gameState->theirScore;
  s.ballPos = ws.ball->position.to2d();
  s.playerWithBall = 0;

  const Vector p = ws.ball->position.to2d();
  const Vector f = ws.ball->finalPosition.to2d();
  // The old smoothed value only picks the weights and is not averaged in. With the ball at x = 2
  // and its final position at x = 4, the result is 2.2 if the old value was within 5 of the final
  // position, else 2.04.
  const Vector smoothed = s.ballSmoothed.getDistanceTo(f) < 5 ? p * 0.9f + f * 0.1f : p * 0.98f + f * 0.02f;
  s.ballSmoothed = smoothed;
  s.ballSmoothedAlt = smoothed;

  s.myOrientation = ws.getMe()->orientation;
  s.myNumber = ws.unum;

  // The strategy's tables and the world model both hold eleven players.
  const int n = std::min(s.numPlayers, Strategy::MAX_PLAYERS);
  for (int i = 1; i <= n; ++i) {
    // A player without an entry is placed beyond the side line with confidence 0. Using the number
    // as x keeps such players apart: number 4 stands at x = 4.
    const Vector outside(static_cast<float>(i), -s.fieldSize.y - 0.3f);
    Player* mate = ws.getTovariansPlayer(i);
    Player* opponent = ws.getOpponentPlayer(i);
    s.teammatePos[i] = finiteOrZero(mate != nullptr ? mate->position.to2d() : outside);
    s.opponentPos[i] = finiteOrZero(opponent != nullptr ? opponent->position.to2d() : outside);
    s.teammateConfidence[i] = mate != nullptr ? mate->confidence : 0;
    s.opponentConfidence[i] = opponent != nullptr ? opponent->confidence : 0;
  }

  const int mode = ws.gameState->playMode;
  int situation = Strategy::OTHER_SITUATION;
  // A goal is followed by a kick-off for the side that conceded it, so their goal is handled like
  // our kick-off and ours like theirs.
  switch (mode) {
    case GameState::BEFORE_KICKOFF: case GameState::OUR_KICKOFF: case GameState::THEIR_GOAL:
      situation = Strategy::OUR_KICKOFF_SITUATION; break;
    case GameState::THEIR_KICKOFF: case GameState::OUR_GOAL: situation = Strategy::THEIR_KICKOFF_SITUATION; break;
    case GameState::OUR_KICKIN: situation = Strategy::OUR_KICKIN_SITUATION; break;
    case GameState::THEIR_KICKIN: situation = Strategy::THEIR_KICKIN_SITUATION; break;
    case GameState::OUR_CORNER_KICK: situation = Strategy::OUR_CORNER_KICK_SITUATION; break;
    case GameState::THEIR_CORNER_KICK: situation = Strategy::THEIR_CORNER_KICK_SITUATION; break;
    case GameState::OUR_FREE_KICK: case GameState::THEIR_FREE_KICK: situation = Strategy::OTHER_SITUATION; break;
    case GameState::OUR_GOAL_KICK: situation = Strategy::OUR_GOAL_KICK_SITUATION; break;
    case GameState::THEIR_GOAL_KICK: situation = Strategy::THEIR_GOAL_KICK_SITUATION; break;
    default: situation = Strategy::OTHER_SITUATION; break;
  }
  s.situation = situation;
}

}  // namespace agent
