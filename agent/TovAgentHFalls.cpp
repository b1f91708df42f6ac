#include <cmath>

#include "agent/AgentBehaviorGroups.h"
#include "agent/TovAgentH.h"
#include "geometry/Singleton.h"
#include "physics/AgentModel.h"
#include "physics/Joint.h"
#include "physics/JointId.h"
#include "skills/IKPose.h"
#include "skills/NeuralRun.h"
#include "skills/NeuralSprint.h"
#include "skills/OmniDirectionalKick.h"
#include "skills/OmniWalkPrevCtrl.h"
#include "skills/OmniWalkZMP.h"
#include "skills/SlotStop.h"
#include "skills/Dovik.h"
#include "world/Player.h"
#include "world/WorldState.h"

namespace agent {

void TovAgentH::falling() {
  switch (Singleton<AgentModel>::getInstance().agentState) {
    case AgentModel::FALLING_FORWARD:
    case AgentModel::FALLING_BACKWARD:
      currentBehavior = zeroPosition;
      break;
    case AgentModel::FALLING_LEFT:
      currentBehavior = getUpSideLeft;
      break;
    case AgentModel::FALLING_RIGHT:
      currentBehavior = getUpSideRight;
      break;
    default:
      break;
  }
  if (currentBehavior != nullptr) currentBehavior->init();
}

void TovAgentH::Getup() {
  WorldState& ws = Singleton<WorldState>::getInstance();
  AgentModel& body = Singleton<AgentModel>::getInstance();
  Behavior* c = currentBehavior;

  // The goalkeeper lets a running zero pose end first.
  if (ws.unum == 1 && c == zeroPosition && c != nullptr && !c->finished()) return;

  auto hockey = [this](const Behavior* b) { return isHockeyPoseToGetUpFrom(*this, b); };
  const bool moving = c == static_cast<Behavior*>(omniWalkZMP) || c == static_cast<Behavior*>(neuralSprint) ||
                      c == static_cast<Behavior*>(neuralRun);

  Behavior* next = c;
  if (c != nullptr && (hockey(c) || (c == slotStop && hockey(stoppedBehavior)))) {
    next = getUpFromHockey;
  } else {
    switch (body.agentState) {
      case AgentModel::LYING_ON_BACK:
        // From a walk or run, or when the back get-up failed, settle first.
        next = moving || c == superGetUpBack2 ? zeroPosition : superGetUpBack2;
        break;
      case AgentModel::LYING_ON_FRONT:
        // A failed front get-up settles first too: started again straight away it mostly fails again. So does a
        // robot that a back or side get-up left face down: straight from there the front get-up seldom stood.
        next = moving || c == getupFront || isBackOrSideGetUp(*this, c) || ws.getMe()->inclinationFront > 140
                   ? zeroPosition
                   : getupFront;
        break;
      case AgentModel::LYING_ON_LEFT:
      case AgentModel::LYING_ON_RIGHT: {
        Joint* j4 = body.getJoint(LLEG2);
        Joint* j5 = body.getJoint(RLEG2);
        const bool legsStraight = j4 != nullptr && j5 != nullptr && std::fabs(j4->getAngle()) < 15 &&
                                  std::fabs(j5->getAngle()) < 15;
        if (legsStraight)
          next = body.agentState == AgentModel::LYING_ON_LEFT ? getUpSideLeft : getUpSideRight;
        else
          next = zeroPositionFast;
        break;
      }
      default:
        break;
    }
  }

  ws.setplayRunning = false;
  currentBehavior = next;
  if (currentBehavior != nullptr) currentBehavior->init();
  body.agentState = AgentModel::GETTING_UP;
}

bool TovAgentH::fallReaction() {
  const WorldState& ws = Singleton<WorldState>::getInstance();
  const AgentModel& body = Singleton<AgentModel>::getInstance();
  if (busyDoingBehavior()) return true;
  if (body.agentState <= AgentModel::GETTING_UP) return false;
  // A posture reading right after a get-up is not trusted; a robot that does not read upright (the side and back
  // files end face down, read as lying or falling forward) still waits for a trusted reading rather than starting
  // to walk on the ground (which would send its next get-up through the zero pose).
  if (ws.clockTime - ws.lastGetupEndTime <= 0.4f) return true;
  if (body.fallen) {
    Getup();
    return true;
  }
  const Behavior* c = currentBehavior;
  if (body.falling && c != static_cast<Behavior*>(neuralSprint) && c != static_cast<Behavior*>(neuralRun)) {
    falling();
    return true;
  }
  return false;
}

bool TovAgentH::busyDoingBehavior() {
  Behavior* c = currentBehavior;
  if (c == nullptr) return false;
  if (isGetUp(*this, c)) return !c->finished();
  const Behavior* busy[] = {new5mKickRightHighQMDMid,
                            omniDirectionalKick,
                            zeroZMPWalk,
                            zeroWalkPosition,
                            zeroPosition,
                            zeroPositionFast,
                            superKickLeft64,
                            new5mKickRight2ZMP,
                            oKick20RightRPF8Ver2,
                            kick20LeftRPF,
                            oKick20RightRPF,
                            ikPose,
                            zeroKick2,
                            omniWalkPrevCtrl,
                            fastKickContextDist3to8Left,
                            fastKickContextDistLeft,
                            fastKickContextDist3to8,
                            fastKickContextDist,
                            forwardKickKungFuRight5,
                            fastKickContext,
                            fastKickContextLeft,
                            goalieHockeyGround,
                            goalieHockeyGetUp,
                            zelmo10mKickType2,
                            dovikKick};
  for (const Behavior* b : busy)
    if (b == c) return !c->finished();
  return false;
}

}  // namespace agent
