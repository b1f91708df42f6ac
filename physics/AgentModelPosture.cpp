// The posture classification at the end of AgentModel::update; the penalty
// build links its own, which does not read the accelerometer.
#include <cmath>

#include "geometry/Angle.h"
#include "geometry/Singleton.h"
#include "physics/AgentModel.h"
#include "world/Player.h"
#include "world/WorldState.h"

namespace {

// The lying state the accelerometer shows while the robot lies still (gravity alone, within 30 degrees of one
// torso axis other than up), 0 when it shows none.
unsigned int restingLyingState(float ax, float ay, float az) {
  const float g = std::sqrt(ax * ax + ay * ay + az * az);
  if (g < 8.3f || g > 11.3f) return 0;
  const float axis = 0.866f * g;
  if (ay < -axis) return AgentModel::LYING_ON_FRONT;
  if (ay > axis) return AgentModel::LYING_ON_BACK;
  if (ax > axis) return AgentModel::LYING_ON_LEFT;
  if (ax < -axis) return AgentModel::LYING_ON_RIGHT;
  return 0;
}

// The lying state of the direction of a falling or lying state.
unsigned int lyingStateOf(unsigned int state) {
  switch (state) {
    case AgentModel::FALLING_FORWARD:
      return AgentModel::LYING_ON_FRONT;
    case AgentModel::FALLING_BACKWARD:
      return AgentModel::LYING_ON_BACK;
    case AgentModel::FALLING_LEFT:
      return AgentModel::LYING_ON_LEFT;
    case AgentModel::FALLING_RIGHT:
      return AgentModel::LYING_ON_RIGHT;
    default:
      return state;
  }
}

}  // namespace

void AgentModel::classifyPosture() {
  WorldState& ws = Singleton<WorldState>::getInstance();
  const float g = ws.me ? ws.me->inclinationFront : 0.0f;
  const float h = ws.me ? ws.me->inclinationSide : 0.0f;
  const float ax = accRate.getX(), ay = accRate.getY(), az = accRate.getZ();

  auto set = [this](unsigned int state) {
    agentState = state;
    falling = state >= FALLING_FORWARD && state <= FALLING_RIGHT;
    fallen = state >= LYING_ON_BACK && state <= LYING_ON_RIGHT;
  };
  if (std::fabs(g) < 40 && std::fabs(h) < 40)
    set(UPRIGHT);
  else if (g > 80 || (-9.9f < ay && ay < -9.5f && std::fabs(ax) < 1 && std::fabs(az) < 1))
    set(LYING_ON_FRONT);
  else if (g < -80 || (9.5f < ay && ay < 9.9f && std::fabs(ax) < 1 && std::fabs(az) < 1))
    set(LYING_ON_BACK);
  else if (g < -40)
    set(FALLING_BACKWARD);
  else if (g > 40)
    set(FALLING_FORWARD);
  else if (h < -80 || (9.5f < ax && ax < 9.9f && std::fabs(ay) < 1 && std::fabs(az) < 1))
    set(LYING_ON_LEFT);
  else if (h > 80 || (-9.9f < ax && ax < -9.5f && std::fabs(ay) < 1 && std::fabs(az) < 1))
    set(LYING_ON_RIGHT);
  else if (h > 40 && std::fabs(g) < 10)
    set(FALLING_RIGHT);
  else if (h < -40 && std::fabs(g) < 10)
    set(FALLING_LEFT);
  else
    set(agentState);

  // The inclinations may not name another side than a lying accelerometer: on a side the front inclination is the
  // angle between two near-horizontal axes, and without a camera fix both are only integrated from the gyro. In games
  // they named the front for robots on a side or the back, whose get-ups then never stood.
  const unsigned int resting = restingLyingState(ax, ay, az);
  if (resting == 0 || !(falling || fallen)) return;
  if (lyingStateOf(agentState) != resting) set(resting);
  // Lying still, gravity alone gives the tilt, so the inclinations follow it: the get-ups' slot conditions read them.
  // A face-down robot still believed leaning back failed type 4's front get-up at its first slot, again and again,
  // and lay to the end of the game.
  if (ws.me != nullptr) {
    ws.me->inclinationFront = Rad2Deg(std::atan2(-ay, az));
    ws.me->inclinationSide = -Rad2Deg(std::atan2(ax, std::sqrt(ay * ay + az * az)));
  }
}
