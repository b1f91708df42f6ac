#pragma once

#include "agent/BehaviorGroup.h"
#include "agent/TovAgentH.h"

// Sets of the agent's behaviours that several decisions test for. No behaviour is in a group
// when it is null.
namespace agent {

// The four get-ups the fall reaction chooses by posture: front, back, left and right side.
inline bool isGetUp(const TovAgentH& a, const Behavior* b) {
  return among(b, {a.getupFront, a.superGetUpBack2, a.getUpSideLeft, a.getUpSideRight});
}

// The back and side get-ups. One that leaves the robot face down (a sit-up toppled forward out of the squat, a side
// roll that went over) is followed by the front get-up, which seldom stands straight after them.
inline bool isBackOrSideGetUp(const TovAgentH& a, const Behavior* b) {
  return among(b, {a.superGetUpBack2, a.getUpSideLeft, a.getUpSideRight});
}

// Those, the front get-ups after a dive to either side and the one from the hockey pose.
inline bool isAnyGetUp(const TovAgentH& a, const Behavior* b) {
  return isGetUp(a, b) || among(b, {a.getupFront2, a.getupFront3, a.getUpFromHockey});
}

// The keeper's hockey poses that end through the hockey get-up.
inline bool isHockeyPoseToGetUpFrom(const TovAgentH& a, const Behavior* b) {
  return among(b, {a.goalieHockey, a.goalieHockeyLeft, a.goalieHockeyRight, a.goalieHockeyStepLeft,
                   a.goalieHockeyStepRight});
}

// Those and the defence the held crouch turns into: the keeper is "in the hockey pose" in any
// of them, though from the defence it does not take the hockey get-up.
inline bool isHockeyPoseHeld(const TovAgentH& a, const Behavior* b) {
  return isHockeyPoseToGetUpFrom(a, b) || among(b, {a.goalieHockeyDefend});
}

}  // namespace agent
