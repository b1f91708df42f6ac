// Play-on and before-kick-off handlers, the goal repositioning both play-mode
// handlers start with, and the handler for trying out keyframe behaviours.
#include "agent/AgentBehaviorGroups.h"
#include "agent/TovAgentH.h"
#include "geometry/SimulationCycle.h"
#include "geometry/Singleton.h"
#include "physics/AgentModel.h"
#include "skills/Behavior.h"
#include "skills/CalibrationBehaviorV2.h"
#include "skills/OmniDirectionalKick.h"
#include "skills/SlotBehavior.h"
#include "strategy/Setplay.h"
#include "strategy/Strategy.h"
#include "world/Ball.h"
#include "world/GameState.h"
#include "world/Player.h"
#include "world/WorldState.h"

namespace agent {

namespace {

// The selected set play, null when none is selected or the index is stale.
Setplay* selectedSetplay(const std::vector<Setplay*>& setplays, int s) {
  if (s < 1 || s > static_cast<int>(setplays.size())) return nullptr;
  // Selection is 1-based, with 0 meaning none: selection 1 gives element 0.
  return setplays[static_cast<std::size_t>(s) - 1];
}

Vector ownStrategicPoint(const Strategy& s, int unum) {
  // The table is indexed by the uniform number itself, without subtracting one; a number out of
  // range yields the centre spot.
  if (unum < 1 || unum > Strategy::MAX_PLAYERS) return Vector(0, 0);
  return s.strategicPos[static_cast<std::size_t>(unum)];
}

void playOnSwitchTo(Behavior*& current, Behavior* next) {
  current = next;
  if (next != nullptr) next->init();
}

// Null counts as not running, so callers may replace it at once.
bool running(Behavior* b) { return b != nullptr && !b->finished(); }

}  // namespace

// Follows a chain of lookups: uniform number to role, role to player type in the current
// formation, type to decision algorithm, where 1 marks the goalkeeper. An index out of range at
// any link gives false, so the player then acts as a field player.
bool TovAgentH::isGoalkeeper() {
  const Strategy& s = *strategy;
  const int unum = Singleton<WorldState>::getInstance().unum;
  if (unum < 1 || unum > Strategy::MAX_PLAYERS) return false;
  const int r = s.role[static_cast<std::size_t>(unum)];
  if (s.formation < 0 || s.formation >= static_cast<int>(s.formationPlayerType.size())) return false;
  // The formation check above proves the table has at least one row, so reading row 0 for its
  // width is valid.
  if (r < 0 || r >= static_cast<int>(s.formationPlayerType[0].size())) return false;
  const int type = s.formationPlayerType[static_cast<std::size_t>(s.formation)][static_cast<std::size_t>(r)];
  if (type < 0 || type >= static_cast<int>(s.decisionAlgorithm.size())) return false;
  return s.decisionAlgorithm[static_cast<std::size_t>(type)] == 1;
}

// Returns true when it has taken the cycle, and callers must then leave currentBehavior alone.
// Each cycle in a goal mode refreshes lastGoalTime, so repositioning goes on for just under 0.1 s
// after the mode changes.
bool TovAgentH::repositionAfterGoal(bool playOff) {
  WorldState& ws = Singleton<WorldState>::getInstance();
  const int mode = ws.gameState->playMode;
  if (mode == GameState::OUR_GOAL || mode == GameState::THEIR_GOAL)
    ws.lastGoalTime = ws.clockTime;
  else if (!(ws.clockTime - ws.lastGoalTime < 0.1f))
    return false;

  // The formation point for a ball back on the centre spot.
  Strategy& s = *strategy;
  // The strategy works from shared ball state, so the real ball is saved, moved to the centre for
  // the calculation and put back afterwards. The own point has to be read between the two strategy
  // calls and the restore.
  const Vector3f ball = ws.ball->position;
  const Vector ballPos = s.ballPos, smoothed = s.ballSmoothed, smoothedAlt = s.ballSmoothedAlt;
  ws.ball->position = Vector3f(0, 0, 0);
  if (playOff) {
    s.ballPos = s.ballSmoothed = s.ballSmoothedAlt = Vector(0.1f, 0);
  } else {
    // Left as it is: the next world update predicts the stop again.
    ws.ball->finalPosition = Vector3f(0, 0, 0);
  }
  s.ResetPositioning();
  s.CallStrategy();
  const Vector p = ownStrategicPoint(s, ws.unum);
  ws.ball->position = ball;
  if (playOff) {
    s.ballPos = ballPos;
    s.ballSmoothed = smoothed;
    s.ballSmoothedAlt = smoothedAlt;
  }

  Vector3f target(p.x, p.y, 0);
  if (playOff) {
    // In play-off, a participant of the selected set play goes to its set-play start instead of
    // the formation point.
    Setplay* sp = selectedSetplay(setplays, s.selectedSetPlay);
    if (sp != nullptr && sp->isParticipant(ws.unum)) target = sp->getBeamPos(ws.unum);
  }

  // While zeroPosition is still running it is left alone, since calling init every cycle would
  // keep restarting it. The target is therefore handed over only when the behaviour is started.
  if (currentBehavior == zeroPosition && running(zeroPosition)) return true;
  playOnSwitchTo(currentBehavior, zeroPosition);
  if (auto* keyframes = dynamic_cast<SlotBehavior*>(zeroPosition)) {
    keyframes->enableBeam();
    keyframes->setBeamPos(target);
  }
  return true;
}

// Runs a set play from our kick-off until it finishes, fails or drops this player. The run state
// lives in setplayRunning and setplayTime of the world state; whenever no set play applies, the
// goalkeeper or field player logic decides in the same cycle.
void TovAgentH::BehavePlayOn() {
  if (repositionAfterGoal(false)) return;

  WorldState& ws = Singleton<WorldState>::getInstance();
  Setplay* sp = selectedSetplay(setplays, strategy->selectedSetPlay);

  if (ws.gameState->playMode == GameState::OUR_KICKOFF && sp != nullptr && !ws.setplayRunning) {
    ws.setplayRunning = true;
    // The starting cycle already counts, so the clock begins at one cycle length; later cycles add
    // one each in the other branch.
    ws.setplayTime = kCycleSecondsFloat;
  } else {
    if (sp != nullptr && sp->finished()) {
      ws.setplayRunning = false;
      ws.setplayTime = 0;
      sp->reset();
    }
    if (ws.setplayRunning) ws.setplayTime += kCycleSecondsFloat;
    // A run state without a selected set play has nothing to execute.
    if (!ws.setplayRunning || sp == nullptr) {
      if (isGoalkeeper())
        BehaveGoalie();
      else
        BehaveNormalPlayer();
      return;
    }
  }

  // The goalkeeper does not execute the set play, but its clock has already been advanced above.
  if (isGoalkeeper()) {
    BehaveGoalie();
    return;
  }
  // The set play cannot be null here: the starting branch requires one and the other branch
  // returns without one.
  if (!sp->isParticipant(ws.unum)) {
    BehaveNormalPlayer();
    return;
  }
  if (!sp->execute(*this)) {
    ws.setplayRunning = false;
    ws.setplayTime = 0;
    sp->reset();
    BehaveNormalPlayer();
    return;
  }
  // Both conditions held before execute, so this applies only when the call itself ended the run
  // or removed this player.
  if (!ws.setplayRunning || !sp->isParticipant(ws.unum)) BehaveNormalPlayer();
}

void TovAgentH::BehaveBeforeKickOff() {
  // Counts the beams started here. It is static, so it is shared by all agents in the process and
  // is not reset for a later kick-off.
  static int count = 0;
  WorldState& ws = Singleton<WorldState>::getInstance();
  AgentModel& body = Singleton<AgentModel>::getInstance();
  // Clearing this lets BehavePlayOn start the set play afresh, as it does so only when none is
  // running.
  ws.setplayRunning = false;

  const Vector3f ball = ws.ball->position;
  ws.ball->position = Vector3f(0, 0, 0);
  strategy->ResetPositioning();
  Vector p = ownStrategicPoint(*strategy, ws.unum);
  ws.ball->position = ball;
  // Keeps the point in our own half: x = 3 becomes -0.2, while x = -5 stays.
  if (p.x > -0.2f) p.x = -0.2f;

  Behavior* c = currentBehavior;
  if (c != nullptr &&
      (isGetUp(*this, c) || among(c, {getupFront2, getupFront3, calibration})) &&
      !c->finished())
    return;

  // For 1.5 s after a get-up, a fallen flag is ignored while localisation confidence is below
  // 0.99, so a stale tilt cannot trigger a second get-up.
  if (body.fallen && !(ws.clockTime - ws.lastGetupEndTime < 1.5f && ws.getMe()->confidence < 0.99f)) {
    Getup();
    return;
  }

  Setplay* sp = selectedSetplay(setplays, strategy->selectedSetPlay);
  if (sp != nullptr && sp->isParticipant(ws.unum) && ws.gameState->side == 1 &&
      (ws.gameTime < 10 || (ws.gameTime > 290 && ws.gameTime < 310))) {
    if (auto* keyframes = dynamic_cast<SlotBehavior*>(zeroZMPWalk)) {
      keyframes->enableBeam();
      keyframes->setBeamPos(sp->getBeamPos(ws.unum));
    }
  }

  c = currentBehavior;
  const auto* zeroKeyframes = dynamic_cast<const SlotBehavior*>(zeroPosition);
  const bool zeroBeamOff = zeroKeyframes == nullptr || !zeroKeyframes->isBeamEnabled();
  // A running behaviour is cut short if it is none of the three zero behaviours, or if it is
  // zeroPosition without a beam after at least two beams. Otherwise it first runs to its end.
  const bool atOnce = (c == zeroPosition && zeroBeamOff && count > 1) ||
                      (c != zeroPosition && c != zeroKick && c != zeroZMPWalk);
  if (!atOnce && running(c)) return;

  playOnSwitchTo(currentBehavior, zeroZMPWalk);
  const bool placed = kickOffBeamDone && ws.getMe()->position.to2d().getDistanceTo(p) < 0.3f;
  // The count starts at 0, so the first eleven passes that get here beam regardless of position.
  // After that zeroZMPWalk stays current if the robot is within 0.3 of its point after a beam, or
  // if a beam position is set.
  if (count > 10 && (placed || ws.beamPosition != nullptr)) return;

  ++count;
  kickOffBeamDone = true;
  playOnSwitchTo(currentBehavior, zeroPosition);
}

void TovAgentH::BehaveTestPlayer() {
  WorldState& ws = Singleton<WorldState>::getInstance();
  AgentModel& body = Singleton<AgentModel>::getInstance();
  Behavior* c = currentBehavior;

  // During the first second the beam target is refreshed every cycle, so a changed beam position
  // still takes effect.
  if (c != nullptr && c == zeroPosition && ws.beamPosition != nullptr && ws.clockTime - ws.startTime < 1) {
    if (auto* keyframes = dynamic_cast<SlotBehavior*>(zeroPosition)) {
      keyframes->enableBeam();
      keyframes->setBeamPos(*ws.beamPosition);
    }
  }

  if (isGetUp(*this, c) && !c->finished()) return;
  // These run to their end even if the robot falls; any other behaviour can be replaced by the
  // fall handling below.
  const Behavior* waits[] = {new5mKickRightHighQMDMid,
                             fastKickContext,
                             fastKickContextLeft,
                             oKick20RightRPF,
                             kick20LeftRPF,
                             omniDirectionalKick,
                             oKick20RightRPF8Ver2,
                             zeroPosition,
                             zeroPositionFast,
                             calibration};
  if (c != nullptr) {
    for (const Behavior* b : waits)
      if (b == c && !c->finished()) return;
  }

  if (body.agentState > AgentModel::GETTING_UP && ws.clockTime - ws.lastGetupEndTime > 0.8f) {
    if (body.agentState >= AgentModel::LYING_ON_BACK) {
      Getup();
    } else {
      // A sideways fall starts the matching get-up before the robot lies still; other falls go to
      // zeroPosition.
      switch (body.agentState) {
        case AgentModel::FALLING_LEFT:
          playOnSwitchTo(currentBehavior, getUpSideLeft);
          break;
        case AgentModel::FALLING_RIGHT:
          playOnSwitchTo(currentBehavior, getUpSideRight);
          break;
        default:
          playOnSwitchTo(currentBehavior, zeroPosition);
          break;
      }
    }
    return;
  }

  // In play-on, calibration is started again each time a behaviour ends. In other modes the
  // finished behaviour repeats, and with none set nothing starts.
  if (c == nullptr || c->finished()) {
    if (ws.gameState->playMode == GameState::PLAY_ON)
      playOnSwitchTo(currentBehavior, calibration);
    else if (c != nullptr)
      c->init();
  }
}

}  // namespace agent
